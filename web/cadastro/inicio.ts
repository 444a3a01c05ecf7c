// What the home page shows: the organisation's counts, its latest analyses and the first steps.
import { api } from "../api/cliente";
import type { AnaliseResumo } from "../api/tipos";

export interface Contagens {
  prod: number;
  faz: number;
  tal: number;
  ana: number;
}

export interface ResumoInicio {
  contagens: Contagens;
  recentes: AnaliseResumo[];
}

export const MAXIMO_RECENTES = 6;

export async function carregarResumoInicio(): Promise<ResumoInicio> {
  const [produtores, fazendas, talhoes, analises] = await Promise.all([
    api.producers.list.query(),
    api.farms.list.query(),
    api.fields.list.query(),
    api.analyses.listAll.query(),
  ]);
  return {
    contagens: { prod: produtores.length, faz: fazendas.length, tal: talhoes.length, ana: analises.length },
    recentes: analises.slice(0, MAXIMO_RECENTES),
  };
}

/** "Olá," and the first name, or the welcome title for an empty name. */
export function saudacao(nome: string | null | undefined, ola: string, bemVindo: string): string {
  const primeiro = (nome ?? "").trim().split(/\s+/)[0];
  return primeiro ? `${ola} ${primeiro}` : bemVindo;
}

export type PassoInicio = "prod" | "faz" | "tal" | "ana";

/** Which steps are done, and the current one: the first not done (the analysis step never is). */
export function passosFeitos(c: Contagens): { feitos: Record<PassoInicio, boolean>; atual: PassoInicio } {
  const feitos = { prod: c.prod > 0, faz: c.faz > 0, tal: c.tal > 0, ana: false };
  const atual = (["prod", "faz", "tal", "ana"] as const).find((p) => !feitos[p]) ?? "ana";
  return { feitos, atual };
}
