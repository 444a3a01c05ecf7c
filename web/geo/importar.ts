import { kml } from "@tmcw/togeojson";
import { ERRO_SHAPEFILE_INCOMPLETO, type SistemaNaoReconhecido } from "./avisos";
import { lerDbf } from "./dbf";
import { juntarEstilosRepetidos } from "./estilosRepetidos";
import { colecaoDoGeoJson, concluirGeometria, ehObjeto } from "./geojson";
import { placemarksKml } from "./kmlDireto";
import { epsgDoCrs } from "./epsg";
import { conferirFeicoes } from "./limites";
import { conversorEpsg, conversorPrj, type ConversorPrj } from "./prj";
import { contarPlacemarks, temVirgulaDecimal } from "./textoKml";
import { lerShp } from "./shp";
import type { Aviso, FeatureCollection, FeatureGeoJson, GeometriaGeoJson, Geometria, Posicao } from "./tipos";
import { Falha } from "../app/comum/falha";

const ERRO_XML = "O arquivo KML não é um XML válido.";
export const ERRO_KML_DTD =
  "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";


/** The geometry with every position converted, members of a collection too. */
function reprojetar(g: GeometriaGeoJson, converter: ConversorPrj): GeometriaGeoJson {
  // Positions sit at most four arrays deep; anything deeper is no geometry and stays as it is.
  const percorrer = (c: unknown, nivel = 0): unknown =>
    !Array.isArray(c) || nivel > 4 ? c : typeof c[0] === "number" ? converter(c as Posicao) : c.map((x) => percorrer(x, nivel + 1));
  if (g.type === "GeometryCollection" && Array.isArray(g.geometries))
    return { ...g, geometries: g.geometries.map((m) => reprojetar(m, converter)) };
  return { ...g, coordinates: percorrer(g.coordinates) };
}

export interface ArquivosShapefile {
  shp: Uint8Array;
  dbf?: Uint8Array;
  prj?: string;
  /** Text of the .cpg: the encoding of the .dbf's texts. */
  cpg?: string;
}

/** Zones of a shapefile set; a .prj reprojects the coordinates to WGS84, with a warning when the result may be off. */
export function importarZonasShapefile(arquivos: ArquivosShapefile): Geometria {
  if (!arquivos.dbf)
    throw new Falha(ERRO_SHAPEFILE_INCOMPLETO);
  const tabela = lerDbf(arquivos.dbf, arquivos.cpg);
  let geometrias = lerShp(arquivos.shp);
  const avisos: Aviso[] = [...tabela.avisos];
  let naoReconhecido: SistemaNaoReconhecido | undefined;
  if (arquivos.prj !== undefined) {
    const { converter, aviso } = conversorPrj(arquivos.prj);
    if (aviso) avisos.push(aviso);
    if (converter) geometrias = geometrias.map((g) => g && reprojetar(g, converter));
    else naoReconhecido = "prj";
  }
  // A shape whose record is marked as deleted is no feature; one without a record has no attributes.
  const features: FeatureGeoJson[] = [];
  geometrias.forEach((geometry, i) => {
    const registro = tabela.registros[i];
    if (registro !== null) features.push({ type: "Feature", geometry: geometry ?? null, properties: registro ?? {} });
  });
  return concluirGeometria({ type: "FeatureCollection", features }, avisos, naoReconhecido);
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

export const ERRO_KML_VIRGULA =
  "As coordenadas do arquivo KML usam vírgula decimal (ex.: -47,5); o KML separa longitude, latitude e altitude por vírgulas e exige ponto decimal (-47.5). Corrija o arquivo e importe de novo.";

/** The library's features of one KML document, from the tree `leitor` parses. */
function convertidasPelaArvore(texto: string, leitor: LeitorXml): FeatureGeoJson[] {
  let doc: Document;
  try {
    doc = leitor.parseFromString(texto, "text/xml");
  } catch (erro) {
    throw new Falha(ERRO_XML, { cause: erro });
  }
  if (!doc?.documentElement || doc.getElementsByTagName("parsererror").length > 0) throw new Falha(ERRO_XML);
  juntarEstilosRepetidos(doc);
  let colecao: FeatureCollection;
  try {
    colecao = kml(doc) as unknown as FeatureCollection;
  } catch (erro) {
    throw new Falha("Não foi possível ler o conteúdo do arquivo KML.", { cause: erro });
  }
  return colecao.features;
}

/** The same features, read straight from the text when it is in the direct reader's form. */
function convertidasDoTexto(texto: string, leitor: LeitorXml): FeatureGeoJson[] {
  try {
    const lidas = placemarksKml(texto);
    if (lidas) return lidas;
  } catch {
    // The tree and the library decide.
  }
  return convertidasPelaArvore(texto, leitor);
}

type Conversao = (texto: string) => FeatureGeoJson[];

/** Features of one KML document; a document type declaration is refused before parsing. */
function feicoesKml(texto: string, converter: Conversao): FeatureGeoJson[] {
  if (temDeclaracaoDtd(texto)) throw new Falha(ERRO_KML_DTD);
  // NetworkLinks come as features of their own; the layers they point to are read by the caller.
  const feicoes = converter(texto).filter((f) => f.properties?.["@geometry-type"] !== "networklink");
  for (const feicao of feicoes) feicao.geometry = juntarPoligonos(feicao.geometry);
  return feicoes;
}

function zonasKml(textos: readonly string[], converter: Conversao): Geometria {
  conferirFeicoes(textos.reduce((n, t) => n + contarPlacemarks(t), 0));
  if (textos.some(temVirgulaDecimal)) throw new Falha(ERRO_KML_VIRGULA);
  return concluirGeometria({ type: "FeatureCollection", features: textos.flatMap((t) => feicoesKml(t, converter)) });
}

/**
 * Zones of a KML document and, after its own, of the documents its NetworkLinks brought
 * (`vinculados`, already read), each parsed by `leitor`. Past the feature cap the texts are
 * refused before parsing.
 */
export function importarZonasKml(texto: string, leitor: LeitorXml, vinculados: readonly string[] = []): Geometria {
  return zonasKml([texto, ...vinculados], (t) => convertidasPelaArvore(t, leitor));
}

/**
 * The zones `importarZonasKml` gives, the documents in the common form read straight from their
 * text (many times faster for large files), the others parsed by `leitor`.
 */
export function importarZonasKmlDireto(texto: string, leitor: LeitorXml, vinculados: readonly string[] = []): Geometria {
  return zonasKml([texto, ...vinculados], (t) => convertidasDoTexto(t, leitor));
}

export interface OpcoesGeoJson {
  /** A file the user chose, not a stored zone set: past the feature cap it is refused before any position is converted or read. */
  arquivoEscolhido?: boolean;
}

/** Zones of a GeoJSON text: a collection, a single feature or a bare geometry. */
export function importarZonasGeoJson(texto: string, opcoes: OpcoesGeoJson = {}): Geometria {
  let dados: unknown;
  try {
    dados = JSON.parse(texto);
  } catch (erro) {
    throw new Falha("O arquivo GeoJSON não é um JSON válido.", { cause: erro });
  }
  const colecao = colecaoDoGeoJson(dados);
  if (opcoes.arquivoEscolhido) conferirFeicoes(colecao.features.length);
  const { avisos, naoReconhecido } = reprojetarPeloCrs(colecao, ehObjeto(dados) ? dados.crs : undefined);
  return concluirGeometria(colecao, avisos, naoReconhecido ? "crs" : undefined);
}

const AVISO_CRS_DESCONHECIDO: Aviso = {
  tipo: "prj_aproximado",
  mensagem:
    "O sistema de coordenadas (crs) do arquivo GeoJSON não foi reconhecido; as coordenadas ficaram como estão e as posições podem estar erradas.",
};

/**
 * Converts a collection in place from the system its legacy `crs` member names; the warnings of
 * that, and whether the `crs` given was not recognised.
 */
function reprojetarPeloCrs(colecao: FeatureCollection, crs: unknown): { avisos: Aviso[]; naoReconhecido: boolean } {
  if (crs === undefined || crs === null) return { avisos: [], naoReconhecido: false };
  const codigo = epsgDoCrs(crs);
  const conversor = codigo === null ? null : conversorEpsg(codigo);
  if (!conversor?.converter) return { avisos: [AVISO_CRS_DESCONHECIDO], naoReconhecido: true };
  if (codigo !== 4326)
    for (const f of colecao.features) if (f.geometry) f.geometry = reprojetar(f.geometry, conversor.converter);
  // The positions are WGS84 now: a collection saved as read must not be converted again.
  delete (colecao as { crs?: unknown }).crs;
  return { avisos: conversor.aviso ? [conversor.aviso] : [], naoReconhecido: false };
}
