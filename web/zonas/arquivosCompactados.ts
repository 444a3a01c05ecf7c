// Zipped shapefile sets and KMZ files opened before they reach the readers of zone and point files.
import type { ArquivoEscolhido } from "../analises/leitores";
import { lerZip, type EntradaZip } from "../geo/zip";

const EXTENSOES_LIDAS = /\.(kml|geojson|json|shp|shx|dbf|prj|cpg)$/i;
const COMPACTADO = /\.(zip|kmz)$/i;

/** What the zone and point file pickers accept: the readers' kinds plus .zip and .kmz. */
export const ACEITE_ARQUIVOS_GEO = ".kml,.kmz,.geojson,.json,.shp,.shx,.dbf,.prj,.cpg,.zip";

function entrada(nome: string, item: EntradaZip): ArquivoEscolhido {
  return {
    name: nome,
    text: async () => new TextDecoder().decode(await item.bytes()),
    arrayBuffer: async () => (await item.bytes()).buffer as ArrayBuffer,
  };
}

async function abrir(arquivo: ArquivoEscolhido): Promise<ArquivoEscolhido[]> {
  let itens: EntradaZip[];
  try {
    itens = lerZip(new Uint8Array(await arquivo.arrayBuffer()));
  } catch (erro) {
    throw new Error(`Não foi possível abrir o arquivo compactado "${arquivo.name}".`, { cause: erro });
  }
  const kmz = /\.kmz$/i.test(arquivo.name);
  const dentro: ArquivoEscolhido[] = [];
  for (const item of itens) {
    if (item.pasta || item.nome.startsWith("__MACOSX/")) continue;
    const nome = item.nome.split("/").pop() ?? item.nome;
    if (kmz ? /\.kml$/i.test(nome) : EXTENSOES_LIDAS.test(nome)) dentro.push(entrada(nome, item));
  }
  if (dentro.length === 0) throw new Error(`O arquivo compactado "${arquivo.name}" não contém KML, GeoJSON nem shapefile.`);
  // A KMZ's document is doc.kml, else its first KML.
  if (kmz) return [dentro.find((d) => d.name.toLowerCase() === "doc.kml") ?? dentro[0]];
  return dentro;
}

/** The chosen files with every .zip and .kmz replaced by the files it holds. */
export async function expandirArquivos(arquivos: readonly ArquivoEscolhido[]): Promise<ArquivoEscolhido[]> {
  const saida: ArquivoEscolhido[] = [];
  for (const a of arquivos) saida.push(...(COMPACTADO.test(a.name) ? await abrir(a) : [a]));
  return saida;
}
