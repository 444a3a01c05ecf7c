// Inside the desktop window (host test build, WebKitGTK under a virtual display): frames while
// the profile dialog opens from a real click, and the time to read a 10 MB file chosen in the
// native file chooser through FileReader, next to headless Chromium reading the same file from
// the same page in the same run. Figures only.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes } from "node:crypto";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, it } from "vitest";
import { abrirJanela, type Janela } from "../../e2e/apoio/host";
import { abrirNavegador } from "../../e2e/apoio/navegador";
import { servirPasta } from "../../e2e/apoio/estatico";
import { iniciarServico, type Servico } from "../../e2e/apoio/servico";
import { BASE_SERVICO } from "../../web/api/endereco";

const DIST = process.env.LAVRINOX_DIST ?? fileURLToPath(new URL("../../dist", import.meta.url));
const RODADAS = Number(process.env.RODADAS ?? 5);
const USUARIO = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };

let servico: Servico;
let pasta: string;
let arquivo: string;

beforeAll(async () => {
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/" });
  await servico.cliente().auth.register.mutate(USUARIO);
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-bench-frame-"));
  arquivo = join(pasta, "laudos-10mb.bin");
  await writeFile(arquivo, randomBytes(10 * 1024 * 1024));
});

afterAll(async () => {
  await servico?.parar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

const mediana = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Frame timestamps from requestAnimationFrame, kept until the probe asks for them.
const GRAVAR_QUADROS = `window.__quadros = []; const passo = (t) => { window.__quadros.push(t); if (window.__quadros.length < 2000) requestAnimationFrame(passo); }; requestAnimationFrame(passo);`;

// Reads the chosen file with FileReader as an ArrayBuffer; the time from the read's start to its load.
const LEITOR = `(() => {
  const entrada = Object.assign(document.createElement("input"), { type: "file", id: "bench-arquivo" });
  Object.assign(entrada.style, { position: "fixed", left: "10px", top: "10px", width: "200px", height: "40px", zIndex: 99999 });
  window.__leituras = [];
  entrada.addEventListener("change", () => {
    const f = entrada.files[0];
    const leitor = new FileReader();
    const inicio = performance.now();
    leitor.onload = () => { window.__leituras.push({ ms: performance.now() - inicio, bytes: leitor.result.byteLength }); entrada.value = ""; };
    leitor.onerror = () => window.__leituras.push({ erro: String(leitor.error) });
    leitor.readAsArrayBuffer(f);
  });
  document.body.append(entrada);
})();`;

async function entrar(janela: Janela) {
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", USUARIO.email);
  await janela.preencher("#login-senha", USUARIO.senha);
  await janela.clicarTexto("Entrar");
  await janela.esperar(`return [...document.querySelectorAll("header button")].some((b) => b.textContent.trim() === "Sair");`);
}

it("janela: quadros ao abrir o diálogo de perfil; FileReader de 10 MB ao lado do Chromium", async () => {
  const janela = await abrirJanela({ servico: servico.base });
  const intervalos: number[] = [];
  const fps: number[] = [];
  const leiturasJanela: number[] = [];
  try {
    await entrar(janela);
    for (let i = 0; i < RODADAS; i++) {
      await janela.avaliar(GRAVAR_QUADROS);
      await janela.clicar(`header button[title="Meu perfil"]`);
      await janela.esperar(`return document.querySelector("[role=dialog]");`);
      await new Promise((r) => setTimeout(r, 1000));
      const quadros = await janela.avaliar<number[]>(`const q = window.__quadros; window.__quadros = []; return q;`);
      const passos = quadros.slice(1).map((t, k) => t - quadros[k]);
      intervalos.push(...passos);
      fps.push((1000 * passos.length) / (quadros.at(-1)! - quadros[0]));
      await janela.tecla("Escape");
      await janela.esperar(`return !document.querySelector("[role=dialog]");`);
    }
    await janela.avaliar(LEITOR);
    for (let i = 0; i < RODADAS; i++) {
      janela.aoEscolherArquivos([arquivo]);
      await janela.clicar("#bench-arquivo");
      const r = await janela.esperar<{ ms?: number; bytes?: number; erro?: string }>(`return window.__leituras[${i}];`, 60000);
      if (!r.ms) throw new Error(`a leitura falhou na janela: ${r.erro}`);
      leiturasJanela.push(r.ms);
    }
  } finally {
    await janela.fechar();
  }

  const estatico = await servirPasta(DIST);
  const navegador = await abrirNavegador();
  const leiturasChromium: number[] = [];
  try {
    await navegador.contexto.route(`${BASE_SERVICO}/**`, (rota) => rota.abort());
    const pagina = await navegador.contexto.newPage();
    await pagina.goto(estatico.origem + "/");
    await pagina.waitForSelector("#login-senha");
    await pagina.evaluate(LEITOR);
    for (let i = 0; i < RODADAS; i++) {
      await pagina.setInputFiles("#bench-arquivo", arquivo);
      await pagina.waitForFunction((n) => window.__leituras.length > n, i);
      leiturasChromium.push(await pagina.evaluate((n) => window.__leituras[n].ms, i));
    }
  } finally {
    await navegador.fechar();
    await estatico.fechar();
  }

  const acima = intervalos.filter((ms) => ms > 50).length;
  console.log(
    `frame: diálogo "Meu perfil" abrindo na janela (${RODADAS} aberturas, 1 s cada a partir do clique): ` +
      `${mediana(fps).toFixed(0)} quadros/s (mediana), quadro mais longo ${Math.max(...intervalos).toFixed(0)} ms, ` +
      `${acima} de ${intervalos.length} quadros acima de 50 ms (meta: nenhum)`,
  );
  console.log(
    `frame: FileReader.readAsArrayBuffer de 10 MB escolhido no seletor: janela ${mediana(leiturasJanela).toFixed(1)} ms, ` +
      `Chromium headless (referência, mesma página e arquivo) ${mediana(leiturasChromium).toFixed(1)} ms, ` +
      `razão ${(mediana(leiturasJanela) / mediana(leiturasChromium)).toFixed(2)} (mediana de ${RODADAS})`,
  );
});

declare global {
  interface Window {
    __leituras: { ms: number }[];
  }
}
