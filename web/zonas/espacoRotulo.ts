// Whether a zone's number fits inside the zone at a map scale. The label's box (its text, the
// halo and a margin, placed around the label point) must not cross the zone's outline; the
// smallest scale at which it does not is computed once per label, so a zoom only compares numbers.
// Below a cheaper bound, from the zone's extent alone, the label's point need not be searched.
import type { GeometriaGeoJson } from "../geo/tipos";

/** Pixel size of the label text: bold 13 px, each character at most 0.7 em wide, a 3 px halo. */
const TAMANHO_FONTE = 13;
const LARGURA_CARACTERE = 0.7 * TAMANHO_FONTE;
const HALO = 3;
/** Free pixels kept between the label and the zone's outline. */
const MARGEM = 2;

/** The label's box around its point, in pixels: how far it reaches to each side. */
export interface CaixaRotulo {
  esquerda: number;
  direita: number;
  acima: number;
  abaixo: number;
}

/**
 * The box of a label whose block is centred on the point across and raised by `elevacao` of its
 * height (0.5 centres it; more puts it above the point, which the box then still holds).
 */
export function caixaDoRotulo(texto: string, elevacao: number): CaixaRotulo {
  const largura = [...texto].length * LARGURA_CARACTERE + HALO;
  const altura = TAMANHO_FONTE + HALO;
  return {
    esquerda: largura / 2 + MARGEM,
    direita: largura / 2 + MARGEM,
    acima: elevacao * altura + MARGEM,
    abaixo: Math.max(0, (1 - elevacao) * altura) + MARGEM,
  };
}

/** Web Mercator's north coordinate in degrees of longitude at the equator, as the map projects it. */
const mercator = (lat: number) => (180 / Math.PI) * Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360));

/** The box's gauge of a point (x right, y down, in pixels at scale 1): below 1 means inside the box. */
function medida(x: number, y: number, c: CaixaRotulo): number {
  return Math.max(x >= 0 ? x / c.direita : -x / c.esquerda, y >= 0 ? y / c.abaixo : -y / c.acima);
}

/** The smallest gauge along a segment: the gauge is convex and linear between these points. */
function menorNoSegmento(ax: number, ay: number, bx: number, by: number, c: CaixaRotulo): number {
  const dx = bx - ax;
  const dy = by - ay;
  const ts = [0, 1];
  if (dx !== 0) ts.push(-ax / dx);
  if (dy !== 0) ts.push(-ay / dy);
  for (const lx of [c.direita, -c.esquerda])
    for (const ly of [c.abaixo, -c.acima]) {
      // Where x / lx = y / ly on that quadrant's piece.
      const den = dx / lx - dy / ly;
      if (den !== 0) ts.push((ay / ly - ax / lx) / den);
    }
  let menor = Infinity;
  for (const t of ts) if (t >= 0 && t <= 1) menor = Math.min(menor, medida(ax + t * dx, ay + t * dy, c));
  return menor;
}

/** Every ring of a Polygon or MultiPolygon (nothing for other geometries). */
function aneis(geometria: GeometriaGeoJson | null | undefined): unknown[] {
  if (!geometria || !Array.isArray(geometria.coordinates)) return [];
  if (geometria.type === "Polygon") return geometria.coordinates as unknown[];
  if (geometria.type === "MultiPolygon") return (geometria.coordinates as unknown[]).flatMap((p) => (Array.isArray(p) ? p : []));
  return [];
}

/**
 * The smallest map scale, in pixels per degree of longitude, at which the label box around the
 * point [lon, lat] stays inside the zone; Infinity when it never does (no outline, or the point
 * on it).
 */
export function escalaParaCaber(geometria: GeometriaGeoJson | null | undefined, ponto: readonly number[], caixa: CaixaRotulo): number {
  const [lon0, lat0] = ponto;
  const y0 = mercator(lat0);
  let menor = Infinity;
  for (const anel of aneis(geometria)) {
    if (!Array.isArray(anel)) continue;
    let anterior: [number, number] | null = null;
    for (const p of anel) {
      if (!Array.isArray(p) || !Number.isFinite(p[0]) || !Number.isFinite(p[1])) continue;
      // Screen axes: east to the right, north up (so y grows southwards).
      const atual: [number, number] = [p[0] - lon0, y0 - mercator(p[1])];
      if (anterior) menor = Math.min(menor, menorNoSegmento(anterior[0], anterior[1], atual[0], atual[1], caixa));
      anterior = atual;
    }
  }
  return menor > 0 && Number.isFinite(menor) ? 1 / menor : Infinity;
}

/**
 * A scale below which the label cannot fit in a zone of this extent ([west, south, east, north]):
 * its box would be wider or taller than the zone's own. `escalaParaCaber` is never below it (a
 * box inside the zone is inside its extent) and is close to it for a rectangle labelled at its centre.
 */
export function escalaMinimaParaCaber(limites: readonly number[], caixa: CaixaRotulo): number {
  const largura = limites[2] - limites[0];
  const altura = mercator(limites[3]) - mercator(limites[1]);
  if (!(largura > 0) || !(altura > 0)) return Infinity;
  return Math.max((caixa.esquerda + caixa.direita) / largura, (caixa.acima + caixa.abaixo) / altura);
}
