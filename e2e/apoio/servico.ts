import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createTRPCClient, httpLink } from "@trpc/client";
import type { RoteadorLavrinox } from "../../web/api/roteador";

const BINARIO = process.env.LAVRINOX_SERVICO_BIN ?? new URL("../../build/bin/lavrinox-servico", import.meta.url).pathname;

export interface Servico {
  base: string;
  dados: string;
  /** A client of the service acting with the given access token (or none). */
  cliente(token?: string): ReturnType<typeof createTRPCClient<RoteadorLavrinox>>;
  adminPlataforma(email: string, senha: string): void;
  /** SQL run on the service's database, for fixtures no procedure can make. */
  sql(comando: string): void;
  /** Texts of the messages written to the outbox, oldest first. */
  mensagens(): Promise<string[]>;
  /** The newest message to `email`, waiting for it: the service writes messages after answering. */
  mensagemPara(email: string): Promise<string>;
  parar(): Promise<void>;
}

// Tests never reach the public imagery catalogue: unless a suite brings its own, the
// service asks a closed loopback port and, once its few tries (1, 3 and 9 s apart with this
// time-out) are over, answers that the catalogue could not be read.
const SEM_CATALOGO = ["--catalogo-imagens", "http://127.0.0.1:9/v1", "--hosts-imagens", "http://127.0.0.1:9", "--prazo-imagens", "1"];

export async function iniciarServico(opcoes: { linkRedefinicao: string; args?: string[] }): Promise<Servico> {
  const dados = await mkdtemp(join(tmpdir(), "lavrinox-servico-"));
  const filho: ChildProcess = spawn(
    BINARIO,
    [
      ...["--dados", dados, "--porta", "0", "--custo-senha", "minimo", "--silencioso"],
      ...["--link-redefinicao", opcoes.linkRedefinicao],
      ...(opcoes.args ?? SEM_CATALOGO),
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const base = await new Promise<string>((ok, falha) => {
    let saida = "";
    filho.once("error", falha);
    filho.once("exit", (codigo) => falha(new Error("serviço terminou com código " + codigo)));
    filho.stdout!.on("data", (parte: Buffer) => {
      saida += parte.toString();
      const achado = /escutando em (http:\/\/127\.0\.0\.1:\d+)/.exec(saida);
      if (achado) ok(achado[1]);
    });
  });
  filho.removeAllListeners("exit");
  const mensagens = async (): Promise<string[]> => {
    const pasta = join(dados, "caixa-de-saida");
    const nomes = (await readdir(pasta).catch(() => [] as string[])).filter((n) => n.endsWith(".eml")).sort();
    return Promise.all(nomes.map((n) => readFile(join(pasta, n), "utf8")));
  };
  return {
    base,
    dados,
    cliente: (token) =>
      createTRPCClient<RoteadorLavrinox>({
        links: [httpLink({ url: base + "/trpc", headers: () => (token ? { authorization: "Bearer " + token } : {}) })],
      }),
    adminPlataforma(email, senha) {
      const r = spawnSync(BINARIO, ["admin-plataforma", "--dados", dados, "--email", email, "--custo-senha", "minimo"], {
        input: senha + "\n",
        encoding: "utf8",
      });
      if (r.status !== 0) throw new Error("admin-plataforma falhou: " + r.stderr + r.stdout);
    },
    sql(comando) {
      const r = spawnSync("sqlite3", [join(dados, "lavrinox.db"), comando], { encoding: "utf8" });
      if (r.status !== 0) throw new Error("sqlite3 falhou: " + r.stderr);
    },
    mensagens,
    async mensagemPara(email) {
      for (const fim = Date.now() + 10000; Date.now() < fim; await new Promise((ok) => setTimeout(ok, 50))) {
        const achada = (await mensagens()).filter((m) => m.includes("To: " + email)).at(-1);
        if (achada) return achada;
      }
      throw new Error("nenhuma mensagem para " + email);
    },
    async parar() {
      if (filho.exitCode === null) {
        const fim = new Promise((ok) => filho.once("exit", ok));
        filho.kill("SIGTERM");
        await fim;
      }
      await rm(dados, { recursive: true, force: true });
    },
  };
}
