import { ERRO_SHAPEFILE_INCOMPLETO, avisoPontosSemPosicao } from "./avisos";
import { zonasSemPosicao } from "./extrair";
import { LIMITE_BYTES, mensagemArquivoGrande } from "./limites";
import { coordenadaUtilizavel, extrairPontos, type PontoExtraido } from "./ponto";
import { temElementoKml, textoDoXml, vinculosDoKml } from "./textoKml";
import type { Aviso, Geometria } from "./tipos";
import { conferirGeometrias } from "./validar";
import { Falha } from "../app/comum/falha";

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
  /** The file's name; inside an archive, its path there. */
  name: string;
  size?: number;
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
  /** Another file of the same archive, by an address relative to this one; absent outside archives. */
  vizinho?(endereco: string): ArquivoEscolhido | undefined;
}

function extensao(nome: string): string | undefined {
  const ponto = nome.lastIndexOf(".");
  return ponto < 0 || ponto < nome.lastIndexOf("/") ? undefined : nome.slice(ponto + 1).toLowerCase();
}

const semExtensao = (nome: string) => {
  const ponto = nome.lastIndexOf(".");
  return ponto < 0 ? nome : nome.slice(0, ponto);
};

// The importers and their libraries (KML, shapefile, projections) load with the first file read.
export const carregarImportadores = () => import("./importar");

/** What a file is read for: the zones of a field, or collection points. */
export type Finalidade = "zonas" | "pontos";

export const ERRO_INESPERADO = "Não foi possível ler o arquivo; ele pode estar danificado.";

const ERRO_FORMATO = "Formato não reconhecido. Selecione um .kml, um .geojson, ou os arquivos do shapefile (.shp + .dbf + .prj).";

async function bytesDe(a: ArquivoEscolhido): Promise<Uint8Array> {
  if (a.size !== undefined && a.size > LIMITE_BYTES) throw new Falha(mensagemArquivoGrande(a.name));
  const bytes = new Uint8Array(await a.arrayBuffer());
  if (bytes.length > LIMITE_BYTES) throw new Falha(mensagemArquivoGrande(a.name));
  return bytes;
}

const textoDe = async (a: ArquivoEscolhido) => new TextDecoder().decode(await bytesDe(a));

// A NetworkLink chain longer than this is no layer list.
const VINCULOS_MAXIMOS = 100;

const avisoVinculo = (endereco: string): Aviso => ({
  tipo: "vinculo_ignorado",
  mensagem: `O KML aponta para a camada "${endereco}", que não está dentro do arquivo; ela não foi lida (endereços externos nunca são abertos).`,
});

const AVISO_VINCULOS_DEMAIS: Aviso = {
  tipo: "vinculo_ignorado",
  mensagem: `O KML aponta para mais de ${VINCULOS_MAXIMOS} camadas; só as ${VINCULOS_MAXIMOS} primeiras foram lidas.`,
};

interface DocumentosKml {
  principal: string;
  vinculados: string[];
  avisos: Aviso[];
  /** Names of the KML and of every document inside the archive its links name, read or past the cap. */
  ligados: Set<string>;
}

/** A KML's text and those of the documents its NetworkLinks reach inside the same archive. */
async function documentosKml(kml: ArquivoEscolhido): Promise<DocumentosKml> {
  const vinculados: string[] = [];
  const avisos: Aviso[] = [];
  const vistos = new Set([kml.name]);
  const alemDoLimite = new Set<string>();
  const pendentes: ArquivoEscolhido[] = [];
  const seguir = (de: ArquivoEscolhido, texto: string) => {
    for (const endereco of vinculosDoKml(texto)) {
      const alvo = de.vizinho?.(endereco);
      if (!alvo) avisos.push(avisoVinculo(endereco));
      else if (vistos.has(alvo.name)) continue;
      // The document itself is among those seen.
      else if (vistos.size > VINCULOS_MAXIMOS) alemDoLimite.add(alvo.name);
      else {
        vistos.add(alvo.name);
        pendentes.push(alvo);
      }
    }
  };
  const principal = textoDoXml(await bytesDe(kml));
  seguir(kml, principal);
  for (let a = pendentes.shift(); a; a = pendentes.shift()) {
    const texto = textoDoXml(await bytesDe(a));
    vinculados.push(texto);
    seguir(a, texto);
  }
  if (alemDoLimite.size > 0) avisos.push(AVISO_VINCULOS_DEMAIS);
  return { principal, vinculados, avisos, ligados: new Set([...vistos, ...alemDoLimite]) };
}

/** Whether an archive's path names a doc.kml, the document of a KMZ (in any folder, any case). */
export const ehDocKml = (caminho: string) => caminho.slice(caminho.lastIndexOf("/") + 1).toLowerCase() === "doc.kml";

/** The parts of each shapefile set among the files, by name without extension. */
function conjuntosShapefile(arquivos: readonly ArquivoEscolhido[]): Map<string, Map<string, ArquivoEscolhido>> {
  const conjuntos = new Map<string, Map<string, ArquivoEscolhido>>();
  for (const a of arquivos) {
    const ext = extensao(a.name);
    if (!ext || !["shp", "shx", "dbf", "prj", "cpg"].includes(ext)) continue;
    const base = semExtensao(a.name).toLowerCase();
    const partes = conjuntos.get(base) ?? new Map<string, ArquivoEscolhido>();
    partes.set(ext, a);
    conjuntos.set(base, partes);
  }
  for (const [base, partes] of conjuntos) if (!partes.has("shp")) conjuntos.delete(base);
  return conjuntos;
}

// Shape types of the .shp header that hold polygons and points. A set of lines alone is still read
// (lines are closed into areas), but among several candidates only polygons are zones.
const TIPOS_POLIGONO = new Set([5, 15, 25]);
const TIPOS_PONTO = new Set([1, 8, 11, 18, 21, 28]);
const GEOJSON_POLIGONO = new Set(["Polygon", "MultiPolygon"]);
const GEOJSON_PONTO = new Set(["Point", "MultiPoint"]);

/** A file, a KML document with the layers it links, or a shapefile set that may hold the zones or points. */
type Candidato =
  | { tipo: "geojson"; arquivo: ArquivoEscolhido }
  | { tipo: "kml"; arquivo: ArquivoEscolhido; documentos: DocumentosKml }
  | { tipo: "shapefile"; partes: Map<string, ArquivoEscolhido> };

const nomeDoCandidato = (c: Candidato) => (c.tipo === "shapefile" ? semExtensao(c.partes.get("shp")!.name) : c.arquivo.name);
const nomesDos = (candidatos: readonly Candidato[]) => candidatos.map((c) => `"${nomeDoCandidato(c)}"`).join(", ");

/** The geometry types of a GeoJSON text, members of collections too; none when it is not JSON. */
function tiposGeoJson(texto: string): Set<string> {
  const tipos = new Set<string>();
  const visitar = (g: unknown, nivel: number) => {
    if (typeof g !== "object" || g === null || nivel > 8) return;
    const { type, geometry, geometries, features } = g as Record<string, unknown>;
    if (typeof type === "string") tipos.add(type);
    if (Array.isArray(features)) for (const f of features) visitar(f, nivel + 1);
    if (Array.isArray(geometries)) for (const m of geometries) visitar(m, nivel + 1);
    visitar(geometry, nivel + 1);
  };
  try {
    visitar(JSON.parse(texto), 0);
  } catch {
    // Not JSON: it holds no shapes.
  }
  return tipos;
}

/** Whether a candidate holds the shapes wanted: polygons for zones, points for collection points. */
async function temFormas(c: Candidato, finalidade: Finalidade): Promise<boolean> {
  if (c.tipo === "shapefile") {
    const { tipoDoShp } = await import("./shp");
    const tipo = tipoDoShp(await bytesDe(c.partes.get("shp")!));
    return tipo !== null && (finalidade === "zonas" ? TIPOS_POLIGONO : TIPOS_PONTO).has(tipo);
  }
  if (c.tipo === "kml") {
    const { principal, vinculados } = c.documentos;
    return [principal, ...vinculados].some((t) => temElementoKml(t, finalidade === "zonas" ? "Polygon" : "Point"));
  }
  const buscados = finalidade === "zonas" ? GEOJSON_POLIGONO : GEOJSON_PONTO;
  return [...tiposGeoJson(await textoDe(c.arquivo))].some((t) => buscados.has(t));
}

/**
 * The one candidate to read: the only one, else the only one with the shapes wanted; never
 * guessed among several (a stray .json beside a shapefile set holds no shapes, so the set is read).
 */
async function escolherCandidato(candidatos: readonly Candidato[], finalidade: Finalidade): Promise<Candidato> {
  if (candidatos.length === 1) return candidatos[0];
  const comFormas: Candidato[] = [];
  for (const c of candidatos) if (await temFormas(c, finalidade)) comFormas.push(c);
  if (comFormas.length === 1) return comFormas[0];
  const oQue = finalidade === "zonas" ? "polígonos" : "pontos";
  const soShapefiles = candidatos.every((c) => c.tipo === "shapefile");
  if (comFormas.length === 0)
    throw new Falha(`Nenhum dos ${soShapefiles ? "shapefiles" : "arquivos"} escolhidos (${nomesDos(candidatos)}) tem ${oQue}.`);
  throw new Falha(
    soShapefiles
      ? `Há mais de um shapefile com ${oQue} (${nomesDos(comFormas)}); envie só o conjunto que quer importar.`
      : `Há mais de um arquivo com ${oQue} (${nomesDos(comFormas)}); envie só o que quer importar.`,
  );
}

async function lerShapefile(partes: Map<string, ArquivoEscolhido>): Promise<Geometria> {
  const dbf = partes.get("dbf");
  if (!dbf) throw new Falha(ERRO_SHAPEFILE_INCOMPLETO);
  const { importarZonasShapefile } = await carregarImportadores();
  const prj = partes.get("prj");
  const cpg = partes.get("cpg");
  return importarZonasShapefile({
    shp: await bytesDe(partes.get("shp")!),
    dbf: await bytesDe(dbf),
    prj: prj ? await textoDe(prj) : undefined,
    cpg: cpg ? await textoDe(cpg) : undefined,
  });
}

/**
 * The candidates among the chosen files, in their order: each GeoJSON file, each KML document
 * (a doc.kml with the layers it links, which are no candidates of their own) and each shapefile
 * set, where its .shp is.
 */
async function candidatosDe(arquivos: readonly ArquivoEscolhido[]): Promise<Candidato[]> {
  const documentos = new Map<ArquivoEscolhido, DocumentosKml>();
  const camadas = new Set<string>();
  for (const a of arquivos)
    if (extensao(a.name) === "kml" && ehDocKml(a.name)) {
      const d = await documentosKml(a);
      documentos.set(a, d);
      for (const nome of d.ligados) if (nome !== a.name) camadas.add(nome);
    }
  const conjuntos = conjuntosShapefile(arquivos);
  const candidatos: Candidato[] = [];
  for (const a of arquivos) {
    const ext = extensao(a.name);
    const partes = conjuntos.get(semExtensao(a.name).toLowerCase());
    if (ext === "geojson" || ext === "json") candidatos.push({ tipo: "geojson", arquivo: a });
    else if (ext === "kml" && !camadas.has(a.name)) candidatos.push({ tipo: "kml", arquivo: a, documentos: documentos.get(a) ?? (await documentosKml(a)) });
    else if (ext === "shp" && partes?.get("shp") === a) candidatos.push({ tipo: "shapefile", partes });
  }
  return candidatos;
}

/** Reads the chosen files with the importer of the one candidate among them. */
async function importar(arquivos: readonly ArquivoEscolhido[], finalidade: Finalidade): Promise<Geometria> {
  const candidatos = await candidatosDe(arquivos);
  if (candidatos.length === 0) throw new Falha(ERRO_FORMATO);
  const escolhido = await escolherCandidato(candidatos, finalidade);
  if (escolhido.tipo === "shapefile") return lerShapefile(escolhido.partes);
  const importadores = await carregarImportadores();
  if (escolhido.tipo === "kml") {
    const { principal, vinculados, avisos } = escolhido.documentos;
    const r = importadores.importarZonasKmlDireto(principal, new DOMParser(), vinculados);
    return { ...r, avisos: [...r.avisos, ...avisos] };
  }
  return importadores.importarZonasGeoJson(await textoDe(escolhido.arquivo), { arquivoEscolhido: true });
}

/**
 * Picks the importer for a set of chosen files and refuses what cannot be saved as read:
 * coordinates that cannot be WGS84 and, for zones, positions that are not numbers and invalid
 * outlines (unclosed rings are closed).
 */
export async function lerArquivoGeo(arquivos: readonly ArquivoEscolhido[], finalidade: Finalidade = "zonas"): Promise<Geometria> {
  let geometria: Geometria;
  try {
    geometria = await importar(arquivos, finalidade);
  } catch (erro) {
    // The readers refuse with a Falha in pt-BR; any other error is a fault the user cannot read.
    if (erro instanceof Falha) throw erro;
    throw new Falha(ERRO_INESPERADO, { cause: erro });
  }
  const foraDeWgs84 = geometria.avisos.find((a) => a.tipo === "fora_de_wgs84");
  if (foraDeWgs84) throw new Falha(foraDeWgs84.mensagem);
  if (finalidade === "pontos") return geometria;
  return { ...geometria, avisos: [...geometria.avisos, ...conferirGeometrias(geometria.zonas, zonasSemPosicao(geometria.featureCollection))] };
}

export interface PontosColeta {
  pontos: PontoExtraido[];
  campos: string[];
  avisos: Aviso[];
}

const ESTILO = new Set(CHAVES_ESTILO_KML);
// Warnings about features as zones, which say nothing of a points file.
const SO_DE_ZONAS = new Set<Aviso["tipo"]>(["sem_feicoes", "geometria_ignorada", "coordenadas_invalidas"]);

/** Collection points of the chosen files and their attribute names; points without a usable position are left out, with a warning. */
export async function lerPontosColeta(arquivos: readonly ArquivoEscolhido[]): Promise<PontosColeta> {
  const lido = await lerArquivoGeo(arquivos, "pontos");
  const { featureCollection } = lido;
  const avisos = lido.avisos.filter((a) => !SO_DE_ZONAS.has(a.tipo));
  const todos = extrairPontos(featureCollection);
  const pontos = todos.filter((p) => coordenadaUtilizavel(p.coord));
  const semPosicao = todos.length - pontos.length;
  const nomes = new Set<string>();
  for (const p of pontos) for (const chave of Object.keys(p.propriedades ?? {})) if (!ESTILO.has(chave)) nomes.add(chave);
  return {
    pontos,
    campos: [...nomes].sort((a, b) => a.localeCompare(b, "pt-BR")),
    avisos: semPosicao > 0 ? [...avisos, avisoPontosSemPosicao(semPosicao)] : avisos,
  };
}
