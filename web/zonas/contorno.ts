import { contours } from "d3-contour";
import type { GradeClasses } from "./tipos";

export type AnelGrade = number[][];

/** Outline of one class as polygons of rings, in grid units (x east, y south). */
export function contornoDaClasse(grade: GradeClasses, classe: number): AnelGrade[][] {
  const mascara = new Float64Array(grade.classes.length);
  for (let i = 0; i < mascara.length; i++) mascara[i] = grade.classes[i] === classe ? 1 : 0;
  const [multi] = contours().size([grade.largura, grade.altura]).thresholds([0.5])(mascara as unknown as number[]);
  return (multi?.coordinates ?? []) as AnelGrade[][];
}

function dist2Segmento(p: number[], a: number[], b: number[]): number {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  let x = a[0];
  let y = a[1];
  const l2 = dx * dx + dy * dy;
  if (l2 > 0) {
    const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2));
    x += t * dx;
    y += t * dy;
  }
  return (p[0] - x) ** 2 + (p[1] - y) ** 2;
}

/** Douglas–Peucker on a closed ring; short rings and rings that would collapse stay unchanged. */
export function simplificarAnel(anel: AnelGrade, tolerancia: number): AnelGrade {
  if (anel.length <= 5) return anel;
  const linha = anel.slice(0, -1);
  const manter = new Uint8Array(linha.length);
  manter[0] = 1;
  manter[linha.length - 1] = 1;
  const tol2 = tolerancia * tolerancia;
  const pilha: [number, number][] = [[0, linha.length - 1]];
  while (pilha.length > 0) {
    const [i, j] = pilha.pop()!;
    let maior = -1;
    let indice = -1;
    for (let k = i + 1; k < j; k++) {
      const d = dist2Segmento(linha[k], linha[i], linha[j]);
      if (d > maior) {
        maior = d;
        indice = k;
      }
    }
    if (indice >= 0 && maior > tol2) {
      manter[indice] = 1;
      pilha.push([i, indice], [indice, j]);
    }
  }
  const mantidos = linha.filter((_, k) => manter[k] === 1);
  if (mantidos.length < 3) return anel;
  return [...mantidos, mantidos[0]];
}

/** Absolute shoelace area of a ring. */
export function areaAnelPlana(anel: AnelGrade): number {
  let s = 0;
  for (let i = 0, j = anel.length - 1; i < anel.length; j = i++) s += anel[j][0] * anel[i][1] - anel[i][0] * anel[j][1];
  return Math.abs(s) / 2;
}
