import type { ComposicaoServico, RasterServico } from "../api/tipos";
import { Falha } from "../app/comum/falha";

/** Pause before asking again for a composite that the service is still making. */
export const INTERVALO_COMPOSICAO_MS = 2000;
/** How long the page keeps asking for one composite; the service goes on with it meanwhile. */
export const PRAZO_COMPOSICAO_MS = 5 * 60 * 1000;
/** Shown while the service answers that the composite is still being made. */
export const MENSAGEM_COMPOSICAO_PREENCHENDO =
  "Montando o histórico de imagens de satélite deste contorno em segundo plano. Pode levar alguns minutos.";
export const MENSAGEM_COMPOSICAO_DEMOROU =
  "O histórico de imagens de satélite deste contorno ainda está sendo montado. Clique em Gerar por satélite de novo em alguns minutos.";

export interface OpcoesAguardar {
  /** False once the answer is no longer wanted (the page was left). */
  continuar?: () => boolean;
  /** Called at each answer that says the composite is still being made. */
  aoPreencher?: () => void;
  prazoMs?: number;
  esperar?: (ms: number) => Promise<void>;
  agora?: () => number;
}

/**
 * The vegetation-index composite of an outline, asked again while the service
 * answers that it is still being made; null once `continuar` says the answer
 * is no longer wanted. Past `prazoMs` from the first call it stops with a
 * `Falha` saying the history is still being made (asking again later resumes).
 */
export async function aguardarComposicao(
  pedir: () => Promise<ComposicaoServico>,
  {
    continuar = () => true,
    aoPreencher = () => undefined,
    prazoMs = PRAZO_COMPOSICAO_MS,
    esperar = (ms) => new Promise((ok) => setTimeout(ok, ms)),
    agora = () => Date.now(),
  }: OpcoesAguardar = {},
): Promise<RasterServico | null> {
  const inicio = agora();
  for (;;) {
    const r = await pedir();
    if (!continuar()) return null;
    if (!r.preenchendo) return r;
    aoPreencher();
    if (agora() - inicio + INTERVALO_COMPOSICAO_MS > prazoMs) throw new Falha(MENSAGEM_COMPOSICAO_DEMOROU);
    await esperar(INTERVALO_COMPOSICAO_MS);
    if (!continuar()) return null;
  }
}
