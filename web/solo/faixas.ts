import { congelar } from "./congelar";
import type { FaixaInterpretacao, FaixasPorParametro } from "./tipos";

const VERMELHO = "#dc2626";
const LARANJA = "#f97316";
const AMARELO = "#eab308";
const VERDE = "#16a34a";
const AZUL = "#2563eb";
const VIOLETA = "#7c3aed";

const f = (ate: number | null, classe: string, cor: string): FaixaInterpretacao => ({ ate, classe, cor });

/** Default soil-interpretation bands, ascending, the open band last. */
export const FAIXAS_PADRAO: Readonly<FaixasPorParametro> = congelar({
  phCaCl2: [f(4.4, "muito ácido", VERMELHO), f(5, "ácido", LARANJA), f(5.5, "acidez média", AMARELO), f(6.5, "ideal", VERDE), f(null, "alcalino", VIOLETA)],
  phAgua: [f(5, "muito ácido", VERMELHO), f(5.6, "ácido", LARANJA), f(6.1, "acidez média", AMARELO), f(7.1, "ideal", VERDE), f(null, "alcalino", VIOLETA)],
  vPercent: [f(25, "muito baixo", VERMELHO), f(40, "baixo", LARANJA), f(50, "médio", AMARELO), f(70, "adequado", VERDE), f(null, "alto", AZUL)],
  mPercent: [f(15, "sem restrição", VERDE), f(30, "médio", AMARELO), f(50, "alto", LARANJA), f(null, "muito alto (tóxico)", VERMELHO)],
  pMehlich: [f(3, "muito baixo", VERMELHO), f(6, "baixo", LARANJA), f(9, "médio", AMARELO), f(15, "adequado", VERDE), f(null, "alto", AZUL)],
  k: [f(0.05, "muito baixo", VERMELHO), f(0.1, "baixo", LARANJA), f(0.2, "médio", AMARELO), f(0.35, "adequado", VERDE), f(null, "alto", AZUL)],
  ca: [f(0.4, "muito baixo", VERMELHO), f(1.5, "baixo", LARANJA), f(4, "adequado", VERDE), f(null, "alto", AZUL)],
  mg: [f(0.15, "muito baixo", VERMELHO), f(0.5, "baixo", LARANJA), f(1, "adequado", VERDE), f(null, "alto", AZUL)],
  s: [f(5, "baixo", LARANJA), f(10, "médio", AMARELO), f(null, "adequado", VERDE)],
  b: [f(0.2, "baixo", LARANJA), f(0.6, "adequado", VERDE), f(null, "alto", AZUL)],
  mo: [f(2, "baixo", LARANJA), f(3.5, "médio", AMARELO), f(null, "alto", VERDE)],
});

/** A fresh, editable copy of the default bands. */
export function faixasPadrao(): FaixasPorParametro {
  return structuredClone(FAIXAS_PADRAO) as FaixasPorParametro;
}

/** Banded parameters with their labels, in the band editor's order. */
export const ROTULOS_PARAMETRO_SOLO: readonly { chave: string; rotulo: string }[] = congelar([
  { chave: "phCaCl2", rotulo: "pH (CaCl₂)" },
  { chave: "phAgua", rotulo: "pH (água)" },
  { chave: "vPercent", rotulo: "V%" },
  { chave: "mPercent", rotulo: "m% (Al)" },
  { chave: "pMehlich", rotulo: "P (Mehlich)" },
  { chave: "k", rotulo: "K" },
  { chave: "ca", rotulo: "Ca" },
  { chave: "mg", rotulo: "Mg" },
  { chave: "s", rotulo: "S" },
  { chave: "b", rotulo: "B" },
  { chave: "mo", rotulo: "M.O." },
]);

export interface ClasseSolo {
  classe: string;
  cor: string;
  min: number | null;
  max: number | null;
}

/** The band a soil value falls in; null without bands or without a finite value. */
export function classificarValorSolo(
  chave: string,
  valor: number | null | undefined,
  faixas: Readonly<FaixasPorParametro> = FAIXAS_PADRAO,
): ClasseSolo | null {
  const lista = Object.prototype.hasOwnProperty.call(faixas, chave) ? faixas[chave] : undefined;
  if (!Array.isArray(lista) || lista.length === 0) return null;
  if (typeof valor !== "number" || !Number.isFinite(valor)) return null;
  let min: number | null = null;
  for (const faixa of lista) {
    if (faixa.ate === null || faixa.ate > valor) return { classe: faixa.classe, cor: faixa.cor, min, max: faixa.ate };
    min = faixa.ate;
  }
  const ultima = lista[lista.length - 1];
  return { classe: ultima.classe, cor: ultima.cor, min, max: null };
}
