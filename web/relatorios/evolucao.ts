// Field-evolution report: one small chart per soil parameter across the campaigns, then a table.
import { slugRelatorio } from "../geo/slug";
import type { ArquivoGerado } from "../geo/tipos";
import {
  PAGINA,
  bytesPdf,
  criarDocumentoPdf,
  dataPdf,
  desenharLogo,
  fonte,
  garantirEspaco,
  numeroPdf,
  tabelaPdf,
  textoPdf,
  type Rgb,
  type jsPDF,
} from "./pdf/documento";
import type { ImagemRelatorio, ItemEvolucao } from "./tipos";

export interface EntradaEvolucao {
  nomeTalhao: string;
  logo: ImagemRelatorio | null;
  itens: readonly ItemEvolucao[];
}

export const PARAMETROS_EVOLUCAO = [
  { chave: "phCaCl2", rotulo: "pH CaCl2", casas: 2 },
  { chave: "pMehlich", rotulo: "P (mg/dm3)", casas: 1 },
  { chave: "k", rotulo: "K (cmolc)", casas: 2 },
  { chave: "ca", rotulo: "Ca (cmolc)", casas: 2 },
  { chave: "mg", rotulo: "Mg (cmolc)", casas: 2 },
  { chave: "vPercent", rotulo: "V%", casas: 1 },
  { chave: "mPercent", rotulo: "m%", casas: 1 },
  { chave: "b", rotulo: "B (mg/dm3)", casas: 2 },
  { chave: "argilaPercent", rotulo: "Argila %", casas: 0 },
] as const;

const VERDE: Rgb = [22, 163, 74];
const CINZA: Rgb = [120, 120, 120];
const ESCURO: Rgb = [30, 30, 30];
const REGRA: Rgb = [220, 220, 220];
const EIXO: Rgb = [210, 210, 210];

const MARGEM = PAGINA.margem;
const DIREITA = PAGINA.largura - PAGINA.margem;
const LARGURA_GRAFICO = (PAGINA.largura - 2 * MARGEM - 10) / 2;
const ALTURA_GRAFICO = 42;
const COLUNAS_X = [MARGEM, MARGEM + LARGURA_GRAFICO + 10];

export interface EscalaGrafico {
  base: number;
  topo: number;
}

/** Value axis of one chart: 15 % of the span beyond each end. */
export function escalaGrafico(valores: readonly number[]): EscalaGrafico {
  const lo = Math.min(...valores);
  const hi = Math.max(...valores);
  const span = hi - lo || Math.abs(hi) || 1;
  return { base: lo - 0.15 * span, topo: hi + 0.15 * span };
}

interface PontoSerie {
  rotulo: string;
  valor: number;
}

function desenharGrafico(doc: jsPDF, x: number, y: number, rotulo: string, casas: number, serie: readonly PontoSerie[]) {
  const w = LARGURA_GRAFICO;
  const h = ALTURA_GRAFICO;
  fonte(doc, "bold", 9, ESCURO);
  doc.text(rotulo, x, y);

  const L = x + 12;
  const Tp = y + 4;
  const W = w - 12;
  const H = h - 12;
  const { base, topo } = escalaGrafico(serie.map((p) => p.valor));
  const py = (v: number) => Tp + (1 - (v - base) / (topo - base)) * H;
  const n = serie.length;
  const px = (i: number) => (n === 1 ? L + W / 2 : L + (i / (n - 1)) * W);

  doc.setDrawColor(...EIXO);
  doc.setLineWidth(0.2);
  doc.line(L, Tp, L, Tp + H);
  doc.line(L, Tp + H, L + W, Tp + H);

  fonte(doc, "normal", 6, CINZA);
  doc.text(numeroPdf(topo, casas), L - 1.5, Tp + 1.5, { align: "right" });
  doc.text(numeroPdf(base, casas), L - 1.5, Tp + H, { align: "right" });

  doc.setDrawColor(...VERDE);
  doc.setFillColor(...VERDE);
  doc.setLineWidth(0.6);
  for (let i = 1; i < n; i++) doc.line(px(i - 1), py(serie[i - 1].valor), px(i), py(serie[i].valor));
  serie.forEach((p, i) => doc.circle(px(i), py(p.valor), 0.9, "F"));

  if (n <= 8) {
    doc.setTextColor(...ESCURO);
    serie.forEach((p, i) => doc.text(numeroPdf(p.valor, casas), px(i), py(p.valor) - 2, { align: "center" }));
  }
  doc.setTextColor(...CINZA);
  serie.forEach((p, i) => doc.text(textoPdf(p.rotulo), px(i), Tp + H + 4, { align: "center" }));
}

export function nomeArquivoEvolucao(nomeTalhao: string): string {
  return "evolucao-" + (slugRelatorio(nomeTalhao) || "talhao") + ".pdf";
}

export function gerarHistoricoPdf({ nomeTalhao, logo, itens }: EntradaEvolucao): ArquivoGerado {
  const doc = criarDocumentoPdf();

  const tituloX = desenharLogo(doc, logo, MARGEM);
  fonte(doc, "bold", 18, VERDE);
  doc.text("Lavrinox", tituloX, 16);
  fonte(doc, "bold", 12, ESCURO);
  doc.text("Evolução do talhão", tituloX, 23);
  fonte(doc, "normal", 9, CINZA);
  doc.text(dataPdf(new Date()), DIREITA, 16, { align: "right" });
  doc.setDrawColor(...REGRA);
  doc.line(MARGEM, 30, DIREITA, 30);

  fonte(doc, "bold", 10, ESCURO);
  doc.text("Talhão: ", MARGEM, 37);
  const larguraRotulo = doc.getTextWidth("Talhão: ");
  fonte(doc, "normal", 10, ESCURO);
  doc.text(textoPdf(nomeTalhao), MARGEM + larguraRotulo, 37);
  let y = 45;

  let coluna = 0;
  for (const p of PARAMETROS_EVOLUCAO) {
    const serie = itens.flatMap((item) => {
      const v = item.laudo[p.chave];
      return typeof v === "number" ? [{ rotulo: item.rotulo, valor: v }] : [];
    });
    if (serie.length < 2) continue;
    const novoY = garantirEspaco(doc, y, ALTURA_GRAFICO + 6);
    if (novoY !== y) coluna = 0;
    y = novoY;
    desenharGrafico(doc, COLUNAS_X[coluna], y, p.rotulo, p.casas, serie);
    if (coluna === 1) y += ALTURA_GRAFICO + 8;
    coluna = 1 - coluna;
  }
  if (coluna === 1) y += ALTURA_GRAFICO + 8;

  const linhas = PARAMETROS_EVOLUCAO.filter((p) => itens.some((i) => typeof i.laudo[p.chave] === "number")).map((p) => [
    p.rotulo,
    ...itens.map((i) => {
      const v = i.laudo[p.chave];
      return typeof v === "number" ? numeroPdf(v, p.casas) : "—";
    }),
  ]);
  if (linhas.length > 0) {
    tabelaPdf(doc, {
      startY: garantirEspaco(doc, y, 30),
      margin: { left: MARGEM, right: MARGEM },
      head: [["Parâmetro", ...itens.map((i) => textoPdf(i.rotulo))]],
      body: linhas,
      styles: { fontSize: 8, cellPadding: 1.5, overflow: "linebreak" },
      headStyles: { fillColor: [...VERDE], halign: "center" },
      columnStyles: { 0: { halign: "left" } },
    });
  }

  return { nomeArquivo: nomeArquivoEvolucao(nomeTalhao), bytes: bytesPdf(doc) };
}
