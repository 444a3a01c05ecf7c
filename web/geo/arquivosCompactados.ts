// Zipped shapefile sets and KMZ files opened before they reach the readers of zone and point files.
import { ehDocKml, type ArquivoEscolhido } from "./leitores";
import { LIMITE_BYTES, mensagemArquivoGrande } from "./limites";
import { lerZip, type EntradaZip } from "./zip";
import { Falha } from "../app/comum/falha";

const EXTENSOES_LIDAS = /\.(kml|geojson|json|shp|shx|dbf|prj|cpg)$/i;
const COMPACTADO = /\.(zip|kmz)$/i;

/** What the zone and point file pickers accept: the readers' kinds plus .zip and .kmz. */
export const ACEITE_ARQUIVOS_GEO = ".kml,.kmz,.geojson,.json,.shp,.shx,.dbf,.prj,.cpg,.zip";

const pastaDe = (caminho: string) => caminho.slice(0, caminho.lastIndexOf("/") + 1);

/**
 * The archive path an address relative to `de` names; null for an address with a scheme
 * ("http:", "file:"), an absolute one, or one that climbs out of the archive.
 */
function resolver(de: string, endereco: string): string | null {
  const limpo = endereco.replace(/[?#].*$/, "").replace(/\\/g, "/");
  if (limpo === "" || /^[a-z][a-z0-9+.-]*:/i.test(limpo) || limpo.startsWith("/")) return null;
  let texto = limpo;
  try {
    texto = decodeURIComponent(limpo);
  } catch {
    // kept as written
  }
  const partes: string[] = [];
  for (const parte of (pastaDe(de) + texto).split("/")) {
    if (parte === "" || parte === ".") continue;
    if (parte === "..") {
      if (partes.length === 0) return null;
      partes.pop();
    } else partes.push(parte);
  }
  return partes.join("/");
}

/** The readers' view of the entries of one archive; each entry finds the others by relative address. */
function entradas(itens: EntradaZip[]): ArquivoEscolhido[] {
  const porCaminho = new Map<string, ArquivoEscolhido>();
  const porCaminhoMinusculo = new Map<string, ArquivoEscolhido>();
  const lista: ArquivoEscolhido[] = [];
  for (const item of itens) {
    if (item.pasta || item.nome.startsWith("__MACOSX/")) continue;
    const arquivo: ArquivoEscolhido = {
      name: item.nome,
      size: item.tamanho,
      text: async () => new TextDecoder().decode(await item.bytes()),
      arrayBuffer: async () => (await item.bytes()).buffer as ArrayBuffer,
      vizinho(endereco) {
        const caminho = resolver(item.nome, endereco);
        return caminho === null ? undefined : (porCaminho.get(caminho) ?? porCaminhoMinusculo.get(caminho.toLowerCase()));
      },
    };
    porCaminho.set(item.nome, arquivo);
    if (!porCaminhoMinusculo.has(item.nome.toLowerCase())) porCaminhoMinusculo.set(item.nome.toLowerCase(), arquivo);
    lista.push(arquivo);
  }
  return lista;
}

async function abrir(arquivo: ArquivoEscolhido): Promise<ArquivoEscolhido[]> {
  if (arquivo.size !== undefined && arquivo.size > LIMITE_BYTES) throw new Falha(mensagemArquivoGrande(arquivo.name));
  let itens: EntradaZip[];
  try {
    itens = lerZip(new Uint8Array(await arquivo.arrayBuffer()));
  } catch (erro) {
    throw new Falha(`Não foi possível abrir o arquivo compactado "${arquivo.name}".`, { cause: erro });
  }
  const kmz = /\.kmz$/i.test(arquivo.name);
  const dentro = entradas(itens).filter((d) => (kmz ? /\.kml$/i.test(d.name) : EXTENSOES_LIDAS.test(d.name)));
  if (dentro.length === 0) throw new Falha(`O arquivo compactado "${arquivo.name}" não contém KML, GeoJSON nem shapefile.`);
  // A KMZ's document is its doc.kml, else its first KML; the layers it links are found from there.
  if (kmz) return [dentro.find((d) => ehDocKml(d.name)) ?? dentro[0]];
  return dentro;
}

/** The chosen files with every .zip and .kmz replaced by the files it holds, named by their paths inside it. */
export async function expandirArquivos(arquivos: readonly ArquivoEscolhido[]): Promise<ArquivoEscolhido[]> {
  const saida: ArquivoEscolhido[] = [];
  for (const a of arquivos) saida.push(...(COMPACTADO.test(a.name) ? await abrir(a) : [a]));
  return saida;
}
