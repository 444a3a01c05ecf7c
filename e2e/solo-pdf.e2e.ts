import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Page } from "playwright-core";
import { PAGINA_EXEMPLO, gerarLaudoPdf } from "../web/solo/fixturas/laudoCeresPdf";
import { abrirNavegador, type Navegador } from "./apoio/navegador";
import { servirPasta, type ServidorEstatico } from "./apoio/estatico";

let pasta: string;
let servidor: ServidorEstatico;
let navegador: Navegador;
let pagina: Page;
const pedidos: string[] = [];
const errosPagina: string[] = [];

beforeAll(async () => {
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-solo-pdf-"));
  await build({
    configFile: fileURLToPath(new URL("../web/solo/teste-navegador/vite.config.ts", import.meta.url)),
    build: { outDir: pasta },
  });
  servidor = await servirPasta(pasta);
  navegador = await abrirNavegador();
  pagina = await navegador.contexto.newPage();
  pagina.on("request", (r) => pedidos.push(r.url()));
  pagina.on("pageerror", (e) => errosPagina.push(e.message));
  await pagina.goto(servidor.origem + "/");
  await pagina.waitForSelector("body[data-pronto=sim]", { state: "attached" });
}, 120000);

afterAll(async () => {
  await navegador?.fechar();
  await servidor?.fechar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

const ler = (bytes: Uint8Array) => pagina.evaluate((b) => window.lerLaudoDeBytes(b), Array.from(bytes));

test("reads a report PDF in the page through the program's own module worker", async () => {
  const resultado = (await ler(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] }))) as {
    laudo: { cabecalho: object; amostras: { id: string; numeroSafrar: string; parametros: Record<string, unknown> }[] };
  };
  expect(resultado.laudo.cabecalho).toEqual({
    proprietario: "João da Silva",
    propriedade: "Fazenda Boa Vista",
    municipio: "Rio Verde - GO",
  });
  expect(resultado.laudo.amostras.map((a) => [a.id, a.numeroSafrar])).toEqual([
    ["Amostra 01 - A", "1234/2024"],
    ["Amostra 01 - A", "1235/2024"],
    ["P - 07", "1236/2024"],
  ]);
  expect(resultado.laudo.amostras[0].parametros).toMatchObject({ vPercent: 44.9, t: 7.62, k: 0.12 });

  expect(await pagina.evaluate(() => window.portaDoTrabalhador())).toBe(true);
  // pdf.js sets this global only when it parses on the page's own thread instead of a worker.
  expect(await pagina.evaluate(() => "pdfjsWorker" in globalThis)).toBe(false);
  // The worker comes from the page's own script: nothing fetches a worker file.
  expect(pedidos.filter((url) => /worker/i.test(url))).toEqual([]);
  expect(errosPagina).toEqual([]);
});

test("reads reports one right after another and side by side in the same worker", async () => {
  const bytes = Array.from(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] }));
  const ids = await pagina.evaluate(async (b) => {
    const idsDe = (r: unknown) =>
      (r as { laudo?: { amostras: { numeroSafrar: string }[] }; erro?: { mensagem: string } }).laudo?.amostras.map(
        (a) => a.numeroSafrar,
      ) ?? (r as { erro: { mensagem: string } }).erro.mensagem;
    const seguidos = [];
    for (let i = 0; i < 3; i++) seguidos.push(idsDe(await window.lerLaudoDeBytes(b)));
    const juntos = (await Promise.all([1, 2, 3].map(() => window.lerLaudoDeBytes(b)))).map(idsDe);
    return [...seguidos, ...juntos];
  }, bytes);
  expect(ids).toEqual(Array(6).fill(["1234/2024", "1235/2024", "1236/2024"]));
});

test("ends a password-protected or non-PDF file with a pt-BR message", async () => {
  expect(await ler(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO], senha: "segredo" }))).toEqual({
    erro: {
      nome: "ErroLeituraPdf",
      mensagem: "O PDF está protegido por senha. Remova a proteção e carregue o arquivo novamente.",
    },
  });
  expect(await ler(new TextEncoder().encode("não sou um PDF"))).toEqual({
    erro: { nome: "ErroLeituraPdf", mensagem: "O arquivo não é um PDF válido ou está danificado." },
  });
});
