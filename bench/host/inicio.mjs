// Time from exec to the page's first script: our host (test build with its first-script
// probe) against Chromium's app mode on the same dist/ served from loopback. Runs under a
// virtual display. Memory is measured idle by memoria.mjs.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import { tmpdir } from "node:os";

const [sonda, pastaDist] = process.argv.slice(2);
const RODADAS = 5;
const JANELA_MS = 1000; // the program is ended this long after the first script

// WebKit's helper processes may still write their caches for a moment after the host ends.
function remover(pasta, tentativas = 10) {
  try {
    rmSync(pasta, { recursive: true, force: true });
  } catch {
    if (tentativas > 0) setTimeout(() => remover(pasta, tentativas - 1), 500);
  }
}

function medir(iniciar) {
  return new Promise((ok, falha) => {
    const inicio = performance.now();
    let primeiro = null;
    const { filho, marcado } = iniciar();
    marcado.then((ms) => {
      primeiro = ms ?? performance.now() - inicio;
      setTimeout(() => {
        try { process.kill(-filho.pid, "SIGKILL"); } catch {}
      }, JANELA_MS);
    });
    filho.on("exit", async () => {
      await Promise.race([marcado, new Promise((r) => setTimeout(r, 500))]);
      primeiro === null ? falha(new Error("o primeiro script não rodou")) : ok({ primeiro });
    });
  });
}

const TIPOS = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".jpg": "image/jpeg", ".ico": "image/vnd.microsoft.icon" };
let avisarMarco = () => {};
const raiz = resolve(pastaDist);
const servidor = createServer((req, res) => {
  const caminho = new URL(req.url, "http://x").pathname;
  if (caminho === "/__primeiro-script") { avisarMarco(); res.end(); return; }
  let arquivo = join(raiz, caminho);
  if (!arquivo.startsWith(raiz) || !existsSync(arquivo) || caminho === "/") arquivo = join(raiz, "index.html");
  let corpo = readFileSync(arquivo);
  if (arquivo.endsWith("index.html"))
    corpo = corpo.toString().replace("<head>", '<head><script>fetch("/__primeiro-script")</script>');
  res.writeHead(200, { "content-type": TIPOS[extname(arquivo)] ?? "application/octet-stream" });
  res.end(corpo);
});
await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
const origem = `http://127.0.0.1:${servidor.address().port}/`;

// The page's first script records the wall-clock time; the probe hands it back once loaded.
function host() {
  const dados = mkdtempSync(join(tmpdir(), "bench-host-"));
  const marca = "window.__primeiroScript = performance.timeOrigin + performance.now();";
  const inicio = Date.now();
  const filho = spawn(sonda, ["--script-inicial", marca, "--avaliar", `await new Promise((r) => setTimeout(r, ${JANELA_MS})); return window.__primeiroScript;`], {
    env: { ...process.env, HOME: dados, XDG_DATA_HOME: dados, XDG_CACHE_HOME: dados, XDG_RUNTIME_DIR: dados },
    detached: true, stdio: ["ignore", "pipe", "ignore"],
  });
  const marcado = new Promise((ok) => filho.stdout.on("data", (d) => {
    const m = /^resultado ([\d.]+)/m.exec(d.toString());
    if (m) ok(Number(m[1]) - inicio);
  }));
  filho.on("exit", () => remover(dados));
  return { filho, marcado };
}

function chromium() {
  const perfil = mkdtempSync(join(tmpdir(), "bench-chromium-"));
  const marcado = new Promise((ok) => (avisarMarco = ok));
  const filho = spawn("/usr/bin/chromium", [
    `--app=${origem}`, `--user-data-dir=${perfil}`, "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--window-size=1280,860",
  ], { detached: true, stdio: "ignore" });
  filho.on("exit", () => remover(perfil));
  return { filho, marcado };
}

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const nossos = [], deles = [];
for (let i = 0; i < RODADAS; i++) {
  nossos.push(await medir(host));
  deles.push(await medir(chromium));
}
servidor.close();
const t = [mediana(nossos.map((r) => r.primeiro)), mediana(deles.map((r) => r.primeiro))];
console.log(`  host: primeiro script em ${t[0].toFixed(0)} ms (mediana de ${RODADAS})`);
console.log(`  chromium --app (referência): ${t[1].toFixed(0)} ms`);
console.log(`  razão host/chromium: ${(t[0] / t[1]).toFixed(2)}`);
