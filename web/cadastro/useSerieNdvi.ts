import { useCallback, useEffect, useState } from "react";
import { api } from "../api/cliente";
import type { SerieNdviServico } from "../api/tipos";
import { mensagemDeErro } from "../app/comum/erros";
import { FALHAS_SEGUIDAS_MAX, INTERVALO_SERIE_MS } from "./monitoramento";

export interface EstadoSerieNdvi {
  pontos: SerieNdviServico["pontos"] | null;
  preenchendo: boolean;
  carregando: boolean;
  erro: string | null;
  /** The polling stopped after repeated failures; `tentarNovamente` resumes it. */
  parado: boolean;
  tentarNovamente: () => void;
}

/**
 * The field's 12-month series. While the service reports it is still filling, the series is
 * asked again 6 s after each answer (never while one is pending); answers for a field that is no
 * longer shown are dropped.
 */
export function useSerieNdvi(fieldId: string): EstadoSerieNdvi {
  const [pontos, setPontos] = useState<SerieNdviServico["pontos"] | null>(null);
  const [preenchendo, setPreenchendo] = useState(false);
  const [carregando, setCarregando] = useState(true);
  const [erro, setErro] = useState<string | null>(null);
  const [parado, setParado] = useState(false);
  // Each start of the polling: the first of a field is a full load, a retry is silent.
  const [partida, setPartida] = useState({ fieldId, silenciosa: false, n: 0 });
  if (partida.fieldId !== fieldId) {
    // Another field: nothing of the previous one is shown, not even for one frame.
    setPartida({ fieldId, silenciosa: false, n: partida.n + 1 });
    setPontos(null);
    setPreenchendo(false);
    setCarregando(true);
    setErro(null);
  }

  useEffect(() => {
    if (!partida.fieldId) return;
    let vivo = true;
    let relogio: ReturnType<typeof setTimeout> | undefined;
    let falhas = 0;

    async function carregar(silencioso: boolean) {
      if (!silencioso) {
        setCarregando(true);
        setErro(null);
      }
      try {
        const serie = await api.monitoring.serie.query({ fieldId: partida.fieldId, meses: 12 });
        if (!vivo) return;
        falhas = 0;
        setPontos(serie.pontos);
        setPreenchendo(serie.preenchendo);
        if (serie.preenchendo) relogio = setTimeout(() => void carregar(true), INTERVALO_SERIE_MS);
      } catch (e) {
        if (!vivo) return;
        if (!silencioso) {
          setErro(mensagemDeErro(e, "Não foi possível abrir o monitoramento do talhão."));
          setPontos(null);
        } else if (++falhas >= FALHAS_SEGUIDAS_MAX) setParado(true);
        else relogio = setTimeout(() => void carregar(true), INTERVALO_SERIE_MS);
      } finally {
        if (vivo && !silencioso) setCarregando(false);
      }
    }

    setParado(false);
    void carregar(partida.silenciosa);
    return () => {
      vivo = false;
      clearTimeout(relogio);
    };
  }, [partida]);

  const tentarNovamente = useCallback(() => setPartida((p) => ({ ...p, silenciosa: true, n: p.n + 1 })), []);
  return { pontos, preenchendo, carregando, erro, parado, tentarNovamente };
}
