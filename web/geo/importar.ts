import { kml } from "@tmcw/togeojson";
import { parseShp } from "shpjs";
import { lerDbf } from "./dbf";
import { extrairZonas } from "./extrair";
import type { FeatureCollection, FeatureGeoJson, GeometriaGeoJson, Geometria } from "./tipos";
import { verificarWgs84 } from "./wgs84";

const ERRO_XML = "O arquivo KML não é um XML válido.";
export const ERRO_KML_DTD =
  "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";
const ERRO_SHP = "O arquivo .shp está danificado ou não é um shapefile.";
const TIPOS_SHP = new Set([0, 1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28]);

function concluir(colecao: FeatureCollection): Geometria {
  const extraido = extrairZonas(colecao);
  return {
    zonas: extraido.zonas,
    featureCollection: colecao,
    avisos: [...verificarWgs84(colecao), ...extraido.avisos],
  };
}

/** Walks the record headers so that a damaged file fails here instead of inside the reader. */
function conferirShp(bytes: Uint8Array): void {
  if (bytes.length < 100) throw new Error(ERRO_SHP);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (v.getInt32(0) !== 9994) throw new Error(ERRO_SHP);
  const tipo = v.getInt32(32, true);
  if (!TIPOS_SHP.has(tipo))
    throw new Error(`O arquivo .shp tem um tipo de geometria não suportado (código ${tipo}).`);
  let pos = 100;
  while (pos + 8 <= bytes.length) {
    const tamanho = v.getInt32(pos + 4) * 2;
    if (tamanho < 0 || pos + 8 + tamanho > bytes.length) throw new Error(ERRO_SHP);
    pos += 8 + tamanho;
  }
  if (pos !== bytes.length) throw new Error(ERRO_SHP);
}

export interface ArquivosShapefile {
  shp: Uint8Array;
  dbf?: Uint8Array;
  prj?: string;
}

/** Zones of a shapefile set; a .prj reprojects the coordinates to WGS84. */
export function importarZonasShapefile(arquivos: ArquivosShapefile): Geometria {
  if (!arquivos.dbf)
    throw new Error("Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp.");
  conferirShp(arquivos.shp);
  let geometrias: (GeometriaGeoJson | null)[];
  try {
    const vista = new DataView(arquivos.shp.buffer, arquivos.shp.byteOffset, arquivos.shp.byteLength);
    geometrias = parseShp(vista, arquivos.prj) as (GeometriaGeoJson | null)[];
  } catch {
    throw new Error(ERRO_SHP);
  }
  const registros = lerDbf(arquivos.dbf);
  const features: FeatureGeoJson[] = geometrias.map((geometry, i) => ({
    type: "Feature",
    geometry: geometry ?? null,
    properties: registros[i] ?? {},
  }));
  return concluir({ type: "FeatureCollection", features });
}

export interface LeitorXml {
  parseFromString(texto: string, tipo: "text/xml"): Document;
}

/** A multi-geometry made only of polygons becomes one MultiPolygon. */
function juntarPoligonos(g: GeometriaGeoJson | null): GeometriaGeoJson | null {
  if (!g || g.type !== "GeometryCollection" || !Array.isArray(g.geometries) || g.geometries.length === 0) return g;
  const partes: unknown[] = [];
  for (const membro of g.geometries) {
    if (membro.type === "Polygon") partes.push(membro.coordinates);
    else if (membro.type === "MultiPolygon" && Array.isArray(membro.coordinates)) partes.push(...membro.coordinates);
    else return g;
  }
  return { type: "MultiPolygon", coordinates: partes };
}

/**
 * Whether a declaration ("<!DOCTYPE", "<!ENTITY", ...) comes before the root element. Only the
 * prolog is read: the XML declaration, processing instructions, comments and blanks.
 */
function temDeclaracaoDtd(texto: string): boolean {
  let i = texto.charCodeAt(0) === 0xfeff ? 1 : 0;
  for (;;) {
    while (i < texto.length && /\s/.test(texto[i])) i++;
    if (texto.startsWith("<?", i)) {
      const fim = texto.indexOf("?>", i + 2);
      if (fim < 0) return false;
      i = fim + 2;
    } else if (texto.startsWith("<!--", i)) {
      const fim = texto.indexOf("-->", i + 4);
      if (fim < 0) return false;
      i = fim + 3;
    } else return texto.startsWith("<!", i);
  }
}

/** Zones of a KML document; a document type declaration is refused before parsing. */
export function importarZonasKml(texto: string, leitor: LeitorXml): Geometria {
  if (temDeclaracaoDtd(texto)) throw new Error(ERRO_KML_DTD);
  let doc: Document;
  try {
    doc = leitor.parseFromString(texto, "text/xml");
  } catch {
    throw new Error(ERRO_XML);
  }
  if (!doc?.documentElement || doc.getElementsByTagName("parsererror").length > 0) throw new Error(ERRO_XML);
  let colecao: FeatureCollection;
  try {
    colecao = kml(doc) as unknown as FeatureCollection;
  } catch {
    throw new Error("Não foi possível ler o conteúdo do arquivo KML.");
  }
  for (const feicao of colecao.features) feicao.geometry = juntarPoligonos(feicao.geometry);
  return concluir(colecao);
}

const ehObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** Zones of a GeoJSON text: a collection, a single feature or a bare geometry. */
export function importarZonasGeoJson(texto: string): Geometria {
  let dados: unknown;
  try {
    dados = JSON.parse(texto);
  } catch {
    throw new Error("O arquivo GeoJSON não é um JSON válido.");
  }
  if (!ehObjeto(dados)) throw new Error("O arquivo GeoJSON não contém um objeto GeoJSON.");
  let colecao: FeatureCollection;
  if (dados.type === "FeatureCollection") {
    if (!Array.isArray(dados.features) || !dados.features.every(ehObjeto))
      throw new Error("O arquivo GeoJSON tem uma lista de feições inválida.");
    colecao = dados as unknown as FeatureCollection;
  } else if (dados.type === "Feature") {
    colecao = { type: "FeatureCollection", features: [dados as unknown as FeatureGeoJson] };
  } else {
    colecao = {
      type: "FeatureCollection",
      features: [{ type: "Feature", properties: {}, geometry: dados as unknown as GeometriaGeoJson }],
    };
  }
  return concluir(colecao);
}
