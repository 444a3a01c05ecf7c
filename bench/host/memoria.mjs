// Idle memory of the whole process tree: the desktop host (release build, embedded page)
// against `chromium --app` on the same dist/ served from loopback, one after the other in
// the same run, each with a fresh profile, on the display this script runs under. A third side
// is the host with the GL avoidance for machines without a GPU undone (its variables set to the
// values that mean "WebKit and GTK choose"), so the run says what that setting buys.
// Memory is the sum of Pss (and of Private_*) from /proc/PID/smaps_rollup over the program
// and all its descendants, taken once the sum has stopped moving (idle), not at a peak.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";

const [hostBin, pastaDist] = process.argv.slice(2);
const RODADAS = Number(process.env.RODADAS ?? 5);
const AMOSTRA_MS = 500;
const ESTAVEL = 8; // samples of the anonymous part within 1 % of each other: idle
const MINIMO_MS = 8000;
const LIMITE_MS = 45000;

function arvore(raiz) {
  const filhos = new Map();
  for (const nome of readdirSync("/proc")) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const stat = readFileSync(`/proc/${nome}/stat`, "utf8");
      const pai = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!filhos.has(pai)) filhos.set(pai, []);
      filhos.get(pai).push(Number(nome));
    } catch {}
  }
  const pids = [raiz];
  for (let i = 0; i < pids.length; i++) pids.push(...(filhos.get(pids[i]) ?? []));
  return pids;
}

/** Summed Pss, its anonymous part and private memory (kB) of the tree, and how many processes it holds. */
function memoriaArvore(raiz) {
  let pss = 0;
  let anonima = 0;
  let privada = 0;
  let processos = 0;
  for (const pid of arvore(raiz)) {
    let texto;
    try {
      texto = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    } catch {
      continue;
    }
    const campo = (nome) => Number(new RegExp(`^${nome}:\\s+(\\d+)`, "m").exec(texto)?.[1] ?? 0);
    pss += campo("Pss");
    anonima += campo("Pss_Anon") + campo("Pss_Shmem");
    privada += campo("Private_Clean") + campo("Private_Dirty");
    processos++;
  }
  return { pss, anonima, privada, processos };
}

function remover(pasta, tentativas = 10) {
  try {
    rmSync(pasta, { recursive: true, force: true });
  } catch {
    if (tentativas > 0) setTimeout(() => remover(pasta, tentativas - 1), 500);
  }
}

/** Starts a program, waits until its tree's memory is still, and gives that reading. */
async function medirOcioso(iniciar) {
  const { filho, limpar } = iniciar();
  const inicio = Date.now();
  const leituras = [];
  try {
    for (;;) {
      await new Promise((r) => setTimeout(r, AMOSTRA_MS));
      if (filho.exitCode !== null) throw new Error(`o programa terminou (${filho.exitCode})`);
      leituras.push(memoriaArvore(filho.pid));
      const ultimas = leituras.slice(-ESTAVEL).map((l) => l.anonima); // the file part moves with other programs
      const parado = ultimas.length === ESTAVEL && Math.max(...ultimas) <= Math.min(...ultimas) * 1.01;
      if ((parado && Date.now() - inicio >= MINIMO_MS) || Date.now() - inicio >= LIMITE_MS) {
        return { ...leituras.at(-1), segundos: (Date.now() - inicio) / 1000, parado };
      }
    }
  } finally {
    try {
      process.kill(-filho.pid, "SIGKILL");
    } catch {}
    await new Promise((r) => (filho.exitCode !== null || filho.signalCode !== null ? r() : filho.once("exit", r)));
    limpar();
  }
}

const TIPOS = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".ico": "image/vnd.microsoft.icon" };
const raiz = resolve(pastaDist);
const servidor = createServer((req, res) => {
  const caminho = new URL(req.url, "http://x").pathname;
  let arquivo = join(raiz, caminho);
  if (!arquivo.startsWith(raiz) || caminho === "/" || !existsSync(arquivo)) arquivo = join(raiz, "index.html");
  res.writeHead(200, { "content-type": TIPOS[extname(arquivo)] ?? "application/octet-stream" });
  res.end(readFileSync(arquivo));
});
await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
const origem = `http://127.0.0.1:${servidor.address().port}/`;

// Values that leave GTK and WebKit to their own choice; set, they also keep the host from choosing.
const SEM_AJUSTE = { GDK_GL: "", WEBKIT_DISABLE_DMABUF_RENDERER: "0", WEBKIT_WEB_RENDER_DEVICE_FILE: "" };

function host(extra = {}) {
  const perfil = mkdtempSync(join(tmpdir(), "bench-memoria-host-"));
  const execucao = join(perfil, "execucao");
  const env = { ...process.env, HOME: perfil, XDG_DATA_HOME: join(perfil, "dados"), XDG_CACHE_HOME: join(perfil, "cache"), XDG_CONFIG_HOME: join(perfil, "config"), XDG_RUNTIME_DIR: execucao, NO_AT_BRIDGE: "1", ...extra };
  mkdirSync(execucao, { mode: 0o700 });
  const filho = spawn(hostBin, [], { env, detached: true, stdio: "ignore" });
  return { filho, limpar: () => remover(perfil) };
}

function chromium() {
  const perfil = mkdtempSync(join(tmpdir(), "bench-memoria-chromium-"));
  const filho = spawn(
    "/usr/bin/chromium",
    [
      `--app=${origem}`, `--user-data-dir=${perfil}`, "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--window-size=1280,860",
    ],
    { env: { ...process.env, NO_AT_BRIDGE: "1" }, detached: true, stdio: "ignore" },
  );
  return { filho, limpar: () => remover(perfil) };
}

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const carga = () => loadavg().map((x) => x.toFixed(1)).join(" ");
const cargaInicio = carga();
const nossos = [];
const semAjuste = [];
const deles = [];
for (let i = 0; i < RODADAS; i++) {
  nossos.push(await medirOcioso(host));
  semAjuste.push(await medirOcioso(() => host(SEM_AJUSTE)));
  deles.push(await medirOcioso(chromium));
}
servidor.close();
const mb = (kb) => (kb / 1024).toFixed(0);
const resumo = (rs) => Object.fromEntries(["pss", "anonima", "privada", "processos"].map((k) => [k, mediana(rs.map((r) => r[k]))]));
const [a, s, b] = [resumo(nossos), resumo(semAjuste), resumo(deles)];
const avisos = [...nossos, ...semAjuste, ...deles].filter((r) => !r.parado).length;
const linha = (r) => `Pss ${mb(r.pss)} MB (anônima ${mb(r.anonima)} MB), privada ${mb(r.privada)} MB, ${r.processos} processos`;
console.log(`memória ociosa da árvore de processos, tela de entrada, janela 1280x860 (mediana de ${RODADAS} rodadas alternadas; smaps_rollup)`);
console.log(`  host (${hostBin}): ${linha(a)}`);
console.log(`  host sem evitar o GL sem GPU: ${linha(s)}`);
console.log(`  chromium --app (referência): ${linha(b)}`);
console.log(`  razão host/chromium: Pss ${(a.pss / b.pss).toFixed(2)} (meta <= 0.75), anônima ${(a.anonima / b.anonima).toFixed(2)}, privada ${(a.privada / b.privada).toFixed(2)}`);
console.log(`  evitar o GL sem GPU: Pss ${mb(a.pss - s.pss)} MB, anônima ${mb(a.anonima - s.anonima)} MB (host menos host sem o ajuste)`);
console.log(`  carga da máquina (1, 5, 15 min): ${cargaInicio} no início, ${carga()} no fim`);
console.log("  (a parte de arquivo do Pss divide as bibliotecas com outros processos da máquina que as usam: varia com a carga; a anônima não)");
if (avisos) console.log(`  (${avisos} leitura(s) sem repouso em ${LIMITE_MS / 1000} s: a última foi usada)`);
