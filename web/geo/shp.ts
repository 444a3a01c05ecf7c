import { conferirFeicoes } from "./limites";
import { dentroDoAnel } from "./ponto";
import { caixaDe, type Caixa } from "./shapefile";
import type { Anel, GeometriaGeoJson } from "./tipos";
import { Falha } from "../app/comum/falha";

// Reader of the .shp main file: one GeoJSON geometry (or null) per record.

export const ERRO_SHP = "O arquivo .shp está danificado ou não é um shapefile.";
const TIPOS_SHP = new Set([0, 1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28]);
const COM_Z = new Set([11, 13, 15, 18]);

/** Walks the record headers so that a damaged file fails here with a clear message; the number of records. */
function conferirShp(bytes: Uint8Array, v: DataView): number {
  if (bytes.length < 100 || v.getInt32(0) !== 9994) throw new Falha(ERRO_SHP);
  const tipo = v.getInt32(32, true);
  if (!TIPOS_SHP.has(tipo)) throw new Falha(`O arquivo .shp tem um tipo de geometria não suportado (código ${tipo}).`);
  let pos = 100;
  let registros = 0;
  while (pos + 8 <= bytes.length) {
    const tamanho = v.getInt32(pos + 4) * 2;
    if (tamanho < 0 || pos + 8 + tamanho > bytes.length) throw new Falha(ERRO_SHP);
    pos += 8 + tamanho;
    registros++;
  }
  if (pos !== bytes.length) throw new Falha(ERRO_SHP);
  return registros;
}

/** Signed shoelace area over consecutive positions: negative for a clockwise ring. */
function areaAssinada(anel: Anel): number {
  let s = 0;
  for (let i = 0; i + 1 < anel.length; i++) s += anel[i][0] * anel[i + 1][1] - anel[i + 1][0] * anel[i][1];
  return s / 2;
}

/** Whether most of a sample of the hole's vertices lie inside the outer ring (a vertex may touch it). */
function contem(externo: Anel, caixaExterno: Caixa, furo: Anel, caixaFuro: Caixa): boolean {
  if (caixaFuro[0] < caixaExterno[0] || caixaFuro[1] < caixaExterno[1] || caixaFuro[2] > caixaExterno[2] || caixaFuro[3] > caixaExterno[3])
    return false;
  const n = Math.max(1, furo.length - 1);
  const amostras = Math.min(n, 15);
  let dentro = 0;
  for (let k = 0; k < amostras; k++) {
    const p = furo[Math.floor((k * n) / amostras)];
    if (dentroDoAnel(p[0], p[1], externo)) dentro++;
  }
  return dentro * 2 > amostras;
}

/**
 * Polygons of one record: clockwise rings are outer rings, the others holes (the other way round
 * when no ring is clockwise); each hole goes to the smallest outer ring that contains it, and a
 * hole inside none stands as a polygon of its own.
 */
export function montarPoligonos(aneis: Anel[]): Anel[][] {
  const areas = aneis.map(areaAssinada);
  const invertido = !areas.some((a) => a < 0);
  const ehExterno = (a: number) => (invertido ? a >= 0 : a <= 0);
  const caixas = aneis.map((a) => caixaDe([a]));
  const externos = aneis.map((_, i) => i).filter((i) => ehExterno(areas[i]));
  const poligonos = new Map<number, Anel[]>(externos.map((i) => [i, [aneis[i]]]));
  const saida: Anel[][] = [];
  aneis.forEach((furo, i) => {
    if (ehExterno(areas[i])) {
      saida.push(poligonos.get(i)!);
      return;
    }
    let dono = -1;
    for (const e of externos)
      if ((dono < 0 || Math.abs(areas[e]) < Math.abs(areas[dono])) && contem(aneis[e], caixas[e], furo, caixas[i])) dono = e;
    if (dono >= 0) poligonos.get(dono)!.push(furo);
    else saida.push([furo]);
  });
  return saida;
}

function lerPosicoes(v: DataView, pos: number, n: number, z: number | null): Anel {
  const lista: Anel = new Array(n);
  for (let k = 0; k < n; k++) {
    const x = v.getFloat64(pos + 16 * k, true);
    const y = v.getFloat64(pos + 16 * k + 8, true);
    lista[k] = z === null ? [x, y] : [x, y, v.getFloat64(z + 8 * k, true)];
  }
  return lista;
}

/** A record whose content is shorter than its shape needs, or whose counts and offsets do not fit in it. */
export const mensagemRegistroDanificado = (n: number) => `O registro ${n} do arquivo .shp está cortado ou danificado.`;

/** The geometry of the record `n` (from 1) whose content runs from `c` to `fim`. */
function lerRegistro(v: DataView, c: number, fim: number, n: number): GeometriaGeoJson | null {
  const danificado = () => new Falha(mensagemRegistroDanificado(n));
  if (c + 4 > fim) throw danificado();
  const tipo = v.getInt32(c, true);
  if (tipo === 0) return null;
  const comZ = COM_Z.has(tipo);
  const base = tipo % 10;
  if (base === 1) {
    if (c + 20 > fim) throw danificado();
    return { type: "Point", coordinates: lerPosicoes(v, c + 4, 1, comZ && c + 28 <= fim ? c + 20 : null)[0] };
  }
  if (base === 8) {
    if (c + 40 > fim) throw danificado();
    const pontos = v.getInt32(c + 36, true);
    const z = c + 40 + 16 * pontos + 16;
    if (pontos < 0 || c + 40 + 16 * pontos > fim || (comZ && z + 8 * pontos > fim)) throw danificado();
    return { type: "MultiPoint", coordinates: lerPosicoes(v, c + 40, pontos, comZ ? z : null) };
  }
  if (base !== 3 && base !== 5) throw danificado();
  if (c + 44 > fim) throw danificado();
  const partes = v.getInt32(c + 36, true);
  const pontos = v.getInt32(c + 40, true);
  const inicioPontos = c + 44 + 4 * partes;
  const z = inicioPontos + 16 * pontos + 16;
  if (partes < 0 || pontos < 0 || inicioPontos + 16 * pontos > fim || (comZ && z + 8 * pontos > fim)) throw danificado();
  const todos = lerPosicoes(v, inicioPontos, pontos, comZ ? z : null);
  const linhas: Anel[] = [];
  for (let k = 0; k < partes; k++) {
    const de = v.getInt32(c + 44 + 4 * k, true);
    const ate = k + 1 < partes ? v.getInt32(c + 48 + 4 * k, true) : pontos;
    if (de < 0 || ate > pontos || de > ate) throw danificado();
    linhas.push(todos.slice(de, ate));
  }
  if (base === 3) return linhas.length === 1 ? { type: "LineString", coordinates: linhas[0] } : { type: "MultiLineString", coordinates: linhas };
  const poligonos = montarPoligonos(linhas.filter((l) => l.length > 0));
  return poligonos.length === 1 ? { type: "Polygon", coordinates: poligonos[0] } : { type: "MultiPolygon", coordinates: poligonos };
}

/** The shape type of a .shp's header (5 polygon, 1 point ...); null when the file is too short to tell. */
export function tipoDoShp(bytes: Uint8Array): number | null {
  return bytes.length >= 100 ? new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getInt32(32, true) : null;
}

/**
 * One geometry per record of a .shp, null for null shapes; Z variants keep the altitude, M variants
 * drop the measure. A file past the feature cap is refused before any geometry is built.
 */
export function lerShp(bytes: Uint8Array): (GeometriaGeoJson | null)[] {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  conferirFeicoes(conferirShp(bytes, v));
  const geometrias: (GeometriaGeoJson | null)[] = [];
  for (let pos = 100; pos + 8 <= bytes.length; pos += 8 + v.getInt32(pos + 4) * 2)
    geometrias.push(lerRegistro(v, pos + 8, pos + 8 + v.getInt32(pos + 4) * 2, geometrias.length + 1));
  return geometrias;
}
