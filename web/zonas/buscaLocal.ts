import { URL_BUSCA_LUGARES } from "../app/servicosExternos";
import { Falha } from "../app/comum/falha";

export const MENSAGEM_LOCAL_NAO_ENCONTRADO = "Local não encontrado.";
export const MENSAGEM_FALHA_BUSCA = "Falha na busca de local.";

/** The place-search address for a text: Brazil only, the first result. */
export function urlBuscaLocal(texto: string): string {
  return `${URL_BUSCA_LUGARES}?format=json&limit=1&countrycodes=br&q=${encodeURIComponent(texto)}`;
}

/** Where a place is, or null for an empty text; throws the pt-BR message when not found or failed. */
export async function buscarLocal(texto: string, buscar: typeof fetch = fetch): Promise<{ lat: number; lon: number } | null> {
  const q = texto.trim();
  if (q === "") return null;
  let resultados: unknown;
  try {
    const resposta = await buscar(urlBuscaLocal(q), { headers: { "Accept-Language": "pt-BR" } });
    if (!resposta.ok) throw new Error(String(resposta.status));
    resultados = await resposta.json();
  } catch (erro) {
    throw new Falha(MENSAGEM_FALHA_BUSCA, { cause: erro });
  }
  if (!Array.isArray(resultados)) throw new Falha(MENSAGEM_FALHA_BUSCA);
  const primeiro = resultados[0] as { lat?: unknown; lon?: unknown } | undefined;
  if (!primeiro) throw new Falha(MENSAGEM_LOCAL_NAO_ENCONTRADO);
  const lat = Number(primeiro.lat);
  const lon = Number(primeiro.lon);
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) throw new Falha(MENSAGEM_FALHA_BUSCA);
  return { lat, lon };
}
