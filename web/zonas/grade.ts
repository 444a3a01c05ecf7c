import {
  area,
  bbox,
  bearing,
  booleanIntersects,
  bboxClip,
  centroid,
  cleanCoords,
  convex,
  explode,
  featureCollection,
  intersect,
  kinks,
  length,
  lineOverlap,
  polygon,
  simplify,
  transformRotate,
  union,
  unkinkPolygon,
} from "@turf/turf";
import type { Feature, MultiPolygon, Polygon } from "geojson";
import { pontoNaZona } from "../geo/ponto";
import { unirPorLadosComuns } from "./uniaoLadosComuns";
import { Falha } from "../app/comum/falha";
import { METROS_POR_GRAU } from "../geo/area";

export type CelulaGrade = Feature<Polygon | MultiPolygon>;

const TOLERANCIA_SIMPLIFICACAO = 0.00003;
const MENOR_AREA_M2 = 1;

const ehArea = (f: Feature | null | undefined): f is CelulaGrade =>
  !!f && !!f.geometry && (f.geometry.type === "Polygon" || f.geometry.type === "MultiPolygon");

function semCruzamentos(f: Feature<Polygon | MultiPolygon>): boolean {
  return kinks(f as Feature<Polygon>).features.length === 0;
}

/** A hull with no area (all vertices on one line, up to rounding) is no hull. */
function cascoDegenerado(anel: number[][]): boolean {
  let soma = 0;
  let [o, s, l, n] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let i = 0, j = anel.length - 1; i < anel.length; j = i++) {
    soma += anel[j][0] * anel[i][1] - anel[i][0] * anel[j][1];
    [o, s, l, n] = [Math.min(o, anel[i][0]), Math.min(s, anel[i][1]), Math.max(l, anel[i][0]), Math.max(n, anel[i][1])];
  }
  return Math.abs(soma) / 2 <= 1e-9 * ((l - o) ** 2 + (n - s) ** 2);
}

/** Orientation of the grid in degrees (0 <= a < 90): the hull edge whose bearing gives the tightest box. */
export function anguloGrade(contorno: CelulaGrade): number {
  const casco = convex(explode(contorno));
  const anel = casco?.geometry.coordinates[0];
  if (!casco || !anel || anel.length < 3 || cascoDegenerado(anel)) return 0;
  const pivo = centroid(casco);
  let melhorArea = Infinity;
  let melhor = 0;
  for (let i = 0; i < anel.length - 1; i++) {
    const b = bearing(anel[i], anel[i + 1]);
    const [o, s, l, n] = bbox(transformRotate(casco, -b, { pivot: pivo }));
    const a = (l - o) * (n - s);
    if (a < melhorArea) {
      melhorArea = a;
      melhor = b;
    }
  }
  const resto = melhor % 90;
  return (resto < 0 ? resto + 90 : resto) + 0;
}

function comprimentoComum(a: CelulaGrade, b: CelulaGrade): number {
  try {
    return lineOverlap(a, b, { tolerance: 0 }).features.reduce((t, l) => t + length(l, { units: "kilometers" }), 0);
  } catch {
    return 0;
  }
}

function uniaoSimples(a: CelulaGrade, b: CelulaGrade): CelulaGrade | null {
  const u = union(featureCollection([a, b]));
  if (!u || u.geometry.type !== "Polygon") return null;
  try {
    return semCruzamentos(u) ? u : null;
  } catch {
    return null;
  }
}

/** Cells below half a nominal cell are merged into the neighbour sharing the longest border. */
export function fundirCelulasPequenas(celulas: CelulaGrade[], ha: number): CelulaGrade[] {
  const trabalho = celulas.slice();
  const areas = trabalho.map((c) => area(c));
  // Boxes only skip pairs that cannot touch; the Turf test decides the rest.
  const caixas = trabalho.map((c) => bbox(c));
  const deLado: CelulaGrade[] = [];
  const limite = ha * 10000 * 0.5;
  for (let passos = 0; passos <= 4 * trabalho.length + 60; passos++) {
    let menor = -1;
    for (let i = 0; i < trabalho.length; i++)
      if (areas[i] < limite && (menor < 0 || areas[i] < areas[menor])) menor = i;
    if (menor < 0) break;
    const pequena = trabalho[menor];
    const cp = caixas[menor];
    let vencedor = -1;
    let melhorPontos = -1;
    let melhorUniao: CelulaGrade | null = null;
    for (let i = 0; i < trabalho.length; i++) {
      if (i === menor) continue;
      const ci = caixas[i];
      if (ci[0] > cp[2] || ci[2] < cp[0] || ci[1] > cp[3] || ci[3] < cp[1]) continue;
      let toca: boolean;
      try {
        toca = booleanIntersects(pequena, trabalho[i]);
      } catch {
        toca = false;
      }
      if (!toca) continue;
      const u = uniaoSimples(pequena, trabalho[i]);
      if (!u) continue;
      const pontos = comprimentoComum(pequena, trabalho[i]);
      if (pontos > melhorPontos) {
        melhorPontos = pontos;
        vencedor = i;
        melhorUniao = u;
      }
    }
    if (vencedor >= 0 && melhorUniao) {
      trabalho[vencedor] = melhorUniao;
      areas[vencedor] = area(melhorUniao);
      caixas[vencedor] = bbox(melhorUniao);
    } else deLado.push(pequena);
    trabalho.splice(menor, 1);
    areas.splice(menor, 1);
    caixas.splice(menor, 1);
  }
  return [...trabalho, ...deLado];
}

type Segmento = [number, number, number, number];

function segmentosDe(f: CelulaGrade): Segmento[] {
  const poligonos = f.geometry.type === "Polygon" ? [f.geometry.coordinates] : f.geometry.coordinates;
  const segs: Segmento[] = [];
  for (const aneis of poligonos)
    for (const anel of aneis)
      for (let i = 0; i + 1 < anel.length; i++) segs.push([anel[i][0], anel[i][1], anel[i + 1][0], anel[i + 1][1]]);
  return segs;
}

const lado = (ax: number, ay: number, bx: number, by: number, px: number, py: number) =>
  Math.sign((bx - ax) * (py - ay) - (by - ay) * (px - ax));

function cruza(s: Segmento, ax: number, ay: number, bx: number, by: number): boolean {
  const d1 = lado(ax, ay, bx, by, s[0], s[1]);
  const d2 = lado(ax, ay, bx, by, s[2], s[3]);
  const d3 = lado(s[0], s[1], s[2], s[3], ax, ay);
  const d4 = lado(s[0], s[1], s[2], s[3], bx, by);
  // Collinear or touching cases count as crossing: the slow path then decides.
  return d1 * d2 <= 0 && d3 * d4 <= 0;
}

/** True when the rectangle lies strictly inside the outline (its clip is the rectangle itself). */
function retanguloDentro(x: number, y: number, x2: number, y2: number, segs: Segmento[], contorno: CelulaGrade): boolean {
  for (const s of segs) {
    if (Math.max(s[0], s[2]) < x || Math.min(s[0], s[2]) > x2 || Math.max(s[1], s[3]) < y || Math.min(s[1], s[3]) > y2) continue;
    if (s[0] >= x && s[0] <= x2 && s[1] >= y && s[1] <= y2) return false;
    if (cruza(s, x, y, x2, y) || cruza(s, x2, y, x2, y2) || cruza(s, x2, y2, x, y2) || cruza(s, x, y2, x, y)) return false;
  }
  return pontoNaZona([x, y], contorno.geometry);
}

/**
 * The outline cut to a box a little larger than the cell: the same region inside the cell, far
 * fewer vertices. The clipping seams lie on the larger box, outside the cell. Null when nothing is left.
 */
function recorteLocal(contorno: CelulaGrade, x: number, y: number, x2: number, y2: number): CelulaGrade | null {
  const mx = (x2 - x) * 0.1;
  const my = (y2 - y) * 0.1;
  const recorte = bboxClip(contorno, [x - mx, y - my, x2 + mx, y2 + my]).geometry;
  const poligonos = ((recorte.type === "Polygon" ? [recorte.coordinates] : recorte.coordinates) as number[][][][])
    .filter((aneis) => aneis.length > 0 && aneis[0].length >= 4)
    .map((aneis) => aneis.filter((a) => a.length >= 4));
  if (poligonos.length === 0) return null;
  return { type: "Feature", properties: {}, geometry: { type: "MultiPolygon", coordinates: poligonos } };
}

/**
 * Vertices closer than a few micrometres become the very same numbers, so that neighbouring cells
 * clipped against different pieces of the outline share bit-identical edges.
 */
function unificarVertices(celulas: CelulaGrade[]): CelulaGrade[] {
  const TOL = 1e-10;
  const baldes = new Map<string, number[][]>();
  const unico = (p: number[]): number[] => {
    const bx = Math.round(p[0] / (TOL * 10));
    const by = Math.round(p[1] / (TOL * 10));
    for (let dx = -1; dx <= 1; dx++)
      for (let dy = -1; dy <= 1; dy++)
        for (const q of baldes.get(`${bx + dx},${by + dy}`) ?? [])
          if (Math.abs(q[0] - p[0]) <= TOL && Math.abs(q[1] - p[1]) <= TOL) return q;
    const chave = `${bx},${by}`;
    const lista = baldes.get(chave);
    if (lista) lista.push(p);
    else baldes.set(chave, [p]);
    return p;
  };
  return celulas.map((c) => {
    const g = c.geometry;
    const coords =
      g.type === "Polygon"
        ? { type: "Polygon" as const, coordinates: g.coordinates.map((a) => a.map((p) => unico(p).slice())) }
        : { type: "MultiPolygon" as const, coordinates: g.coordinates.map((aneis) => aneis.map((a) => a.map((p) => unico(p).slice()))) };
    return { ...c, geometry: coords };
  });
}

function simplesOuPartes(celula: CelulaGrade): CelulaGrade[] {
  try {
    if (semCruzamentos(celula)) return [celula];
    if (celula.geometry.type !== "Polygon") return [];
    return unkinkPolygon(celula as Feature<Polygon>).features.filter(
      (p) => area(p) > MENOR_AREA_M2 && semCruzamentos(p),
    );
  } catch {
    return [];
  }
}

/** Most cells one grid may have; larger grids are refused before any cell is made. */
export const LIMITE_CELULAS_GRADE = 3000;

export const MENSAGEM_GRADE_GRANDE_DEMAIS = "Célula muito pequena para este talhão — aumente os ha por célula.";
export const MENSAGEM_HA_INVALIDO = "Informe os hectares por célula.";

/**
 * Hectares per cell as the editor's field reads them: the text as a number, with a decimal point
 * only (a comma makes it no number); the refusal to show otherwise.
 */
export function lerHectaresCelula(texto: string): { ha: number } | { recusa: string } {
  const t = texto.trim();
  const ha = t === "" ? NaN : Number(t);
  return Number.isFinite(ha) && ha > 0 ? { ha } : { recusa: MENSAGEM_HA_INVALIDO };
}
export const MENSAGEM_CONTORNO_VAZIO = "O contorno do talhão não tem nenhum polígono utilizável.";
export const MENSAGEM_CONTORNO_FORA_DE_GRAUS =
  "O contorno do talhão não está em graus WGS84 (longitude e latitude); reprojete-o antes de gerar a grade.";
export const MENSAGEM_CONTORNO_ANTIMERIDIANO =
  "O contorno do talhão cruza o antimeridiano (longitude 180°); não é possível gerar a grade.";
export const MENSAGEM_FALHA_GRADE = "Não foi possível gerar a grade. Verifique o contorno.";

const posicoesDe = (contorno: CelulaGrade | null | undefined): number[][] | null => {
  const g = contorno?.geometry;
  if (!g || !Array.isArray(g.coordinates)) return null;
  const poligonos = (g.type === "Polygon" ? [g.coordinates] : g.type === "MultiPolygon" ? g.coordinates : []) as unknown[];
  const posicoes: number[][] = [];
  for (const aneis of poligonos)
    for (const anel of Array.isArray(aneis) ? aneis : [])
      if (Array.isArray(anel)) for (const p of anel) posicoes.push(Array.isArray(p) ? p : []);
  return posicoes.length >= 3 ? posicoes : null;
};

/** Number of cell rectangles over a box of the given size in degrees at a mid-latitude. */
function retangulosNaCaixa(largura: number, altura: number, latMedia: number, ha: number): number {
  const lado = Math.sqrt(ha * 10000);
  const passoLat = lado / METROS_POR_GRAU;
  const passoLon = lado / (METROS_POR_GRAU * Math.cos((latMedia * Math.PI) / 180));
  const n = Math.max(1, Math.ceil(largura / passoLon)) * Math.max(1, Math.ceil(altura / passoLat));
  return Number.isNaN(n) ? Infinity : n;
}

/**
 * Estimated number of cells of a grid of `ha` hectares per cell over the outline: the cell
 * rectangles that cover the outline's bounds (north-aligned, whole rows and columns). Infinity
 * when the size or the outline cannot be measured. Compare it with `LIMITE_CELULAS_GRADE`.
 */
export function estimarCelulasGrade(contorno: CelulaGrade, ha: number): number {
  const posicoes = posicoesDe(contorno);
  if (!posicoes || !(ha > 0) || !Number.isFinite(ha)) return Infinity;
  const [oeste, sul, leste, norte] = bbox(contorno);
  return retangulosNaCaixa(leste - oeste, norte - sul, (sul + norte) / 2, ha);
}

/**
 * Why `gerarGrade(contorno, ha)` would refuse, as the pt-BR message it throws, or null when the
 * grid can be made: hectares not a positive number, no polygon, coordinates that are not WGS84
 * degrees, an outline crossing the antimeridian, or more than `LIMITE_CELULAS_GRADE` cells.
 * Only walks the vertices, so screens can call it before generating.
 */
export function recusaGrade(contorno: CelulaGrade, ha: number): string | null {
  if (typeof ha !== "number" || !(ha > 0) || !Number.isFinite(ha)) return MENSAGEM_HA_INVALIDO;
  const posicoes = posicoesDe(contorno);
  if (!posicoes) return MENSAGEM_CONTORNO_VAZIO;
  for (const p of posicoes)
    if (typeof p[0] !== "number" || typeof p[1] !== "number" || !(Math.abs(p[0]) <= 180 && Math.abs(p[1]) <= 90))
      return MENSAGEM_CONTORNO_FORA_DE_GRAUS;
  const g = contorno.geometry;
  for (const aneis of g.type === "Polygon" ? [g.coordinates] : g.coordinates)
    for (const anel of aneis)
      for (let i = 1; i < anel.length; i++) if (Math.abs(anel[i][0] - anel[i - 1][0]) > 180) return MENSAGEM_CONTORNO_ANTIMERIDIANO;
  return estimarCelulasGrade(contorno, ha) > LIMITE_CELULAS_GRADE ? MENSAGEM_GRADE_GRANDE_DEMAIS : null;
}

/** A refusal found only once the outline is rotated; passes through as it is. */
class RecusaGrade extends Falha {}

/**
 * Cells of about `ha` hectares covering the outline, aligned with the field's own orientation.
 * Refuses (throws the pt-BR message of `recusaGrade`) before generating; a failure of the
 * geometry library becomes `MENSAGEM_FALHA_GRADE` with the library's error as `cause`.
 */
export function gerarGrade(contorno: CelulaGrade, ha: number): CelulaGrade[] {
  const recusa = recusaGrade(contorno, ha);
  if (recusa) throw new Falha(recusa);
  try {
    return celulasDaGrade(contorno, ha);
  } catch (erro) {
    if (erro instanceof RecusaGrade) throw erro;
    throw new Falha(MENSAGEM_FALHA_GRADE, { cause: erro });
  }
}


function celulasDaGrade(contorno: CelulaGrade, ha: number): CelulaGrade[] {
  let simples: CelulaGrade;
  try {
    simples = simplify(contorno, { tolerance: TOLERANCIA_SIMPLIFICACAO, highQuality: true });
  } catch {
    simples = contorno;
  }
  const pivo = centroid(simples);
  const angulo = anguloGrade(simples);
  const girado = transformRotate(simples, -angulo, { pivot: pivo });
  const [oeste, sul, leste, norte] = bbox(girado);
  // The rotated box can hold more rectangles than the estimate counted.
  if (retangulosNaCaixa(leste - oeste, norte - sul, (sul + norte) / 2, ha) > LIMITE_CELULAS_GRADE)
    throw new RecusaGrade(MENSAGEM_GRADE_GRANDE_DEMAIS);
  const latMedia = (((sul + norte) / 2) * Math.PI) / 180;
  const lado = Math.sqrt(ha * 10000);
  const passoLat = lado / METROS_POR_GRAU;
  const passoLon = lado / (METROS_POR_GRAU * Math.cos(latMedia));

  const segmentos = segmentosDe(girado);
  const celulas: CelulaGrade[] = [];
  for (let x = oeste; x < leste; x += passoLon)
    for (let y = sul; y < norte; y += passoLat) {
      const x2 = x + passoLon;
      const y2 = y + passoLat;
      const retangulo = polygon([[[x, y], [x2, y], [x2, y2], [x, y2], [x, y]]]);
      // A cell well inside the outline is its own clip; only border cells need the polygon intersection.
      let corte: Feature | null = retangulo;
      if (!retanguloDentro(x, y, x2, y2, segmentos, girado)) {
        const local = recorteLocal(girado, x, y, x2, y2);
        corte = local && intersect(featureCollection([retangulo, local]));
      }
      if (ehArea(corte) && area(corte) > MENOR_AREA_M2) celulas.push(corte);
    }

  const saida: CelulaGrade[] = [];
  for (const celula of fundirCelulasPequenas(unificarVertices(celulas), ha)) {
    let volta = transformRotate(celula, angulo, { pivot: pivo });
    try {
      volta = cleanCoords(volta);
    } catch {
      // keeps the cell as rotated
    }
    saida.push(...simplesOuPartes(volta));
  }
  return saida.map((c) => ({ type: "Feature", properties: {}, geometry: c.geometry }));
}

export const MENSAGEM_FALHA_UNIAO = "Não foi possível unir os polígonos em um contorno.";

/** The union by shared sides where the polygons tile (it is Turf's union then), or null. */
function uniaoRapida(poligonos: CelulaGrade[]): CelulaGrade | null {
  try {
    const geometry = unirPorLadosComuns(poligonos.map((p) => p.geometry));
    return geometry && { type: "Feature", properties: {}, geometry };
  } catch {
    return null;
  }
}

/**
 * One outline from a list of polygons: by their shared sides when they tile, else by Turf's union;
 * a failure of the union becomes `MENSAGEM_FALHA_UNIAO` with the cause kept.
 */
export function unirPoligonos(poligonos: CelulaGrade[]): CelulaGrade | null {
  if (poligonos.length === 0) return null;
  if (poligonos.length === 1) return poligonos[0];
  const rapida = uniaoRapida(poligonos);
  if (rapida) return rapida;
  try {
    return union(featureCollection(poligonos)) ?? null;
  } catch (erro) {
    throw new Falha(MENSAGEM_FALHA_UNIAO, { cause: erro });
  }
}
