// The recommendation report: who and where, the zone map, a card per zone with its doses, the
// soil results, the field totals, the signature and the closing note. A script of its own,
// loaded with the PDF library only when a report is made.
import { areaZonaHa } from "../geo/area";
import { corDaClasse, criarClassesCor, PALETA_DOSE_PADRAO } from "../geo/cores";
import { lerNumero } from "../geo/numero";
import { slugRelatorio } from "../geo/slug";
import type { ArquivoGerado, ClassesCor, Cor, Zona } from "../geo/tipos";
import {
  PAGINA,
  bytesPdf,
  criarDocumentoPdf,
  dataPdf,
  desenharLogo,
  fonte,
  garantirEspaco,
  numeroPdf,
  textoPdf,
  type Rgb,
  type jsPDF,
} from "./pdf/documento";
import { tabelaListrada } from "./pdf/tabela";
import type { ImagemRelatorio, MapaPendente, SoloZonaRelatorio } from "./tipos";
import { casasDaDose, partesCampoDose, unidadeTotal } from "../analises/campoDose";

export interface EntradaRelatorio {
  org: string;
  logo: ImagemRelatorio | null;
  mapaImg: ImagemRelatorio | null;
  produtor: string;
  documento?: string | null;
  fazenda: string;
  local?: string | null;
  talhao?: string | null;
  areaHa?: number | null;
  nomeAnalise: string;
  rt: string | null;
  assinadoEm: string | null;
  zonas: Zona[];
  camposDose: string[];
  analiseSolo?: SoloZonaRelatorio[];
  campoCor?: string;
}

const VERDE: Rgb = [22, 163, 74];
const CINZA: Rgb = [120, 120, 120];
const ESCURO: Rgb = [30, 30, 30];
const REGUA: Rgb = [220, 220, 220];
const MOLDURA: Rgb = [225, 225, 225];
const ROTULO: Rgb = [90, 90, 90];
const VALOR: Rgb = [20, 20, 20];
const PREENCHIMENTO_PADRAO: Cor = { r: 52, g: 211, b: 153 };
const BRANCO: Rgb = [255, 255, 255];

const M = PAGINA.margem;
const DIREITA = PAGINA.largura - M;
const LARGURA_UTIL = PAGINA.largura - 2 * M;

export const NOTA_FINAL =
  "As doses são pontos de partida calculados a partir do laudo. Um responsável técnico (agrônomo) deve validar alvos, fontes e doses antes da aplicação.";

/** Rings of a zone's polygons with their finite positions only. */
function aneisDaZona(zona: Zona): number[][][] {
  const g = zona.geometry as { type?: string; coordinates?: unknown } | null | undefined;
  const poligonos = g?.type === "Polygon" ? [g.coordinates] : g?.type === "MultiPolygon" ? (g.coordinates as unknown[]) : [];
  const aneis: number[][][] = [];
  for (const poligono of Array.isArray(poligonos) ? poligonos : []) {
    for (const anel of Array.isArray(poligono) ? poligono : []) {
      if (!Array.isArray(anel)) continue;
      aneis.push(
        anel.filter((p): p is number[] => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1])),
      );
    }
  }
  return aneis;
}

function classesDoMapa(zonas: Zona[], campoCor: string | undefined): ClassesCor | null {
  if (!campoCor) return null;
  return criarClassesCor(
    zonas.map((z) => lerNumero(z.propriedades?.[campoCor])).filter((v): v is number => v !== null),
    PALETA_DOSE_PADRAO,
  );
}

function corDaZona(zona: Zona, classes: ClassesCor | null, campoCor: string | undefined): Cor {
  const valor = campoCor ? lerNumero(zona.propriedades?.[campoCor]) : null;
  return classes && valor !== null ? corDaClasse(classes, valor) : PREENCHIMENTO_PADRAO;
}

function legenda(doc: jsPDF, classes: ClassesCor | null, x: number, y: number): void {
  if (!classes || classes.classes.length === 0) return;
  doc.setFontSize(7);
  doc.setTextColor(...CINZA);
  for (const c of classes.classes) {
    doc.setFillColor(c.cor.r, c.cor.g, c.cor.b);
    doc.rect(x, y, 4, 4, "F");
    doc.text(`${numeroPdf(c.min, 0)}–${numeroPdf(c.max, 0)}`, x + 5, y + 3.2);
    y += 5.5;
  }
}

function cabecalho(doc: jsPDF, e: EntradaRelatorio, hoje: Date): void {
  const xTitulo = desenharLogo(doc, e.logo, M);
  fonte(doc, "bold", 18, VERDE);
  doc.text("Lavrinox", xTitulo, 16);
  fonte(doc, "bold", 12, ESCURO);
  doc.text("Recomendação de adubação", xTitulo, 23);
  fonte(doc, "normal", 9, CINZA);
  doc.text(textoPdf(e.org), DIREITA, 16, { align: "right" });
  doc.text(dataPdf(hoje), DIREITA, 21, { align: "right" });
  doc.setDrawColor(...REGUA);
  doc.line(M, 30, DIREITA, 30);
}

function identificacao(doc: jsPDF, e: EntradaRelatorio, y: number): number {
  const linhas: [string, string][] = [["Produtor", e.produtor + (e.documento ? ` (${e.documento})` : "")]];
  linhas.push(["Fazenda", e.fazenda + (e.local ? ` — ${e.local}` : "")]);
  if (e.talhao) {
    const area = typeof e.areaHa === "number" && e.areaHa !== 0 ? ` (${numeroPdf(e.areaHa)} ha)` : "";
    linhas.push(["Talhão", e.talhao + area]);
  }
  linhas.push(["Análise", e.nomeAnalise]);
  for (const [rotulo, valor] of linhas) {
    const texto = `${rotulo}: `;
    fonte(doc, "bold", 10, ESCURO);
    doc.text(texto, M, y);
    const largura = doc.getTextWidth(texto);
    fonte(doc, "normal", 10);
    doc.text(textoPdf(valor), M + largura, y);
    y += 6;
  }
  return y + 2;
}

function mapaVetorial(doc: jsPDF, zonas: Zona[], classes: ClassesCor | null, campoCor: string | undefined, y: number): void {
  const aneis = zonas.map(aneisDaZona);
  let minLon = Infinity;
  let minLat = Infinity;
  let maxLon = -Infinity;
  let maxLat = -Infinity;
  for (const lista of aneis)
    for (const anel of lista)
      for (const [lon, lat] of anel) {
        minLon = Math.min(minLon, lon);
        maxLon = Math.max(maxLon, lon);
        minLat = Math.min(minLat, lat);
        maxLat = Math.max(maxLat, lat);
      }
  if (!Number.isFinite(minLon)) return;
  const larguraGraus = maxLon - minLon;
  const alturaGraus = maxLat - minLat;
  const s = Math.min(110 / (larguraGraus || 1), 70 / (alturaGraus || 1));
  const x0 = M + (110 - larguraGraus * s) / 2;
  const y0 = y + (70 - alturaGraus * s) / 2;
  doc.setDrawColor(...BRANCO);
  doc.setLineWidth(0.2);
  zonas.forEach((zona, i) => {
    const cor = corDaZona(zona, classes, campoCor);
    doc.setFillColor(cor.r, cor.g, cor.b);
    for (const anel of aneis[i]) {
      if (anel.length < 3) continue;
      const pontos = anel.map(([lon, lat]) => [x0 + (lon - minLon) * s, y0 + (maxLat - lat) * s]);
      const passos = pontos.slice(1).map((p, j) => [p[0] - pontos[j][0], p[1] - pontos[j][1]]);
      doc.lines(passos, pontos[0][0], pontos[0][1], [1, 1], "FD", true);
    }
  });
  legenda(doc, classes, 128, y);
}

/** Where the snapshot goes: its page and its box in millimetres. */
interface LugarImagem {
  pagina: number;
  x: number;
  y: number;
  largura: number;
  altura: number;
}

/** Puts the snapshot in its place; `colocar` does it now or once the image comes. */
type ColocarImagem = (doc: jsPDF, lugar: LugarImagem) => void;

const tamanhoValido = (img: { w: number; h: number } | null | undefined) => !!img && img.w > 0 && img.h > 0;

function mapa(doc: jsPDF, e: EntradaRelatorio, img: { w: number; h: number } | null, colocar: ColocarImagem, classes: ClassesCor | null, y: number): number {
  if (e.zonas.length === 0) return y;
  if (!img || !tamanhoValido(img)) {
    mapaVetorial(doc, e.zonas, classes, e.campoCor, y);
    return y + 76;
  }
  let largura = 128;
  let altura = (128 * img.h) / img.w;
  if (altura > 92) {
    altura = 92;
    largura = (92 * img.w) / img.h;
  }
  colocar(doc, { pagina: doc.getCurrentPageInfo().pageNumber, x: M, y, largura, altura });
  legenda(doc, classes, M + largura + 4, y + 2);
  doc.setFontSize(6);
  doc.setTextColor(...CINZA);
  doc.text("Imagem: Esri World Imagery", M, y + altura + 3);
  return y + altura + 8;
}

function cartoes(doc: jsPDF, e: EntradaRelatorio, areas: readonly number[], y: number): number {
  fonte(doc, "bold", 11, ESCURO);
  doc.text("Doses por zona", M, y);
  y += 5;
  const largura = (LARGURA_UTIL - 8) / 2;
  const altura = 14 + 5 * e.camposDose.length;
  const campos = e.camposDose.map((campo) => ({ campo, ...partesCampoDose(campo) }));
  e.zonas.forEach((zona, i) => {
    const direita = i % 2 === 1;
    if (!direita) y = garantirEspaco(doc, y, altura);
    const x = direita ? M + largura + 8 : M;
    doc.setDrawColor(...MOLDURA);
    doc.setLineWidth(0.3);
    doc.rect(x, y, largura, altura, "S");
    doc.setFillColor(...VERDE);
    doc.rect(x, y, largura, 7, "F");
    fonte(doc, "bold", 8.5, BRANCO);
    doc.text(textoPdf(zona.nome ?? String(zona.id)), x + 3, y + 4.8);
    fonte(doc, "normal", 7.5);
    doc.text(`${numeroPdf(areas[i])} ha`, x + largura - 3, y + 4.7, { align: "right" });
    doc.setFontSize(8);
    campos.forEach(({ campo, produto, unidade }, k) => {
      const linha = y + 11 + 5 * k;
      fonte(doc, "normal", 8, ROTULO);
      doc.text(textoPdf(produto), x + 3, linha);
      const dose = lerNumero(zona.propriedades?.[campo]);
      fonte(doc, "bold", 8, VALOR);
      const texto = dose === null ? "—" : `${numeroPdf(dose, casasDaDose(unidade))} ${unidade}`.trim();
      doc.text(textoPdf(texto), x + largura - 3, linha, { align: "right" });
    });
    if (direita || i === e.zonas.length - 1) y += altura + 8;
  });
  return y;
}

const celulaSolo = (v: number | undefined, casas: number) => (typeof v === "number" && Number.isFinite(v) ? numeroPdf(v, casas) : "—");

function tabelaSolo(doc: jsPDF, linhas: SoloZonaRelatorio[] | undefined, y: number): number {
  const lista = linhas ?? [];
  if (!lista.some((l) => [l.ph, l.v, l.p, l.k].some((v) => typeof v === "number"))) return y;
  y = garantirEspaco(doc, y, 16 + 6 * lista.length);
  fonte(doc, "bold", 11, ESCURO);
  doc.text("Análise de solo (0–20 cm)", M, y);
  y += 3;
  const fim = tabelaListrada(doc, {
    y,
    cabecalho: ["Zona", "pH", "V%", "P", "K", "Ca", "Mg", "m%"],
    linhas: lista.map((l) => [
      textoPdf(l.zona),
      celulaSolo(l.ph, 1),
      celulaSolo(l.v, 0),
      celulaSolo(l.p, 1),
      celulaSolo(l.k, 2),
      celulaSolo(l.ca, 2),
      celulaSolo(l.mg, 2),
      celulaSolo(l.m, 0),
    ]),
    tamanhoFonte: 8,
    espaco: 1.5,
    corCabecalho: VERDE,
    direita: [1, 2, 3, 4, 5, 6, 7],
  });
  // The note keeps the font in force before the table (the heading's bold).
  doc.setFontSize(6.5);
  doc.setTextColor(...CINZA);
  doc.text("P em mg/dm³ (Mehlich); K, Ca, Mg em cmolc/dm³.", M, fim + 3);
  return fim + 3 + 8;
}

function totais(doc: jsPDF, e: EntradaRelatorio, areas: readonly number[], y: number): number {
  y = garantirEspaco(doc, y, 12 + 6 * e.camposDose.length);
  const areaTotal = areas.reduce((s, a) => s + a, 0);
  const linhas = e.camposDose.map((campo) => {
    let soma = 0;
    e.zonas.forEach((zona, i) => {
      const dose = lerNumero(zona.propriedades?.[campo]);
      if (dose !== null) soma += dose * areas[i];
    });
    return [textoPdf(partesCampoDose(campo).produto), textoPdf(`${numeroPdf(soma, 0)} ${unidadeTotal(campo)}`)];
  });
  const fim = tabelaListrada(doc, {
    y,
    largura: 110,
    cabecalho: [`Total no talhão (${numeroPdf(areaTotal)} ha)`, "Quantidade"],
    linhas,
    tamanhoFonte: 8,
    espaco: 1.5,
    corCabecalho: VERDE,
    direita: [1],
  });
  return fim + 10;
}

const ALTURA_LINHA_NOTA = 7.5 * 0.3528 * 1.15;

function assinaturaENota(doc: jsPDF, e: EntradaRelatorio, y: number): void {
  // Signature and closing note go together; on a new page when they would pass the limit.
  doc.setFontSize(7.5);
  const nota = doc.splitTextToSize(NOTA_FINAL, LARGURA_UTIL) as string[];
  y = garantirEspaco(doc, y, 16 + nota.length * ALTURA_LINHA_NOTA);
  doc.setFontSize(9);
  if (e.assinadoEm) {
    doc.setTextColor(...ESCURO);
    doc.line(M, y, 80, y);
    doc.text(textoPdf(e.rt ? `${e.rt} — Responsável Técnico` : "Responsável Técnico"), M, y + 4);
    doc.setTextColor(...CINZA);
    doc.text(`Assinado em ${dataPdf(new Date(e.assinadoEm))}`, M, y + 9);
  } else {
    doc.setTextColor(...CINZA);
    doc.text("Documento em rascunho — não assinado.", M, y + 4);
  }
  y += 16;
  doc.setFontSize(7.5);
  doc.setTextColor(...CINZA);
  doc.text(nota, M, y);
}

const colocarJpeg =
  (dataUrl: string): ColocarImagem =>
  (doc, l) =>
    doc.addImage(dataUrl, "JPEG", l.x, l.y, l.largura, l.altura);

/** The pages of the report, laid out for a snapshot of `img`'s size (the drawn map without one). */
function escrever(e: EntradaRelatorio, img: { w: number; h: number } | null, colocar: ColocarImagem): jsPDF {
  const doc = criarDocumentoPdf();
  const classes = classesDoMapa(e.zonas, e.campoCor);
  cabecalho(doc, e, new Date());
  let y = identificacao(doc, e, 37);
  y = mapa(doc, e, img, colocar, classes, y);
  const areas = e.zonas.map(areaZonaHa);
  y = cartoes(doc, e, areas, y);
  y = tabelaSolo(doc, e.analiseSolo, y);
  y = totais(doc, e, areas, y);
  assinaturaENota(doc, e, y);
  return doc;
}

const nomeDoArquivo = (e: { nomeAnalise: string }) => `recomendacao-${slugRelatorio(e.nomeAnalise) || "analise"}.pdf`;

/** The recommendation report of one analysis as a PDF file. */
export function gerarRelatorioPdf(e: EntradaRelatorio): ArquivoGerado {
  const img = tamanhoValido(e.mapaImg) ? e.mapaImg : null;
  const doc = escrever(e, img, colocarJpeg(img?.dataUrl ?? ""));
  return { nomeArquivo: nomeDoArquivo(e), bytes: bytesPdf(doc) };
}

/**
 * The report with the snapshot still being made: the pages are written for an image of its size
 * meanwhile, and the image is put on its page once it comes. A snapshot that ends without an
 * image, or with another size, gives the report `gerarRelatorioPdf` writes with what came.
 */
export async function gerarRelatorioPdfComMapa(
  e: Omit<EntradaRelatorio, "mapaImg">,
  pendente: MapaPendente | null,
): Promise<ArquivoGerado & { mapaImg: ImagemRelatorio | null }> {
  if (!pendente || !tamanhoValido(pendente)) {
    const mapaImg = pendente ? await pendente.imagem : null;
    return { ...gerarRelatorioPdf({ ...e, mapaImg }), mapaImg };
  }
  const reservado: { lugar?: LugarImagem } = {};
  const doc = escrever({ ...e, mapaImg: null }, pendente, (_doc, lugar) => {
    reservado.lugar = lugar;
  });
  const mapaImg = await pendente.imagem;
  const { lugar } = reservado;
  if (!mapaImg || !lugar || mapaImg.w !== pendente.w || mapaImg.h !== pendente.h) return { ...gerarRelatorioPdf({ ...e, mapaImg }), mapaImg };
  const ultima = doc.getNumberOfPages();
  doc.setPage(lugar.pagina);
  colocarJpeg(mapaImg.dataUrl)(doc, lugar);
  doc.setPage(ultima);
  return { nomeArquivo: nomeDoArquivo(e), bytes: bytesPdf(doc), mapaImg };
}
