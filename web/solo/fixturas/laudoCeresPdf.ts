// Generates soil-report PDFs in the "Ceres One" layout for tests and benchmarks.
import { jsPDF } from "jspdf";

export interface AmostraFicticia {
  numero: string;
  talhao: string;
  identificacao: string;
  profundidade: string;
}

/** One results row: label, unit and the printed value per sample column (blank cells skipped). */
export interface LinhaResultado {
  rotulo: string;
  unidade: string;
  valores: string[];
}

export interface PaginaFicticia {
  titulo?: string;
  cabecalho?: [string, string][];
  amostras?: AmostraFicticia[];
  /** Sample column headers of the results table and its rows. */
  colunas?: string[];
  resultados?: LinhaResultado[];
  /** Free texts at given positions, x and y from the top-left in points. */
  soltos?: { x: number; y: number; texto: string }[];
}

export interface OpcoesLaudoPdf {
  paginas: PaginaFicticia[];
  /** Embedded TTF (file bytes) used for every text instead of Helvetica. */
  fonteTtf?: Uint8Array;
  senha?: string;
}

export const X_NUMERO = 40;
export const X_TALHAO = 130;
export const X_IDENTIFICACAO = 230;
export const X_PROFUNDIDADE = 380;
export const X_UNIDADE = 130;
export const X_PRIMEIRA_COLUNA = 260;
export const PASSO_COLUNA = 70;
const TAMANHO_FONTE = 9;

function base64(bytes: Uint8Array): string {
  let binario = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binario += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binario);
}

export function gerarLaudoPdf(opcoes: OpcoesLaudoPdf): Uint8Array {
  const doc = new jsPDF({
    unit: "pt",
    format: "a4",
    ...(opcoes.senha
      ? { encryption: { userPassword: opcoes.senha, ownerPassword: opcoes.senha + "-dono", userPermissions: ["print"] } }
      : {}),
  });
  if (opcoes.fonteTtf) {
    doc.addFileToVFS("fonte.ttf", base64(opcoes.fonteTtf));
    doc.addFont("fonte.ttf", "Fonte", "normal");
    doc.setFont("Fonte", "normal");
  }
  doc.setFontSize(TAMANHO_FONTE);

  opcoes.paginas.forEach((pagina, i) => {
    if (i > 0) doc.addPage();
    let y = 50;
    if (pagina.titulo) doc.text(pagina.titulo, X_NUMERO, y);
    y += 30;
    for (const [rotulo, valor] of pagina.cabecalho ?? []) {
      doc.text(rotulo, X_NUMERO, y);
      doc.text(valor, X_TALHAO, y);
      y += 20;
    }
    if (pagina.amostras) {
      y += 10;
      doc.text("Número Safrar", X_NUMERO, y);
      doc.text("Talhão", X_TALHAO, y);
      doc.text("Identificação", X_IDENTIFICACAO, y);
      doc.text("Profundidade", X_PROFUNDIDADE, y);
      y += 20;
      for (const a of pagina.amostras) {
        doc.text(a.numero, X_NUMERO, y);
        if (a.talhao) doc.text(a.talhao, X_TALHAO, y);
        doc.text(a.identificacao, X_IDENTIFICACAO, y);
        doc.text(a.profundidade, X_PROFUNDIDADE, y);
        y += 20;
      }
    }
    if (pagina.colunas) {
      y += 20;
      doc.text("Determinação", X_NUMERO, y);
      doc.text("Unidade", X_UNIDADE, y);
      pagina.colunas.forEach((c, j) => doc.text(c, X_PRIMEIRA_COLUNA + j * PASSO_COLUNA, y));
      y += 20;
      for (const linha of pagina.resultados ?? []) {
        doc.text(linha.rotulo, X_NUMERO, y);
        if (linha.unidade) doc.text(linha.unidade, X_UNIDADE, y);
        linha.valores.forEach((v, j) => {
          if (v) doc.text(v, X_PRIMEIRA_COLUNA + j * PASSO_COLUNA, y);
        });
        y += 16;
      }
    }
    for (const solto of pagina.soltos ?? []) doc.text(solto.texto, solto.x, solto.y);
  });
  return new Uint8Array(doc.output("arraybuffer"));
}

/** A small report whose numbers can be checked by eye against the expected `Laudo`. */
export const PAGINA_EXEMPLO: PaginaFicticia = {
  titulo: "Ceres One — Laudo de Análise de Solo",
  cabecalho: [
    ["Proprietário:", "João da Silva"],
    ["Propriedade:", "Fazenda Boa Vista"],
    ["Município:", "Rio Verde - GO"],
  ],
  amostras: [
    { numero: "1234/2024", talhao: "Talhão 3", identificacao: "Amostra 01-A", profundidade: "0-20" },
    { numero: "1235/2024", talhao: "Talhão 3", identificacao: "Amostra 01-A", profundidade: "20-40" },
    { numero: "1236/2024", talhao: "", identificacao: "P-07", profundidade: "0 - 20" },
  ],
  colunas: ["1234", "1235", "1236"],
  resultados: [
    { rotulo: "pH CaCl2", unidade: "-", valores: ["5,1", "4,6", "5,8"] },
    { rotulo: "pH Água", unidade: "-", valores: ["5,8", "5,2", "6,4"] },
    { rotulo: "P Mehlich", unidade: "mg/dm³", valores: ["9,5", "2,1", "18"] },
    { rotulo: "K", unidade: "cmolc/dm³", valores: ["0,12", "0,08", "0,31"] },
    { rotulo: "K", unidade: "mg/dm³", valores: ["47", "31", "121"] },
    { rotulo: "Ca", unidade: "cmolc/dm³", valores: ["2,4", "0,3", "3,9"] },
    { rotulo: "Mg", unidade: "cmolc/dm³", valores: ["0,9", "0,2", "1,3"] },
    { rotulo: "H+Al", unidade: "cmolc/dm³", valores: ["4,2", "5,6", "2,9"] },
    { rotulo: "T", unidade: "cmolc/dm³", valores: ["7,62", "6,18", "8,41"] },
    { rotulo: "V", unidade: "%", valores: ["44,9", "9,4", "65,5"] },
    { rotulo: "m", unidade: "%", valores: ["5", "38", "0"] },
    { rotulo: "M.O", unidade: "g/dm³", valores: ["28", "", "35"] },
    { rotulo: "M.O.", unidade: "%", valores: ["2,8", "1,1", "3,5"] },
    { rotulo: "Ca/Mg", unidade: "-", valores: ["2,67", "1,5", "3"] },
    { rotulo: "Ca+Mg/K", unidade: "-", valores: ["27,5", "6,25", "16,8"] },
    { rotulo: "Argila", unidade: "%", valores: ["40", "45", "30"] },
    { rotulo: "B", unidade: "mg/dm³", valores: ["n.d.", "0,1", "0,4"] },
  ],
};
