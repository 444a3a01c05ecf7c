// Time from navigation to an interactive sign-in form, headless Chromium, fresh profile per run.
import { chromium } from "playwright-core";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, resolve } from "node:path";

const RODADAS = Number(process.env.RODADAS ?? 9);
const raiz = resolve(process.argv[2] ?? "dist");
const TIPOS = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".jpg": "image/jpeg", ".ico": "image/x-icon" };

const servidor = createServer(async (req, res) => {
  const caminho = new URL(req.url ?? "/", "http://x").pathname;
  let arquivo = join(raiz, caminho === "/" ? "index.html" : caminho);
  let corpo;
  try {
    corpo = await readFile(arquivo);
  } catch {
    arquivo = join(raiz, "index.html");
    corpo = await readFile(arquivo);
  }
  res.writeHead(200, { "content-type": TIPOS[extname(arquivo)] ?? "application/octet-stream" });
  res.end(corpo);
});
await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
const origem = `http://127.0.0.1:${servidor.address().port}/`;

const navegador = await chromium.launch({
  executablePath: process.env.LAVRINOX_CHROMIUM ?? "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const tempos = [];
try {
  for (let i = 0; i < RODADAS; i++) {
    const contexto = await navegador.newContext({ viewport: { width: 1280, height: 860 }, locale: "pt-BR" });
    // Records the moment the e-mail field exists and accepts input.
    await contexto.addInitScript(() => {
      const marcar = () => {
        const campo = document.getElementById("login-email");
        if (campo && !campo.disabled && !window.__interativo) window.__interativo = performance.now();
      };
      new MutationObserver(marcar).observe(document, { childList: true, subtree: true });
    });
    const pagina = await contexto.newPage();
    await pagina.goto(origem);
    await pagina.waitForFunction(() => window.__interativo !== undefined);
    tempos.push(await pagina.evaluate(() => window.__interativo));
    await contexto.close();
  }
} finally {
  await navegador.close();
  servidor.close();
}
tempos.sort((a, b) => a - b);
const mediana = tempos[Math.floor(tempos.length / 2)];
console.log(`formulário de entrada interativo (Chromium headless, ${RODADAS} rodadas): mediana ${mediana.toFixed(0)} ms (mín ${tempos[0].toFixed(0)}, máx ${tempos.at(-1).toFixed(0)})`);
