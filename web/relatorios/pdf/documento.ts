// What every PDF report shares: an A4 document in millimetres with the embedded font, tables in
// that font, the page-break rule and the pt-BR number and date forms. Lives in the PDF library's
// chunk, loaded only with a report.
import { jsPDF } from "jspdf";
import { autoTable, type UserOptions } from "jspdf-autotable";
import { FONTE_NEGRITO, FONTE_NORMAL } from "virtual:fonte-relatorio";
import { formatarNumero } from "../../app/comum/formatos";
import { caixaDoLogo } from "../logoCabecalho";
import type { ImagemRelatorio } from "../tipos";

export { jsPDF };

/** Family name of the embedded DejaVu Sans, with the styles "normal" and "bold". */
export const FONTE = "DejaVuSans";

/** A4 portrait in millimetres: side margins, top of a new page and the bottom limit of blocks. */
export const PAGINA = Object.freeze({ largura: 210, altura: 297, margem: 14, topo: 16, limite: 281 });

export type Rgb = readonly [number, number, number];

/** The document every report starts from: A4 portrait in millimetres, streams compressed. */
export const OPCOES_DOCUMENTO = Object.freeze({ unit: "mm", format: "a4", orientation: "portrait", compress: true } as const);

/** A new A4 portrait document whose current font is the embedded one. */
export function criarDocumentoPdf(): jsPDF {
  const doc = new jsPDF({ ...OPCOES_DOCUMENTO });
  doc.addFileToVFS("DejaVuSans.ttf", FONTE_NORMAL);
  doc.addFont("DejaVuSans.ttf", FONTE, "normal");
  doc.addFileToVFS("DejaVuSans-Bold.ttf", FONTE_NEGRITO);
  doc.addFont("DejaVuSans-Bold.ttf", FONTE, "bold");
  doc.setFont(FONTE, "normal");
  return doc;
}

/** Sets font style, size and colour in one call; the family stays the embedded one. */
export function fonte(doc: jsPDF, estilo: "normal" | "bold", tamanho: number, cor?: Rgb): void {
  doc.setFont(FONTE, estilo);
  doc.setFontSize(tamanho);
  if (cor) doc.setTextColor(cor[0], cor[1], cor[2]);
}

const ASCII_VISIVEL = /^[\x20-\x7e]*$/;

/**
 * A user's text as a report prints it: composed (accents as one glyph each), line breaks and tabs
 * as blanks, other control characters (which cut a text short or move it) removed.
 */
export function textoPdf(texto: string): string {
  // Printable ASCII (most names and numbers) has nothing to compose or remove.
  if (typeof texto === "string" && ASCII_VISIVEL.test(texto)) return texto;
  return String(texto ?? "")
    .normalize("NFC")
    .replace(/[\t\n\v\f\r\u0085\u2028\u2029]+/g, " ")
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, "");
}

/** Draws the header's logo at (x, 8) in its box; answers where the title column starts. */
export function desenharLogo(doc: jsPDF, logo: ImagemRelatorio | null, x: number): number {
  const caixa = logo && caixaDoLogo(logo.w, logo.h);
  if (!logo || !caixa) return x;
  // Compressed once here; left alone, the library stores the pixels raw (a megabyte per logo).
  doc.addImage(logo.dataUrl, "PNG", x, 8, caixa.largura, caixa.altura, undefined, "FAST");
  return x + caixa.largura + 4;
}

/**
 * Where a block of the given height can start: `y` itself, or the top of a new page when the
 * block would pass the bottom limit.
 */
export function garantirEspaco(doc: jsPDF, y: number, altura: number): number {
  if (y + altura <= PAGINA.limite) return y;
  doc.addPage();
  return PAGINA.topo;
}

/** A table in the embedded font; returns the y of its end. */
export function tabelaPdf(doc: jsPDF, opcoes: UserOptions): number {
  autoTable(doc, { ...opcoes, styles: { font: FONTE, ...opcoes.styles } });
  return (doc as jsPDF & { lastAutoTable: { finalY: number } }).lastAutoTable.finalY;
}

// A report writes the same few numbers thousands of times (soil values, doses, areas); the
// formatter is slow in the desktop window's engine, so each text is made once.
const escritos = new Map<number, Map<number, string>>();
const LIMITE_ESCRITOS = 20000;

/** The page's pt-BR number text, kept per value and decimals. */
export function numeroPdf(valor: number, casas = 2): string {
  let porValor = escritos.get(casas);
  if (!porValor) {
    porValor = new Map();
    escritos.set(casas, porValor);
  }
  const escrito = porValor.get(valor);
  if (escrito !== undefined) return escrito;
  const texto = formatarNumero(valor, casas);
  if (porValor.size >= LIMITE_ESCRITOS) porValor.clear();
  porValor.set(valor, texto);
  return texto;
}

const formatoData = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "2-digit", year: "numeric" });

/** Local date as dd/mm/aaaa. */
export const dataPdf = (data: Date): string => formatoData.format(data);

/** The document's bytes. */
export const bytesPdf = (doc: jsPDF): Uint8Array => new Uint8Array(doc.output("arraybuffer"));
