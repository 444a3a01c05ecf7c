// The same pages inside the desktop host's own window (its test build, WebKitGTK under a virtual
// display): route change to drawn rows and search keystrokes, and the web process's peak memory (PSS).
import { it } from "vitest";
import { spawn } from "node:child_process";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { carteira } from "./carteira";
import { MEDIDAS_NA_PAGINA, mediana, ms, redirecionarServico } from "./naPagina";
import { escolhidos, PAGINAS, TAMANHOS } from "./paginas";

const SONDA = process.env.LAVRINOX_SONDA_BIN ?? new URL("../../build/bin/lavrinox-sonda", import.meta.url).pathname;
const RODADAS = Number(process.env.RODADAS ?? 3);

interface Medidas {
  [pagina: string]: { rota: number[]; teclas: number[] };
}

// Processes below `raiz` (parent links from /proc), and the largest PSS seen of the web process among them.
async function pssWebKit(raiz: number): Promise<number> {
  const pais = new Map<number, number>();
  const nomes = new Map<number, string>();
  for (const nome of await readdir("/proc")) {
    if (!/^\d+$/.test(nome)) continue;
    const stat = await readFile(`/proc/${nome}/stat`, "utf8").catch(() => "");
    const m = /^(\d+) \((.*)\) \S (\d+)/.exec(stat);
    if (m) {
      pais.set(Number(m[1]), Number(m[3]));
      nomes.set(Number(m[1]), m[2]);
    }
  }
  const desce = (pid: number) => {
    for (let p = pais.get(pid); p; p = pais.get(p)) if (p === raiz) return true;
    return false;
  };
  let kb = 0;
  for (const [pid, nome] of nomes) {
    if (!nome.startsWith("WebKitWebProces") || !desce(pid)) continue;
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    kb += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  }
  return kb / 1024;
}

function rodar(script: string, inicial: string): Promise<{ medidas: Medidas; pssMb: number }> {
  return mkdtemp(join(tmpdir(), "lavrinox-bench-host-")).then(
    (perfil) =>
      new Promise((ok, falha) => {
        const filho = spawn("xvfb-run", ["-a", "-s", "-screen 0 1600x1000x24", SONDA, "--script-inicial", inicial, "--avaliar", script], {
          env: { ...process.env, HOME: perfil, XDG_DATA_HOME: join(perfil, "dados"), XDG_CACHE_HOME: join(perfil, "cache") },
        });
        let saida = "";
        let pico = 0;
        const amostra = setInterval(() => void pssWebKit(filho.pid!).then((mb) => (pico = Math.max(pico, mb))), 250);
        filho.stdout.on("data", (d) => (saida += d));
        filho.stderr.on("data", (d) => (saida += d));
        filho.on("error", falha);
        filho.on("exit", (codigo) => {
          clearInterval(amostra);
          void rm(perfil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
          const linha = /^resultado (.*)$/m.exec(saida);
          if (codigo !== 0 || !linha) falha(new Error(`sonda terminou com ${codigo}: ${saida.slice(-1500)}`));
          else ok({ medidas: JSON.parse(linha[1]) as Medidas, pssMb: pico });
        });
      }),
  );
}

it("páginas de cadastro na janela do host", async () => {
  for (const tamanho of escolhidos(TAMANHOS)) {
    const { servico, tokens } = await carteira(tamanho);
    const inicial = `${redirecionarServico(servico.base)}
      localStorage.setItem("lavrinox.accessToken", ${JSON.stringify(tokens.accessToken)});
      localStorage.setItem("lavrinox.refreshToken", ${JSON.stringify(tokens.refreshToken)});
      ${MEDIDAS_NA_PAGINA}`;
    const script = `
      const paginas = ${JSON.stringify(PAGINAS)};
      const medidas = {};
      for (const p of paginas) {
        medidas[p.nome] = { rota: [], teclas: [] };
        for (let r = 0; r < ${RODADAS}; r++) {
          const t = await window.medirRota(p.rota, p.pronto, p.titulo);
          if (!p.referencia) medidas[p.nome].rota.push(t);
          if (p.busca) medidas[p.nome].teclas.push(...(await window.medirBusca(p.busca)));
        }
      }
      return medidas;`;
    try {
      const { medidas, pssMb } = await rodar(script, inicial);
      console.log(`cadastro host — ${tamanho.rotulo} (pico de memória do processo web: ${pssMb.toFixed(0)} MB PSS)`);
      for (const p of PAGINAS) {
        const m = medidas[p.nome];
        const partes = [
          m.rota.length ? `rota → linhas ${ms(mediana(m.rota))}` : null,
          m.teclas.length ? `tecla na busca: mediana ${ms(mediana(m.teclas))}, máx ${ms(Math.max(...m.teclas))}` : null,
        ];
        console.log(`cadastro host   ${p.nome}: ${partes.filter(Boolean).join("; ")}`);
      }
    } finally {
      await servico.parar();
    }
  }
});
