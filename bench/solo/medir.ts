// Soil benchmarks: PDF reading against pdf.js's own text extraction, and the per-zone engine.
import { test, vi } from "vitest";

vi.mock("pdfjs-dist", () => import("pdfjs-dist/legacy/build/pdf.mjs"));

import { getDocument } from "pdfjs-dist";
import { PRODUTOS_PADRAO } from "../../web/solo/catalogo";
import { PAGINA_EXEMPLO, gerarLaudoPdf, type PaginaFicticia } from "../../web/solo/fixturas/laudoCeresPdf";
import { lerLaudoPdf } from "../../web/solo/leitoresLaudo";
import { recomendarPorZona } from "../../web/solo/motor";
import { extrairLinhasPdf } from "../../web/solo/pdf";
import type { Amostra, Laudo, Produto } from "../../web/solo/tipos";

const PAGINAS = 50;
const RODADAS = 7;
const AMOSTRAS = 2000;

const mediana = (valores: number[]) => [...valores].sort((a, b) => a - b)[Math.floor(valores.length / 2)];
const coletar = () => (globalThis as { gc?: () => void }).gc?.();

/** A 50-page report: each page with sample rows and a results table of its own. */
function relatorio50Paginas(): Uint8Array {
  const paginas: PaginaFicticia[] = [];
  for (let p = 0; p < PAGINAS; p++) {
    const numeros = [0, 1, 2].map((j) => String(1000 + p * 3 + j));
    paginas.push({
      ...PAGINA_EXEMPLO,
      amostras: numeros.map((n, j) => ({
        numero: `${n}/2024`,
        talhao: `Talhão ${p + 1}`,
        identificacao: `Amostra ${n}-${j}`,
        profundidade: j === 1 ? "20-40" : "0-20",
      })),
      colunas: numeros,
    });
  }
  return gerarLaudoPdf({ paginas });
}

async function soPdfJs(bytes: Uint8Array): Promise<number> {
  const tarefa = getDocument({ data: bytes.slice(), isEvalSupported: false, verbosity: 0 });
  const documento = await tarefa.promise;
  let itens = 0;
  for (let n = 1; n <= documento.numPages; n++) {
    const pagina = await documento.getPage(n);
    itens += (await pagina.getTextContent()).items.length;
    pagina.cleanup();
  }
  await tarefa.destroy();
  return itens;
}

async function nosso(bytes: Uint8Array): Promise<number> {
  return lerLaudoPdf(await extrairLinhasPdf(bytes)).amostras.length;
}

async function cronometrar(passo: () => Promise<unknown>): Promise<number> {
  const inicio = performance.now();
  await passo();
  return performance.now() - inicio;
}

function laudoGrande(): Laudo {
  const amostras: Amostra[] = [];
  for (let i = 0; i < AMOSTRAS; i++) {
    const id = `A${i}`;
    const r = (base: number, passo: number) => base + ((i * 7919) % 97) * passo;
    amostras.push(
      {
        id,
        profundidade: { topoCm: 0, baseCm: 20 },
        parametros: { vPercent: r(20, 0.6), t: r(4, 0.08), k: r(0.02, 0.004), pMehlich: r(2, 0.2), b: r(0.05, 0.005), argilaPercent: r(15, 0.5) },
        temCoordenadas: false,
      },
      { id, profundidade: { topoCm: 20, baseCm: 40 }, parametros: { mPercent: r(0, 0.5), ca: r(0.1, 0.02) }, temCoordenadas: false },
    );
  }
  return { cabecalho: {}, amostras };
}

test("benchmarks", async () => {
  const laudo = laudoGrande();
  const formula: Produto = {
    id: "pf", nome: "Fórmula", unidade: "kg/ha", tipoFormula: "personalizada", params: {},
    expressao: "se(P < 15, (15 - P) * 12, 0) + max(0, (60 - V) * T / 100)",
  };
  const produtos = [...PRODUTOS_PADRAO.slice(0, 11), formula];
  const casamento = { pares: Array.from({ length: AMOSTRAS }, (_, i) => ({ zonaId: `z${i}`, identificacao: `A${i}` })) };
  coletar();
  const heapAntes = process.memoryUsage().heapUsed;
  const rssAntes = process.resourceUsage().maxRSS;
  const primeiro = recomendarPorZona(laudo, casamento, produtos, { produtividade: 3 });
  const heapDepois = process.memoryUsage().heapUsed;
  const rssDepois = process.resourceUsage().maxRSS;
  coletar();
  const retido = process.memoryUsage().heapUsed - heapAntes;
  const temposMotor: number[] = [];
  for (let r = 0; r < RODADAS; r++) {
    const inicio = performance.now();
    recomendarPorZona(laudo, casamento, produtos, { produtividade: 3 });
    temposMotor.push(performance.now() - inicio);
  }
  console.log(`Motor: recomendarPorZona, ${AMOSTRAS} amostras × ${produtos.length} produtos, mediana de ${RODADAS} rodadas`);
  console.log(`  tempo: ${mediana(temposMotor).toFixed(1)} ms (${Object.keys(primeiro).length} zonas)`);
  console.log(
    `  memória da primeira chamada: heap alocado sem coleta +${((heapDepois - heapAntes) / 2 ** 20).toFixed(1)} MiB, ` +
      `resultado retido ${(retido / 2 ** 20).toFixed(1)} MiB, pico de RSS do processo +${((rssDepois - rssAntes) / 1024).toFixed(1)} MiB`,
  );

  const bytes = relatorio50Paginas();
  const amostrasLidas = await nosso(bytes);
  await soPdfJs(bytes);
  const tempos = { nosso: [] as number[], pdfjs: [] as number[] };
  for (let r = 0; r < RODADAS; r++) {
    tempos.pdfjs.push(await cronometrar(() => soPdfJs(bytes)));
    tempos.nosso.push(await cronometrar(() => nosso(bytes)));
  }
  const nossoPag = mediana(tempos.nosso) / PAGINAS;
  const pdfjsPag = mediana(tempos.pdfjs) / PAGINAS;
  console.log(`PDF: ${PAGINAS} páginas, ${amostrasLidas} amostras lidas, mediana de ${RODADAS} rodadas`);
  console.log(`  extrairLinhasPdf + lerLaudoPdf: ${nossoPag.toFixed(2)} ms/página`);
  console.log(`  pdf.js getTextContent (referência): ${pdfjsPag.toFixed(2)} ms/página`);
  console.log(`  razão: ${(nossoPag / pdfjsPag).toFixed(3)} (meta ≤ 1.2)`);
});
