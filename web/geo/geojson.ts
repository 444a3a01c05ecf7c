// GeoJSON as a collection of features, and the zones of a zone set the service keeps. A saved
// set is in WGS84 as written by this program, so nothing here reprojects: the readers of files
// (loaded with the first file read) add that.
import { extrairZonas } from "./extrair";
import type { SistemaNaoReconhecido } from "./avisos";
import type { Aviso, FeatureCollection, FeatureGeoJson, Geometria, GeometriaGeoJson } from "./tipos";
import { verificarWgs84 } from "./wgs84";
import { Falha } from "../app/comum/falha";

export const ehObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** A collection, a single feature or a bare geometry, as a collection of features. */
export function colecaoDoGeoJson(dados: unknown): FeatureCollection {
  if (!ehObjeto(dados)) throw new Falha("O arquivo GeoJSON não contém um objeto GeoJSON.");
  if (dados.type === "FeatureCollection") {
    if (!Array.isArray(dados.features) || !dados.features.every(ehObjeto))
      throw new Falha("O arquivo GeoJSON tem uma lista de feições inválida.");
    return dados as unknown as FeatureCollection;
  }
  if (dados.type === "Feature") return { type: "FeatureCollection", features: [dados as unknown as FeatureGeoJson] };
  return { type: "FeatureCollection", features: [{ type: "Feature", properties: {}, geometry: dados as unknown as GeometriaGeoJson }] };
}

/** The zones of a collection in WGS84, with the warnings of the positions and of the features. */
export function concluirGeometria(colecao: FeatureCollection, antes: Aviso[] = [], naoReconhecido?: SistemaNaoReconhecido): Geometria {
  const extraido = extrairZonas(colecao);
  return {
    zonas: extraido.zonas,
    featureCollection: colecao,
    avisos: [...antes, ...verificarWgs84(colecao, naoReconhecido), ...extraido.avisos],
  };
}

/** The zones of a saved zone set's `geojson`, on a copy of it (the screens change their zones). */
export function geometriaDoConjunto(geojson: unknown): Geometria {
  return concluirGeometria(colecaoDoGeoJson(structuredClone(geojson)));
}
