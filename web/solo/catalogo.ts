import { congelar } from "./congelar";
import type { Formula, Produto, TipoFormula } from "./tipos";

function produto(id: string, nome: string, tipoFormula: TipoFormula, params: Record<string, number>): Produto {
  return { id, nome, unidade: "kg/ha", tipoFormula, params };
}

/** The default product catalogue of a new organisation. */
export const PRODUTOS_PADRAO: readonly Produto[] = congelar([
  produto("calcario", "Calcário dolomítico", "calcario_saturacao", { v2: 60, prnt: 85, doseMax: 5000 }),
  produto("calcario_calcitico", "Calcário calcítico", "calcario_saturacao", { v2: 60, prnt: 90, doseMax: 5000 }),
  produto("gesso", "Gesso agrícola", "gesso_subsolo", { limiteM: 20, limiteCa: 0.5, fatorArgila: 50, doseFixa: 0 }),
  produto("map", "MAP", "nivel_critico", { pCritico: 15, doseBase: 150 }),
  produto("superfosfato_simples", "Superfosfato simples", "nivel_critico", { pCritico: 15, doseBase: 200 }),
  produto("superfosfato_triplo", "Superfosfato triplo", "nivel_critico", { pCritico: 15, doseBase: 120 }),
  produto("dap", "DAP", "nivel_critico", { pCritico: 15, doseBase: 110 }),
  produto("kcl", "KCl (cloreto de potássio)", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.6 }),
  produto("sulfato_potassio", "Sulfato de potássio", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.5 }),
  produto("silicato", "Silicato de potássio", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.1 }),
  produto("ulexita", "Ulexita (boro)", "limiar_boro", { critico: 0.2, dose: 10 }),
  produto("fte", "FTE / Micronutrientes", "dose_fixa", { dose: 30 }),
  produto("kcl_manutencao", "KCl (manutenção)", "manutencao", { exportacao: 20, teor: 60 }),
  produto("map_manutencao", "MAP (manutenção)", "manutencao", { exportacao: 15, teor: 52 }),
  produto("ureia", "Ureia (N)", "dose_fixa", { dose: 100 }),
]);

/** Example custom formulas seeded into a new organisation. */
export const FORMULAS_EXEMPLO: readonly Formula[] = congelar([
  { id: "ex-nivel-critico-p", nome: "Nível crítico graduado (P)", expressao: "se(P < 15, (15 - P) * 12, 0)" },
  {
    id: "ex-saturacao-calcario",
    nome: "Calcário por saturação (V2=70, PRNT=85)",
    expressao: "se(V < 70, (70 - V) * T / 85 * 1000, 0)",
  },
  { id: "ex-gesso-argila", nome: "Gesso por argila (50 kg por % de argila)", expressao: "argila * 50" },
]);

/** Fresh copies of the defaults, safe to edit and to hand to the service. */
export function produtosPadrao(): Produto[] {
  return structuredClone(PRODUTOS_PADRAO) as Produto[];
}

export function formulasExemplo(): Formula[] {
  return structuredClone(FORMULAS_EXEMPLO) as Formula[];
}
