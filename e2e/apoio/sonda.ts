// Runs a script inside the desktop window's own engine through the host test build, and
// serves it files from loopback with CORS (the page's origin is the lavrinox scheme).
import { spawn } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

export const SONDA = process.env.LAVRINOX_SONDA_BIN ?? fileURLToPath(new URL("../../build/bin/lavrinox-sonda", import.meta.url));

/** Runs the body of an async function in the window's page; its JSON result, or a failure after `tempoMs`. */
export async function rodarNaJanela(corpo: string, tempoMs = 60000): Promise<unknown> {
  const perfil = await mkdtemp(join(tmpdir(), "lavrinox-sonda-"));
  try {
    return await new Promise((ok, falha) => {
      const filho = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x800x24", SONDA, "--avaliar", corpo], {
        env: { ...process.env, HOME: perfil, XDG_DATA_HOME: join(perfil, "dados"), XDG_CACHE_HOME: join(perfil, "cache") },
        detached: true,
      });
      const relogio = setTimeout(() => {
        process.kill(-filho.pid!, "SIGKILL");
        falha(new Error(`a janela não respondeu em ${tempoMs} ms`));
      }, tempoMs);
      let saida = "";
      filho.stdout.on("data", (d) => (saida += d));
      filho.stderr.on("data", (d) => (saida += d));
      filho.on("error", falha);
      filho.on("exit", (codigo) => {
        clearTimeout(relogio);
        const linha = /^resultado (.*)$/m.exec(saida);
        if (codigo !== 0 || !linha) falha(new Error(`sonda terminou com ${codigo}: ${saida.slice(-2000)}`));
        else ok(JSON.parse(linha[1]));
      });
    });
  } finally {
    await rm(perfil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

export interface ServidorCors {
  origem: string;
  fechar(): Promise<void>;
}

/** Serves fixed contents by path on an ephemeral loopback port, readable from any origin. */
export async function servirComCors(conteudos: Record<string, string | Uint8Array>): Promise<ServidorCors> {
  const servidor = createServer((req, res) => {
    const corpo = conteudos[new URL(req.url ?? "/", "http://x").pathname];
    res.writeHead(corpo === undefined ? 404 : 200, { "access-control-allow-origin": "*", "content-type": "application/octet-stream" });
    res.end(corpo ?? "");
  });
  await new Promise<void>((ok) => servidor.listen(0, "127.0.0.1", ok));
  return {
    origem: `http://127.0.0.1:${(servidor.address() as AddressInfo).port}`,
    fechar: () => new Promise((ok) => servidor.close(() => ok())),
  };
}

/** One classic script holding an entry module and its imports, for a page to evaluate. */
export async function empacotar(entrada: string): Promise<string> {
  const pasta = await mkdtemp(join(tmpdir(), "lavrinox-pacote-"));
  try {
    await build({
      configFile: false,
      logLevel: "silent",
      build: { outDir: pasta, emptyOutDir: true, lib: { entry: entrada, formats: ["iife"], name: "pacote", fileName: () => "pacote.js" } },
    });
    return await readFile(join(pasta, "pacote.js"), "utf8");
  } finally {
    await rm(pasta, { recursive: true, force: true });
  }
}

/** Script lines that load a served bundle into the page. */
export const carregarPacote = (url: string) => `(0, eval)(await (await fetch(${JSON.stringify(url)})).text());`;
