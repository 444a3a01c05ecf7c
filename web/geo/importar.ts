import { kml } from "@tmcw/togeojson";
import { lerDbf } from "./dbf";
import { juntarEstilosRepetidos } from "./estilosRepetidos";
import { extrairZonas } from "./extrair";
import { conversorPrj, type ConversorPrj } from "./prj";
import { lerShp } from "./shp";
import type { Aviso, FeatureCollection, FeatureGeoJson, GeometriaGeoJson, Geometria, Posicao } from "./tipos";
import { verificarWgs84 } from "./wgs84";

const ERRO_XML = "O arquivo KML não é um XML válido.";
export const ERRO_KML_DTD =
  "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";

function concluir(colecao: FeatureCollection, antes: Aviso[] = []): Geometria {
  const extraido = extrairZonas(colecao);
  return {
    zonas: extraido.zonas,
    featureCollection: colecao,
    avisos: [...antes, ...verificarWgs84(colecao), ...extraido.avisos],
  };
}

/** The geometry with every position converted. */
function reprojetar(g: GeometriaGeoJson, converter: ConversorPrj): GeometriaGeoJson {
  const percorrer = (c: unknown): unknown =>
    Array.isArray(c) && typeof c[0] === "number" ? converter(c as Posicao) : Array.isArray(c) ? c.map(percorrer) : c;
  return { ...g, coordinates: percorrer(g.coordinates) };
}

export interface ArquivosShapefile {
  shp: Uint8Array;
  dbf?: Uint8Array;
  prj?: string;
}

/** Zones of a shapefile set; a .prj reprojects the coordinates to WGS84, with a warning when the result may be off. */
export function importarZonasShapefile(arquivos: ArquivosShapefile): Geometria {
  if (!arquivos.dbf)
    throw new Error("Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp.");
  let geometrias = lerShp(arquivos.shp);
  const avisos: Aviso[] = [];
  if (arquivos.prj !== undefined) {
    const { converter, aviso } = conversorPrj(arquivos.prj);
    if (aviso) avisos.push(aviso);
    if (converter) geometrias = geometrias.map((g) => g && reprojetar(g, converter));
  }
  const registros = lerDbf(arquivos.dbf);
  const features: FeatureGeoJson[] = geometrias.map((geometry, i) => ({
    type: "Feature",
    geometry: geometry ?? null,
    properties: registros[i] ?? {},
  }));
  return concluir({ type: "FeatureCollection", features }, avisos);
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
  juntarEstilosRepetidos(doc);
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
