// The export card's files: one dose layer per chosen property, as KMZ or zipped shapefiles.
import { leitorDoseCampo } from "../geo/kml";
import { lerNumero } from "../geo/numero";
import type { ArquivoGerado, CamadaDose, Zona } from "../geo/tipos";
import { Falha } from "../app/comum/falha";

export type FormatoExportacao = "kmz" | "shapefile";

/** One layer per property, in selection order, without a palette of its own. */
export const camadasDaSelecao = (campos: readonly string[]): CamadaDose[] =>
  campos.map((campo) => ({ rotulo: campo, leitorDose: leitorDoseCampo(campo) }));

/** Zones that lack a dose in at least one of the properties. */
export const zonasSemDose = (zonas: readonly Zona[], campos: readonly string[]): Zona[] =>
  zonas.filter((z) => campos.some((c) => lerNumero(z.propriedades?.[c]) === null));

/** Selection after a checkbox: unchecking removes the property, checking appends it at the end. */
export const alternarCampo = (selecao: readonly string[], campo: string, marcado: boolean): string[] =>
  marcado ? [...selecao.filter((c) => c !== campo), campo] : selecao.filter((c) => c !== campo);

const MENSAGEM_SEM_GERADOR = "Não foi possível carregar o gerador de arquivos. Recarregue a página.";

// The writers and their archive library load with the first export.
const carregar = <T,>(modulo: () => Promise<T>): Promise<T> =>
  modulo().catch((erro: unknown) => {
    throw new Falha(MENSAGEM_SEM_GERADOR, { cause: erro });
  });

/** The chosen properties of the zones as a KMZ or as zipped shapefile sets. */
export async function exportarDoses(formato: FormatoExportacao, zonas: Zona[], campos: readonly string[], talhao: string): Promise<ArquivoGerado> {
  const camadas = camadasDaSelecao(campos);
  const opcoes = talhao ? { talhao } : {};
  if (formato === "kmz") return (await carregar(() => import("../geo/kmz"))).exportarKmzDoses(zonas, camadas, opcoes);
  return (await carregar(() => import("../geo/exportarShapefile"))).exportarShapefilesDoses(zonas, camadas, opcoes);
}
