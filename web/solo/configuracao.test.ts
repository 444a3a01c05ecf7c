import { describe, expect, it, vi } from "vitest";
import { PRODUTOS_PADRAO } from "./catalogo";
import { FAIXAS_PADRAO, ROTULOS_PARAMETRO_SOLO, classificarValorSolo, faixasPadrao } from "./faixas";
import { PRESETS_CULTURA, aplicarPresetCultura } from "./presets";
import {
  formulaDoValor,
  novoIdFormula,
  novoIdProduto,
  opcoesFormula,
  rotuloFormula,
  unidadesDoInsumo,
  valorFormula,
} from "./seletores";
import type { FaixasPorParametro, Produto } from "./tipos";

describe("classificarValorSolo", () => {
  it.each<[string, number | undefined, object | null]>([
    ["vPercent", 25, { classe: "baixo", cor: "#f97316", min: 25, max: 40 }],
    ["vPercent", 24.9, { classe: "muito baixo", cor: "#dc2626", min: null, max: 25 }],
    ["vPercent", 85, { classe: "alto", cor: "#2563eb", min: 70, max: null }],
    ["phCaCl2", 6.5, { classe: "alcalino", cor: "#7c3aed", min: 6.5, max: null }],
    ["mPercent", 0, { classe: "sem restrição", cor: "#16a34a", min: null, max: 15 }],
    ["k", 0.2, { classe: "adequado", cor: "#16a34a", min: 0.2, max: 0.35 }],
    ["al", 1, null],
    ["vPercent", undefined, null],
    ["vPercent", Number.NaN, null],
    ["constructor", 1, null],
  ])("%s %d", (chave, valor, esperado) => {
    expect(classificarValorSolo(chave, valor)).toEqual(esperado);
  });

  it("gives the last bounded band to values above it when the open band was removed", () => {
    const faixas: FaixasPorParametro = { k: [{ ate: 0.1, classe: "baixo", cor: "#f97316" }, { ate: 0.3, classe: "bom", cor: "#16a34a" }] };
    expect(classificarValorSolo("k", 0.5, faixas)).toEqual({ classe: "bom", cor: "#16a34a", min: 0.3, max: null });
    expect(classificarValorSolo("k", 0.2, faixas)).toEqual({ classe: "bom", cor: "#16a34a", min: 0.1, max: 0.3 });
    expect(classificarValorSolo("k", 0.2, { k: [] })).toBeNull();
  });

  const [VERMELHO, LARANJA, AMARELO, VERDE, AZUL, VIOLETA] = ["#dc2626", "#f97316", "#eab308", "#16a34a", "#2563eb", "#7c3aed"];
  it.each<[string, [number | null, string, string][]]>([
    ["phCaCl2", [[4.4, "muito ácido", VERMELHO], [5, "ácido", LARANJA], [5.5, "acidez média", AMARELO], [6.5, "ideal", VERDE], [null, "alcalino", VIOLETA]]],
    ["phAgua", [[5, "muito ácido", VERMELHO], [5.6, "ácido", LARANJA], [6.1, "acidez média", AMARELO], [7.1, "ideal", VERDE], [null, "alcalino", VIOLETA]]],
    ["vPercent", [[25, "muito baixo", VERMELHO], [40, "baixo", LARANJA], [50, "médio", AMARELO], [70, "adequado", VERDE], [null, "alto", AZUL]]],
    ["mPercent", [[15, "sem restrição", VERDE], [30, "médio", AMARELO], [50, "alto", LARANJA], [null, "muito alto (tóxico)", VERMELHO]]],
    ["pMehlich", [[3, "muito baixo", VERMELHO], [6, "baixo", LARANJA], [9, "médio", AMARELO], [15, "adequado", VERDE], [null, "alto", AZUL]]],
    ["k", [[0.05, "muito baixo", VERMELHO], [0.1, "baixo", LARANJA], [0.2, "médio", AMARELO], [0.35, "adequado", VERDE], [null, "alto", AZUL]]],
    ["ca", [[0.4, "muito baixo", VERMELHO], [1.5, "baixo", LARANJA], [4, "adequado", VERDE], [null, "alto", AZUL]]],
    ["mg", [[0.15, "muito baixo", VERMELHO], [0.5, "baixo", LARANJA], [1, "adequado", VERDE], [null, "alto", AZUL]]],
    ["s", [[5, "baixo", LARANJA], [10, "médio", AMARELO], [null, "adequado", VERDE]]],
    ["b", [[0.2, "baixo", LARANJA], [0.6, "adequado", VERDE], [null, "alto", AZUL]]],
    ["mo", [[2, "baixo", LARANJA], [3.5, "médio", AMARELO], [null, "alto", VERDE]]],
  ])("default bands of %s", (chave, faixas) => {
    expect(FAIXAS_PADRAO[chave]).toEqual(faixas.map(([ate, classe, cor]) => ({ ate, classe, cor })));
  });

  it("holds the eleven default parameters in the editor's order", () => {
    expect(Object.keys(FAIXAS_PADRAO)).toEqual(ROTULOS_PARAMETRO_SOLO.map((r) => r.chave));
    expect(ROTULOS_PARAMETRO_SOLO.map((r) => r.rotulo)).toEqual([
      "pH (CaCl₂)", "pH (água)", "V%", "m% (Al)", "P (Mehlich)", "K", "Ca", "Mg", "S", "B", "M.O.",
    ]);
    expect(FAIXAS_PADRAO.mPercent.at(-1)).toEqual({ ate: null, classe: "muito alto (tóxico)", cor: "#dc2626" });
    const copia = faixasPadrao();
    copia.k[0].classe = "editada";
    expect(FAIXAS_PADRAO.k[0].classe).toBe("muito baixo");
  });
});

describe("aplicarPresetCultura", () => {
  it("retunes lime, phosphate and potassium products only", () => {
    const soja = PRESETS_CULTURA.find((p) => p.id === "soja");
    if (!soja) throw new Error("preset soja ausente");
    const produtos = aplicarPresetCultura(PRODUTOS_PADRAO, soja);
    const porTipo = (tipo: string) => produtos.filter((p) => p.tipoFormula === tipo);
    expect(porTipo("calcario_saturacao").map((p) => p.params)).toEqual([
      { v2: 50, prnt: 85, doseMax: 5000 },
      { v2: 50, prnt: 90, doseMax: 5000 },
    ]);
    expect(porTipo("nivel_critico").map((p) => p.params.pCritico)).toEqual([12, 12, 12, 12]);
    expect(porTipo("nivel_critico").map((p) => p.params.doseBase)).toEqual([150, 200, 120, 110]);
    expect(porTipo("reposicao_k").map((p) => p.params.kAlvo)).toEqual([0.2, 0.2, 0.2]);
    const outros = (lista: readonly Produto[]) =>
      lista.filter((p) => !["calcario_saturacao", "nivel_critico", "reposicao_k"].includes(p.tipoFormula));
    expect(outros(produtos)).toEqual(outros(PRODUTOS_PADRAO));
  });

  it("holds the six crops with their targets", () => {
    expect(PRESETS_CULTURA.map((p) => [p.id, p.nome, p.v2, p.pCritico, p.kAlvo])).toEqual([
      ["soja", "Soja", 50, 12, 0.2],
      ["milho", "Milho", 50, 15, 0.25],
      ["cafe", "Café", 60, 20, 0.3],
      ["cana", "Cana-de-açúcar", 60, 15, 0.25],
      ["pastagem", "Pastagem", 45, 8, 0.15],
      ["algodao", "Algodão", 60, 15, 0.25],
    ]);
  });

  it("leaves the input list and the defaults unchanged and gives editable products", () => {
    const cafe = PRESETS_CULTURA[2];
    const entrada = structuredClone(PRODUTOS_PADRAO) as Produto[];
    const antes = structuredClone(entrada);
    const produtos = aplicarPresetCultura(entrada, cafe);
    expect(entrada).toEqual(antes);
    expect(PRODUTOS_PADRAO[0].params.v2).toBe(60);
    produtos[2].params.doseFixa = 9;
    expect(entrada[2].params.doseFixa).toBe(0);
    expect(PRESETS_CULTURA.map((p) => p.nome)).toEqual(["Soja", "Milho", "Café", "Cana-de-açúcar", "Pastagem", "Algodão"]);
  });
});

describe("formula pickers", () => {
  const formulas = [{ id: "f1", nome: "P graduado", expressao: "P" }];

  it("offers the built-in types, then the formulas", () => {
    const opcoes = opcoesFormula(formulas);
    expect(opcoes).toHaveLength(8);
    expect(opcoes[0]).toEqual({ value: "calcario_saturacao", label: "Calcário (saturação por bases)" });
    expect(opcoes[6]).toEqual({ value: "dose_fixa", label: "Dose fixa" });
    expect(opcoes[7]).toEqual({ value: "f:f1", label: "Personalizada: P graduado" });
  });

  it("turns rules into option values and back", () => {
    expect(valorFormula({ tipoFormula: "personalizada", formulaId: "f1" })).toBe("f:f1");
    expect(valorFormula({ tipoFormula: "personalizada" })).toBe("personalizada");
    expect(valorFormula({ tipoFormula: "reposicao_k", formulaId: "f1" })).toBe("reposicao_k");
    expect(formulaDoValor("reposicao_k")).toEqual({ tipoFormula: "reposicao_k", params: { kAlvo: 0, fator: 0, teor: 0 } });
    expect(formulaDoValor("f:ab:c")).toEqual({ tipoFormula: "personalizada", formulaId: "ab:c", params: {} });
  });

  it.each<[Pick<Produto, "tipoFormula" | "formulaId">, string]>([
    [{ tipoFormula: "personalizada", formulaId: "f1" }, "Personalizada: P graduado"],
    [{ tipoFormula: "personalizada", formulaId: "apagada" }, "Personalizada"],
    [{ tipoFormula: "personalizada" }, "Personalizada"],
    [{ tipoFormula: "limiar_boro" }, "Boro por limiar"],
  ])("labels %j as %s", (produto, rotulo) => {
    expect(rotuloFormula(produto, formulas)).toBe(rotulo);
  });

  it.each<[string | undefined, boolean, string[]]>([
    ["kg/ha", false, ["kg/ha", "t/ha", "g/ha"]],
    ["L/ha", false, ["L/ha", "kg/ha", "t/ha", "g/ha"]],
    ["sc/ha", true, ["sc/ha", "kg/ha", "t/ha", "L/ha", "g/ha"]],
    ["  ", true, ["kg/ha", "t/ha", "L/ha", "g/ha"]],
    [undefined, true, ["kg/ha", "t/ha", "L/ha", "g/ha"]],
  ])("units for %j (litres %s)", (atual, litros, esperado) => {
    expect(unidadesDoInsumo(atual, litros)).toEqual(esperado);
  });
});

describe("new ids", () => {
  it("uses random UUIDs", () => {
    expect(novoIdProduto()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(novoIdFormula()).not.toBe(novoIdFormula());
  });

  it("falls back to prefix, time and a counter that differ within one millisecond", () => {
    vi.spyOn(globalThis.crypto, "randomUUID").mockImplementation(() => {
      throw new Error("indisponível");
    });
    vi.spyOn(performance, "now").mockReturnValue(1234.4);
    try {
      const a = novoIdProduto();
      const b = novoIdProduto();
      expect(a).toMatch(/^p-1234-\d+$/);
      expect(b).not.toBe(a);
      expect(novoIdFormula()).toMatch(/^f-1234-\d+$/);
    } finally {
      vi.restoreAllMocks();
    }
  });
});
