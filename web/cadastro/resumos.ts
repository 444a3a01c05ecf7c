// Summaries of a field's analyses, loaded a few at a time, each within a time limit.
import { api } from "../api/cliente";
import { resumoAnalise, type DocumentosAnalise, type ResumoAnalise } from "../solo/motor";
import { Falha } from "../app/comum/falha";

export const PRAZO_RESUMO_MS = 15000;
export const CARGAS_SIMULTANEAS = 4;
export const MENSAGEM_PRAZO = "A análise demorou demais para carregar. Tente de novo em instantes.";

export async function carregarResumo(id: string): Promise<ResumoAnalise> {
  const a = await api.analyses.get.query({ id });
  return resumoAnalise({
    laudo: a.laudoJson as DocumentosAnalise["laudo"],
    geometria: a.geometriaJson as DocumentosAnalise["geometria"],
    config: a.configJson,
    casamento: a.casamentoJson as DocumentosAnalise["casamento"],
  });
}

/** The promise's outcome, or a rejection with the time-limit message after `ms`. */
export function comPrazo<T>(promessa: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolver, rejeitar) => {
    const relogio = setTimeout(() => rejeitar(new Falha(MENSAGEM_PRAZO)), ms);
    promessa.then(
      (v) => {
        clearTimeout(relogio);
        resolver(v);
      },
      (e) => {
        clearTimeout(relogio);
        rejeitar(e);
      },
    );
  });
}

export interface OpcoesCarga {
  limite?: number;
  prazoMs?: number;
}

/** Every summary that loaded in time; failures and late ones are left out. */
export async function carregarResumos(
  ids: readonly string[],
  carregar: (id: string) => Promise<ResumoAnalise> = carregarResumo,
  { limite = CARGAS_SIMULTANEAS, prazoMs = PRAZO_RESUMO_MS }: OpcoesCarga = {},
): Promise<Map<string, ResumoAnalise>> {
  const resumos = new Map<string, ResumoAnalise>();
  let proximo = 0;
  const trabalhador = async () => {
    while (proximo < ids.length) {
      const id = ids[proximo++];
      try {
        resumos.set(id, await comPrazo(carregar(id), prazoMs));
      } catch {
        // Left without a summary.
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limite, ids.length) }, trabalhador));
  return resumos;
}
