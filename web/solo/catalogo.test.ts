import { describe, expect, it } from "vitest";
import { FORMULAS_EXEMPLO, PRODUTOS_PADRAO, formulasExemplo, produtosPadrao } from "./catalogo";
import { TIPOS_FORMULA } from "./tiposFormula";

describe("default catalogue", () => {
  it("holds the 15 products in kg/ha with their rules", () => {
    expect(PRODUTOS_PADRAO.map((p) => p.id)).toEqual([
      "calcario", "calcario_calcitico", "gesso", "map", "superfosfato_simples", "superfosfato_triplo", "dap",
      "kcl", "sulfato_potassio", "silicato", "ulexita", "fte", "kcl_manutencao", "map_manutencao", "ureia",
    ]);
    expect(PRODUTOS_PADRAO.every((p) => p.unidade === "kg/ha")).toBe(true);
    const kcl = PRODUTOS_PADRAO.find((p) => p.id === "kcl");
    expect(kcl).toEqual({
      id: "kcl", nome: "KCl (cloreto de potássio)", unidade: "kg/ha", tipoFormula: "reposicao_k",
      params: { kAlvo: 0.15, fator: 470, teor: 0.6 },
    });
    expect(FORMULAS_EXEMPLO.map((f) => f.expressao)).toEqual([
      "se(P < 15, (15 - P) * 12, 0)",
      "se(V < 70, (70 - V) * T / 85 * 1000, 0)",
      "argila * 50",
    ]);
  });

  it.each<[string, string, string, Record<string, number>]>([
    ["calcario", "Calcário dolomítico", "calcario_saturacao", { v2: 60, prnt: 85, doseMax: 5000 }],
    ["calcario_calcitico", "Calcário calcítico", "calcario_saturacao", { v2: 60, prnt: 90, doseMax: 5000 }],
    ["gesso", "Gesso agrícola", "gesso_subsolo", { limiteM: 20, limiteCa: 0.5, fatorArgila: 50, doseFixa: 0 }],
    ["map", "MAP", "nivel_critico", { pCritico: 15, doseBase: 150 }],
    ["superfosfato_simples", "Superfosfato simples", "nivel_critico", { pCritico: 15, doseBase: 200 }],
    ["superfosfato_triplo", "Superfosfato triplo", "nivel_critico", { pCritico: 15, doseBase: 120 }],
    ["dap", "DAP", "nivel_critico", { pCritico: 15, doseBase: 110 }],
    ["kcl", "KCl (cloreto de potássio)", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.6 }],
    ["sulfato_potassio", "Sulfato de potássio", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.5 }],
    ["silicato", "Silicato de potássio", "reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.1 }],
    ["ulexita", "Ulexita (boro)", "limiar_boro", { critico: 0.2, dose: 10 }],
    ["fte", "FTE / Micronutrientes", "dose_fixa", { dose: 30 }],
    ["kcl_manutencao", "KCl (manutenção)", "manutencao", { exportacao: 20, teor: 60 }],
    ["map_manutencao", "MAP (manutenção)", "manutencao", { exportacao: 15, teor: 52 }],
    ["ureia", "Ureia (N)", "dose_fixa", { dose: 100 }],
  ])("product %s", (id, nome, tipoFormula, params) => {
    expect(PRODUTOS_PADRAO.find((p) => p.id === id)).toEqual({ id, nome, unidade: "kg/ha", tipoFormula, params });
  });

  it("names the example formulas", () => {
    expect(FORMULAS_EXEMPLO.map((f) => [f.id, f.nome])).toEqual([
      ["ex-nivel-critico-p", "Nível crítico graduado (P)"],
      ["ex-saturacao-calcario", "Calcário por saturação (V2=70, PRNT=85)"],
      ["ex-gesso-argila", "Gesso por argila (50 kg por % de argila)"],
    ]);
  });

  it.each<[string, string, Record<string, number>]>([
    ["calcario_saturacao", "Calcário (saturação por bases)", { v2: 60, prnt: 100, doseMax: 5000 }],
    ["gesso_subsolo", "Gesso (subsolo / argila)", { limiteM: 20, limiteCa: 0.5, fatorArgila: 50, doseFixa: 0 }],
    ["reposicao_k", "Reposição de potássio (K)", { kAlvo: 0.15, fator: 470, teor: 0.6 }],
    ["nivel_critico", "Nível crítico (dose base)", { pCritico: 15, doseBase: 150 }],
    ["limiar_boro", "Boro por limiar", { critico: 0.2, dose: 10 }],
    ["manutencao", "Manutenção por produtividade", { exportacao: 0, teor: 100 }],
    ["dose_fixa", "Dose fixa", { dose: 0 }],
    ["personalizada", "Fórmula personalizada", {}],
  ])("rule type %s: label, parameters in order and their defaults", (tipo, rotulo, padroes) => {
    const definicao = TIPOS_FORMULA[tipo as keyof typeof TIPOS_FORMULA];
    expect(definicao.rotulo).toBe(rotulo);
    expect(definicao.parametros.map((p) => [p.chave, p.padrao])).toEqual(Object.entries(padroes));
  });

  it("hands out copies that can be edited without touching the defaults", () => {
    const produtos = produtosPadrao();
    produtos[0].params.v2 = 99;
    produtos[0].nome = "outro";
    const formulas = formulasExemplo();
    formulas[2].expressao = "0";
    expect(PRODUTOS_PADRAO[0].params.v2).toBe(60);
    expect(PRODUTOS_PADRAO[0].nome).toBe("Calcário dolomítico");
    expect(FORMULAS_EXEMPLO[2].expressao).toBe("argila * 50");
  });

  it("refuses edits made on the defaults themselves", () => {
    expect(() => {
      (PRODUTOS_PADRAO[0].params as Record<string, number>).v2 = 1;
    }).toThrow(TypeError);
    expect(PRODUTOS_PADRAO[0].params.v2).toBe(60);
  });
});
