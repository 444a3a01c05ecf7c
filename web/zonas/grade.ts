import {
  area,
  bbox,
  bearing,
  booleanIntersects,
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

export type CelulaGrade = Feature<Polygon | MultiPolygon>;

const TOLERANCIA_SIMPLIFICACAO = 0.00003;
const METROS_POR_GRAU = 111320;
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
  const deLado: CelulaGrade[] = [];
  const limite = ha * 10000 * 0.5;
  for (let passos = 0; passos <= 4 * trabalho.length + 60; passos++) {
    let menor = -1;
    for (let i = 0; i < trabalho.length; i++)
      if (areas[i] < limite && (menor < 0 || areas[i] < areas[menor])) menor = i;
    if (menor < 0) break;
    const pequena = trabalho[menor];
    let vencedor = -1;
    let melhorPontos = -1;
    let melhorUniao: CelulaGrade | null = null;
    for (let i = 0; i < trabalho.length; i++) {
      if (i === menor) continue;
      let toca = false;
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
    } else deLado.push(pequena);
    trabalho.splice(menor, 1);
    areas.splice(menor, 1);
  }
  return [...trabalho, ...deLado];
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

/** Cells of about `ha` hectares covering the outline, aligned with the field's own orientation. */
export function gerarGrade(contorno: CelulaGrade, ha: number): CelulaGrade[] {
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
  const latMedia = (((sul + norte) / 2) * Math.PI) / 180;
  const lado = Math.sqrt(ha * 10000);
  const passoLat = lado / METROS_POR_GRAU;
  const passoLon = lado / (METROS_POR_GRAU * Math.cos(latMedia));

  const celulas: CelulaGrade[] = [];
  for (let x = oeste; x < leste; x += passoLon)
    for (let y = sul; y < norte; y += passoLat) {
      const x2 = x + passoLon;
      const y2 = y + passoLat;
      const retangulo = polygon([[[x, y], [x2, y], [x2, y2], [x, y2], [x, y]]]);
      const corte = intersect(featureCollection([retangulo, girado]));
      if (ehArea(corte) && area(corte) > MENOR_AREA_M2) celulas.push(corte);
    }

  const saida: CelulaGrade[] = [];
  for (const celula of fundirCelulasPequenas(celulas, ha)) {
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

/** One outline from a list of polygons. */
export function unirPoligonos(poligonos: CelulaGrade[]): CelulaGrade | null {
  if (poligonos.length === 0) return null;
  if (poligonos.length === 1) return poligonos[0];
  return union(featureCollection(poligonos)) ?? null;
}
