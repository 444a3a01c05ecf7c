import { describe, expect, it } from "vitest";
import { FORMULAS_EXEMPLO, PRODUTOS_PADRAO, formulasExemplo, produtosPadrao } from "./catalogo";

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
