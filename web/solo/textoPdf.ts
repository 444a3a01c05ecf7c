// Positioned text of a PDF, grouped into rows, and the text helpers the layout readers use.

export interface CelulaTexto {
  x: number;
  str: string;
}

export interface LinhaTexto {
  y: number;
  celulas: CelulaTexto[];
}

export interface PaginaTexto {
  pagina: number;
  linhas: LinhaTexto[];
}

export interface TextoPdf {
  paginas: PaginaTexto[];
}

/** One text item with its rounded position, before grouping. */
export interface ItemTexto {
  x: number;
  y: number;
  str: string;
}

/** Items whose rows differ by at most this many units share a row. */
export const TOLERANCIA_LINHA = 2;
/** Distance for matching values to sample columns and splitting labels from values. */
export const TOLERANCIA_COLUNA = 25;

/** Nearest integer, halves upwards. */
export const arredondar = (n: number): number => Math.floor(n + 0.5);

/** Groups items into rows from the top of the page down; a row keeps its first item's y. */
export function agruparLinhas(itens: readonly ItemTexto[]): LinhaTexto[] {
  const ordenados = [...itens].sort((a, b) => b.y - a.y || a.x - b.x);
  const linhas: LinhaTexto[] = [];
  let atual: LinhaTexto | undefined;
  for (const item of ordenados) {
    if (!atual || Math.abs(item.y - atual.y) > TOLERANCIA_LINHA) {
      atual = { y: item.y, celulas: [] };
      linhas.push(atual);
    }
    atual.celulas.push({ x: item.x, str: item.str });
  }
  return linhas;
}

/** Lower case, no accents, single blanks, trimmed. */
export function normalizarTexto(texto: string): string {
  return texto
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/\s+/g, " ")
    .trim();
}

/** Non-blank cells in ascending x, equal x keeping the row's order. */
export function celulasOrdenadas(celulas: readonly CelulaTexto[]): CelulaTexto[] {
  return celulas.filter((c) => c.str.trim() !== "").sort((a, b) => a.x - b.x);
}

/** The text of the first non-empty cell right after a cell holding exactly the label. */
export function valorAposRotulo(linhas: readonly LinhaTexto[], rotulo: string): string | undefined {
  const alvo = normalizarTexto(rotulo);
  for (const linha of linhas) {
    const celulas = celulasOrdenadas(linha.celulas);
    for (let i = 0; i < celulas.length - 1; i++) {
      if (normalizarTexto(celulas[i].str) !== alvo) continue;
      const valor = celulas[i + 1].str.trim();
      if (valor) return valor;
    }
  }
  return undefined;
}
