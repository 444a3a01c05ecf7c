// The polygons of a union and its answer as the page and the union's worker pass them.
import type { Position } from "geojson";
import type { CelulaGrade } from "./grade";

/**
 * The polygons as two arrays handed to the worker without copying: `formas` holds, per polygon,
 * 0 (Polygon) or 1 (MultiPolygon), its number of parts, and per part its number of rings and
 * each ring's number of positions; `numeros` every position's longitude and latitude in order.
 * Only those two numbers of a position count in a union of two or more polygons.
 */
export interface PedidoUniao {
  id: number;
  formas: Int32Array;
  numeros: Float64Array;
}

export type RespostaUniao = { id: number; uniao: CelulaGrade | null } | { id: number; erro: string; nossa: boolean; causa?: string };

export function embalar(poligonos: readonly CelulaGrade[]): Omit<PedidoUniao, "id"> {
  const formas: number[] = [];
  let posicoes = 0;
  for (const p of poligonos) {
    const g = p.geometry;
    const partes = g.type === "Polygon" ? [g.coordinates] : g.coordinates;
    formas.push(g.type === "Polygon" ? 0 : 1, partes.length);
    for (const aneis of partes) {
      formas.push(aneis.length);
      for (const anel of aneis) {
        formas.push(anel.length);
        posicoes += anel.length;
      }
    }
  }
  const numeros = new Float64Array(2 * posicoes);
  let k = 0;
  for (const p of poligonos) {
    const g = p.geometry;
    for (const aneis of g.type === "Polygon" ? [g.coordinates] : g.coordinates)
      for (const anel of aneis)
        for (const posicao of anel) {
          numeros[k++] = posicao[0];
          numeros[k++] = posicao[1];
        }
  }
  return { formas: Int32Array.from(formas), numeros };
}

export function desembalar({ formas, numeros }: Omit<PedidoUniao, "id">): CelulaGrade[] {
  const poligonos: CelulaGrade[] = [];
  let f = 0;
  let k = 0;
  while (f < formas.length) {
    const multi = formas[f++] === 1;
    const partes: Position[][][] = [];
    for (let n = formas[f++]; n > 0; n--) {
      const aneis: Position[][] = [];
      for (let r = formas[f++]; r > 0; r--) {
        const anel: Position[] = [];
        for (let q = formas[f++]; q > 0; q--, k += 2) anel.push([numeros[k], numeros[k + 1]]);
        aneis.push(anel);
      }
      partes.push(aneis);
    }
    poligonos.push({
      type: "Feature",
      properties: {},
      geometry: multi ? { type: "MultiPolygon", coordinates: partes } : { type: "Polygon", coordinates: partes[0] },
    });
  }
  return poligonos;
}
