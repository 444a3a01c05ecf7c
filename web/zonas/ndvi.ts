export interface ClasseNdvi {
  faixa: string;
  rotulo: string;
  cor: string;
  ate: number;
}

export const NDVI_CLASSES: ClasseNdvi[] = [
  { ate: 0.2, faixa: "muito_baixo", rotulo: "Muito baixo", cor: "#d73027" },
  { ate: 0.4, faixa: "baixo", rotulo: "Baixo", cor: "#fdae61" },
  { ate: 0.6, faixa: "medio", rotulo: "Médio", cor: "#fee08b" },
  { ate: 0.8, faixa: "alto", rotulo: "Alto", cor: "#a6d96a" },
  { ate: Infinity, faixa: "muito_alto", rotulo: "Muito alto", cor: "#1a9850" },
];

export function ndviValido(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v) && v >= -1 && v <= 1;
}

/** Vigour class of a value (inclusive upper bounds); no class without a finite number. */
export function classeNdvi(v: unknown): ClasseNdvi | null {
  if (typeof v !== "number" || !Number.isFinite(v)) return null;
  return NDVI_CLASSES.find((c) => c.ate >= v) ?? NDVI_CLASSES[NDVI_CLASSES.length - 1];
}

export function corNdvi(v: unknown): string | null {
  return classeNdvi(v)?.cor ?? null;
}

export interface PontoSerieNdvi {
  data: string;
  ndviMedio: number;
}

export interface AlertaQuedaNdvi {
  alerta: boolean;
  ultimo: number;
  baseline: number;
  delta: number;
  deltaPct: number;
}

const arred3 = (x: number) => Math.round(x * 1000) / 1000;

function mediana(valores: number[]): number {
  const v = valores.slice().sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 === 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

/** Drop of the latest value against the median of the earlier ones; points without a number are left out. */
export function alertaQuedaNdvi(serie: PontoSerieNdvi[]): AlertaQuedaNdvi | null {
  const pontos = serie.filter((p) => typeof p.ndviMedio === "number" && Number.isFinite(p.ndviMedio));
  if (pontos.length < 4) return null;
  const ordenados = pontos.slice().sort((a, b) => (a.data < b.data ? -1 : a.data > b.data ? 1 : 0));
  const ultimo = ordenados[ordenados.length - 1].ndviMedio;
  const baseline = mediana(ordenados.slice(0, -1).map((p) => p.ndviMedio));
  const delta = ultimo - baseline;
  const relativo = baseline === 0 ? 0 : delta / baseline;
  return {
    alerta: delta <= -0.1 && relativo <= -0.15,
    ultimo: arred3(ultimo),
    baseline: arred3(baseline),
    delta: arred3(delta),
    deltaPct: arred3(relativo),
  };
}
