// Date texts and polling rules of the vegetation-index tab.

/** "2025-03-14" → "03/25". */
export function rotuloMesAno(data: string): string {
  return data.slice(5, 7) + "/" + data.slice(2, 4);
}

export const INTERVALO_SERIE_MS = 6000;
/** Silent reloads that may fail in a row (with or without the service's reason) before the polling stops. */
export const FALHAS_SEGUIDAS_MAX = 3;
export const MENSAGEM_POLLING_PAROU =
  "Não foi possível atualizar o histórico de NDVI: o serviço não respondeu às últimas tentativas.";

/** NDVI with two decimals and a point, as the tab writes it. */
export const ndviTexto = (v: number) => v.toFixed(2);
