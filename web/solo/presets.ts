import { congelar } from "./congelar";
import type { Produto } from "./tipos";

export interface PresetCultura {
  id: string;
  nome: string;
  v2: number;
  pCritico: number;
  kAlvo: number;
}

export const PRESETS_CULTURA: readonly PresetCultura[] = congelar([
  { id: "soja", nome: "Soja", v2: 50, pCritico: 12, kAlvo: 0.2 },
  { id: "milho", nome: "Milho", v2: 50, pCritico: 15, kAlvo: 0.25 },
  { id: "cafe", nome: "Café", v2: 60, pCritico: 20, kAlvo: 0.3 },
  { id: "cana", nome: "Cana-de-açúcar", v2: 60, pCritico: 15, kAlvo: 0.25 },
  { id: "pastagem", nome: "Pastagem", v2: 45, pCritico: 8, kAlvo: 0.15 },
  { id: "algodao", nome: "Algodão", v2: 60, pCritico: 15, kAlvo: 0.25 },
]);

/** A new product list retuned to a crop: target V%, critical P and target K. */
export function aplicarPresetCultura(produtos: readonly Produto[], preset: PresetCultura): Produto[] {
  return produtos.map((original) => {
    const produto = structuredClone(original) as Produto;
    if (produto.tipoFormula === "calcario_saturacao") produto.params = { ...produto.params, v2: preset.v2 };
    else if (produto.tipoFormula === "nivel_critico") produto.params = { ...produto.params, pCritico: preset.pCritico };
    else if (produto.tipoFormula === "reposicao_k") produto.params = { ...produto.params, kAlvo: preset.kAlvo };
    return produto;
  });
}
