import { extrairPontos, type PontoExtraido } from "../geo/ponto";
import type { Geometria } from "../geo/tipos";

/** Attribute names that KML styling adds; never offered as identification columns. */
export const CHAVES_ESTILO_KML: readonly string[] = [
  "styleUrl",
  "styleHash",
  "styleMapHash",
  "stroke",
  "stroke-opacity",
  "stroke-width",
  "fill",
  "fill-opacity",
  "icon",
  "icon-opacity",
  "icon-color",
  "icon-scale",
  "icon-offset",
  "icon-offset-units",
  "marker-symbol",
  "marker-color",
  "marker-size",
  "heading",
  "visibility",
];

/** A chosen file as the readers need it (a browser `File` is one). */
export interface ArquivoEscolhido {
  name: string;
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

function extensao(nome: string): string | undefined {
  const ponto = nome.lastIndexOf(".");
  return ponto < 0 ? undefined : nome.slice(ponto + 1).toLowerCase();
}

// The importers and their libraries (KML, shapefile, projections) load with the first file read.
export const carregarImportadores = () => import("../geo/importar");

/** Picks the importer for a set of chosen files. */
export async function lerArquivoGeo(arquivos: readonly ArquivoEscolhido[]): Promise<Geometria> {
  const { importarZonasGeoJson, importarZonasKml, importarZonasShapefile } = await carregarImportadores();
  const porExtensao = new Map<string, ArquivoEscolhido>();
  for (const a of arquivos) {
    const ext = extensao(a.name);
    if (ext !== undefined) porExtensao.set(ext, a);
  }
  const kml = porExtensao.get("kml");
  if (kml) return importarZonasKml(await kml.text(), new DOMParser());
  const geojson = porExtensao.get("geojson") ?? porExtensao.get("json");
  if (geojson) return importarZonasGeoJson(await geojson.text());
  const shp = porExtensao.get("shp");
  if (shp) {
    const dbf = porExtensao.get("dbf");
    if (!dbf)
      throw new Error("Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp.");
    const prj = porExtensao.get("prj");
    return importarZonasShapefile({
      shp: new Uint8Array(await shp.arrayBuffer()),
      dbf: new Uint8Array(await dbf.arrayBuffer()),
      prj: prj ? await prj.text() : undefined,
    });
  }
  throw new Error("Formato não reconhecido. Selecione um .kml, um .geojson, ou os arquivos do shapefile (.shp + .dbf + .prj).");
}

export interface PontosColeta {
  pontos: PontoExtraido[];
  campos: string[];
}

const ESTILO = new Set(CHAVES_ESTILO_KML);

/** Collection points of the chosen files and their attribute names. */
export async function lerPontosColeta(arquivos: readonly ArquivoEscolhido[]): Promise<PontosColeta> {
  const { featureCollection } = await lerArquivoGeo(arquivos);
  const pontos = extrairPontos(featureCollection);
  const nomes = new Set<string>();
  for (const p of pontos) for (const chave of Object.keys(p.propriedades ?? {})) if (!ESTILO.has(chave)) nomes.add(chave);
  return { pontos, campos: [...nomes].sort((a, b) => a.localeCompare(b, "pt-BR")) };
}

const TRECHOS_CHAVE = ["amostra", "identif", "zona", "nome", "name", "ponto", "key"];

/** The attribute that most likely identifies the sample, or the empty text. */
export function sugerirCampoChave(nomes: readonly string[]): string {
  return nomes.find((n) => {
    const m = n.toLowerCase();
    return m === "id" || TRECHOS_CHAVE.some((t) => m.includes(t));
  }) ?? "";
}
