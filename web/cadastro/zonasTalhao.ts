// What the field's zones tab does with files: upload of a zone file as a new zone set.
import { lerArquivoGeo, type ArquivoEscolhido } from "../geo/leitores";
import { areaGeometriaHa, areaZonaHa } from "../geo/area";
import type { Aviso, FeatureCollection, GeometriaZona, Zona } from "../geo/tipos";
import { expandirArquivos } from "../geo/arquivosCompactados";
import type { CelulaGrade } from "../zonas/grade";
import { unirPoligonosForaDaPagina } from "../zonas/uniaoForaDaPagina";
import { mensagemDeErro } from "../app/comum/erros";
import { Falha } from "../app/comum/falha";

export interface ServicoEnvio {
  criarZoneamento(r: {
    fieldId: string;
    nome: string;
    origem: "UPLOAD";
    geojson: FeatureCollection;
    nZonas: number;
    areaHa: number;
  }): Promise<unknown>;
  atualizarTalhao(r: { id: string; geojson: GeometriaZona; areaHa: number }): Promise<unknown>;
}

export interface ResultadoEnvio {
  /** Import warnings, for the screen to show. */
  avisos: Aviso[];
  /** The zone set was saved but its union failed: the message, and the outline left as it was. */
  falhaContorno: string | null;
}

export const MENSAGEM_SEM_ZONAS = "Nenhuma zona encontrada no arquivo.";

const ehArea = (z: Zona) => z.geometry?.type === "Polygon" || z.geometry?.type === "MultiPolygon";

/** The union of the zones' areas as one outline (null when none is an area), united off the page's thread. */
export function contornoDasZonas(zonas: readonly Zona[]): Promise<CelulaGrade | null> {
  return unirPoligonosForaDaPagina(zonas.filter(ehArea).map((z) => ({ type: "Feature", properties: {}, geometry: z.geometry })));
}

/**
 * Reads the chosen files and saves their zones as a new zone set of the field, then makes their
 * union the field's outline. Coordinates that cannot be WGS84 are refused before anything is written.
 */
export async function enviarZonas(
  fieldId: string,
  arquivos: readonly ArquivoEscolhido[],
  servico: ServicoEnvio,
  ano: number,
): Promise<ResultadoEnvio> {
  const geometria = await lerArquivoGeo(await expandirArquivos(arquivos));
  const foraDeWgs84 = geometria.avisos.find((a) => a.tipo === "fora_de_wgs84");
  if (foraDeWgs84) throw new Falha(foraDeWgs84.mensagem);
  if (geometria.zonas.length === 0) throw new Falha(MENSAGEM_SEM_ZONAS);
  // The outline is united while the zone set is sent; it is used only once the set is saved.
  const uniao = contornoDasZonas(geometria.zonas);
  uniao.catch(() => undefined);
  await servico.criarZoneamento({
    fieldId,
    nome: `Zonas ${ano}`,
    origem: "UPLOAD",
    geojson: geometria.featureCollection,
    nZonas: geometria.zonas.length,
    areaHa: geometria.zonas.reduce((soma, z) => soma + areaZonaHa(z), 0),
  });
  let contorno: CelulaGrade | null;
  try {
    contorno = await uniao;
  } catch (erro) {
    return { avisos: geometria.avisos, falhaContorno: mensagemDeErro(erro) };
  }
  if (contorno) {
    const g = contorno.geometry as GeometriaZona;
    // The outline is best effort: the zone set is already saved.
    await servico.atualizarTalhao({ id: fieldId, geojson: g, areaHa: areaGeometriaHa(g) }).catch(() => undefined);
  }
  return { avisos: geometria.avisos, falhaContorno: null };
}
