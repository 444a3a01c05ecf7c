import { formatarNumero } from "./formatos";

export interface PontoGrafico {
  label: string;
  value: number;
}

export const LARGURA_GRAFICO = 640;
export const ALTURA_GRAFICO = 240;
const ESQUERDA = 44;
const DIREITA = 624;
const TOPO = 24;
const BASE = 210;

export interface GeometriaGrafico {
  textoTopo: string;
  textoBase: string;
  pontos: { x: number; y: number; texto: string }[];
  raio: number;
  comValores: boolean;
  rotulos: { x: number; texto: string }[];
}

/** Positions of the line chart in its 640 × 240 drawing. */
export function geometriaGrafico(pontos: readonly PontoGrafico[], casas: number): GeometriaGrafico {
  const n = pontos.length;
  const valores = pontos.map((p) => p.value);
  const lo = Math.min(...valores);
  const hi = Math.max(...valores);
  const span = hi - lo || Math.abs(hi) || 1;
  const fundo = lo - 0.12 * span;
  const teto = hi + 0.12 * span;
  const x = (i: number) => (n === 1 ? ESQUERDA + (DIREITA - ESQUERDA) / 2 : ESQUERDA + (i / (n - 1)) * (DIREITA - ESQUERDA));
  const y = (v: number) => TOPO + (1 - (v - fundo) / (teto - fundo)) * (BASE - TOPO);

  const s = Math.min(n, 6);
  const rotulos: GeometriaGrafico["rotulos"] = [];
  let ultimo: string | undefined;
  for (let c = 0; c < s; c++) {
    const i = s === 1 ? 0 : Math.round((c * (n - 1)) / (s - 1));
    const texto = pontos[i].label;
    if (texto === ultimo) continue;
    rotulos.push({ x: x(i), texto });
    ultimo = texto;
  }

  return {
    textoTopo: formatarNumero(teto, casas),
    textoBase: formatarNumero(fundo, casas),
    pontos: pontos.map((p, i) => ({ x: x(i), y: y(p.value), texto: formatarNumero(p.value, casas) })),
    raio: n > 20 ? 2.5 : 4,
    comValores: n <= 14,
    rotulos,
  };
}

export const EIXOS = { esquerda: ESQUERDA, direita: DIREITA, topo: TOPO, base: BASE };
