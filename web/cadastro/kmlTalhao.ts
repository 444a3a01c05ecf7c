import { api } from "../api/cliente";
import { extrairZonas } from "../geo/extrair";
import { kmlZonas } from "../geo/kml";
import { pontoRotuloZona } from "../geo/rotulo";
import { slugSimples } from "../geo/slug";
import type { ArquivoGerado, FeatureCollection, Zona } from "../geo/tipos";
import { numeroZona } from "../zonas/coletas";
import { Falha } from "../app/comum/falha";

export const SEM_ZONAS_PARA_EXPORTAR = "Este talhão não tem zonas para exportar.";

/** The two zone-set calls of the export. */
export interface AcessoZonas {
  listar(fieldId: string): Promise<readonly { id: string }[]>;
  obter(id: string): Promise<{ geojson?: unknown }>;
}

const servico: AcessoZonas = {
  listar: (fieldId) => api.zones.list.query({ fieldId }),
  obter: (id) => api.zones.get.query({ id }),
};

const ehColecao = (v: unknown): v is FeatureCollection =>
  typeof v === "object" && v !== null && Array.isArray((v as { features?: unknown }).features);

/** KML of a field's current zone set, one point per zone named by its number; refuses a field without zones. */
export async function kmlDoTalhao(talhao: { id: string; nome: string }, acesso: AcessoZonas = servico): Promise<ArquivoGerado> {
  const atual = (await acesso.listar(talhao.id))[0];
  if (!atual) throw new Falha(SEM_ZONAS_PARA_EXPORTAR);
  const { geojson } = await acesso.obter(atual.id);
  const zonas = ehColecao(geojson) ? extrairZonas(geojson).zonas : [];
  if (zonas.length === 0) throw new Falha(SEM_ZONAS_PARA_EXPORTAR);
  return kmlDasZonas(zonas, talhao.nome);
}

/** The zones as KML with one numbered point per zone; "zonas" names it while the field's name is unknown. */
export function kmlDasZonas(zonas: readonly Zona[], talhaoNome: string): ArquivoGerado {
  const nome = talhaoNome || "zonas";
  const pontos = zonas.map((z, i) => {
    const [lon, lat] = pontoRotuloZona(z.geometry);
    return { nome: String(numeroZona(z, i)), lon, lat };
  });
  const { kml } = kmlZonas([...zonas], { talhao: nome }, pontos);
  return { nomeArquivo: `${slugSimples(nome)}.kml`, bytes: new TextEncoder().encode(kml) };
}
