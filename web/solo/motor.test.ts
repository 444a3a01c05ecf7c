import { describe, expect, it } from "vitest";
import type { Zona } from "../geo/tipos";
import { areaZonaHa } from "../geo/area";
import { PRODUTOS_PADRAO } from "./catalogo";
import {
  agruparAmostrasPorCamada,
  normalizarConfigAnalise,
  recomendarPorAmostra,
  recomendarPorZona,
  recomendarProduto,
  recomendarTodos,
  resumoAnalise,
} from "./motor";
import type { Amostra, Entrada, Laudo, Parametros, Produto, TipoFormula } from "./tipos";

const produto = (tipoFormula: TipoFormula, params: Record<string, number>, unidade = "kg/ha"): Produto => ({
  id: `p-${tipoFormula}`,
  nome: `Produto ${tipoFormula}`,
  unidade,
  tipoFormula,
  params,
});
const CALCARIO = produto("calcario_saturacao", { v2: 60, prnt: 85, doseMax: 5000 });
const GESSO = produto("gesso_subsolo", { limiteM: 20, limiteCa: 0.5, fatorArgila: 50, doseFixa: 300 });
const KCL = produto("reposicao_k", { kAlvo: 0.15, fator: 470, teor: 0.6 });
const MAP = produto("nivel_critico", { pCritico: 15, doseBase: 150 });
const BORO = produto("limiar_boro", { critico: 0.2, dose: 10 });
const MANUT = produto("manutencao", { exportacao: 20, teor: 60 });

const sup = (superficie: Parametros, resto: Omit<Entrada, "superficie"> = {}): Entrada => ({ superficie, ...resto });

describe("recomendarProduto: liming by base saturation", () => {
  it("computes the worked example with its memory", () => {
    expect(recomendarProduto(sup({ vPercent: 40, t: 8 }), CALCARIO)).toEqual({
      produtoId: "p-calcario_saturacao",
      nome: "Produto calcario_saturacao",
      unidade: "kg/ha",
      dose: 1882,
      detalhamento: "NC = (V2−V1)·T/100 = (60−40)·8/100 = 1.60 t/ha; ajuste PRNT 85% → 1.88 t/ha (1882 kg/ha).",
      avisos: [],
    });
  });

  it("converts to t/ha after computing in kg/ha", () => {
    expect(recomendarProduto(sup({ vPercent: 40, t: 8 }), { ...CALCARIO, unidade: "t/ha" }).dose).toBe(1.882);
    expect(recomendarProduto(sup({ vPercent: 40, t: 8 }), { ...CALCARIO, unidade: "g/ha" }).dose).toBe(1882000);
  });

  it("caps the dose in kg/ha before the unit conversion", () => {
    const capado = recomendarProduto(sup({ vPercent: 40, t: 8 }), {
      ...CALCARIO,
      unidade: "t/ha",
      params: { ...CALCARIO.params, doseMax: 1500 },
    });
    expect(capado.dose).toBe(1.5);
    expect(capado.detalhamento).toMatch(/\(1500 kg\/ha\)\.$/);
    expect(capado.avisos).toEqual(["Dose limitada ao teto de 1500 kg/ha."]);
  });

  it("never gives a negative need and reports missing values", () => {
    expect(recomendarProduto(sup({ vPercent: 75, t: 8 }), CALCARIO)).toMatchObject({
      dose: 0,
      detalhamento: "NC = (V2−V1)·T/100 = (60−75)·8/100 = 0.00 t/ha; ajuste PRNT 85% → 0.00 t/ha (0 kg/ha).",
    });
    expect(recomendarProduto(sup({ vPercent: 40 }), CALCARIO)).toMatchObject({
      dose: 0,
      detalhamento: "Sem V% ou CTC (T) na camada 0–20 cm — cálculo não realizado.",
      avisos: ["Faltam V% e/ou CTC (0–20 cm) para calcular calcário."],
    });
  });

  it("takes defaults only for absent parameters", () => {
    // v2 60 and prnt 100 by default: (60−40)·8/100 = 1.6 t/ha
    expect(recomendarProduto(sup({ vPercent: 40, t: 8 }), produto("calcario_saturacao", {})).dose).toBe(1600);
    expect(recomendarProduto(sup({ vPercent: 40, t: 8 }), produto("calcario_saturacao", { v2: 0, prnt: 100 })).dose).toBe(0);
  });
});

describe("recomendarProduto: gypsum", () => {
  it("lists both criteria and sizes the dose by surface or subsoil clay", () => {
    const esperado = "Indicado (m%=25 > 20; Ca=0.3 < 0.5); dose = 50·argila(40%) = 2000 kg/ha.";
    const naSuperficie = recomendarProduto({ superficie: { argilaPercent: 40 }, subsolo: { mPercent: 25, ca: 0.3 } }, GESSO);
    expect(naSuperficie).toMatchObject({ dose: 2000, detalhamento: esperado, avisos: [] });
    const noSubsolo = recomendarProduto({ superficie: {}, subsolo: { mPercent: 25, ca: 0.3, argilaPercent: 40 } }, GESSO);
    expect(noSubsolo).toMatchObject({ dose: 2000, detalhamento: esperado });
  });

  it("uses the fixed dose without clay", () => {
    expect(recomendarProduto({ subsolo: { ca: 0.2 } }, GESSO)).toMatchObject({
      dose: 300,
      detalhamento: "Indicado (Ca=0.2 < 0.5), mas sem argila; dose fixa = 300 kg/ha.",
      avisos: [
        "Gesso indicado, mas sem teor de argila no laudo. Informe a argila para dimensionar a dose (usando dose fixa por ora).",
      ],
    });
  });

  it.each<[Entrada, string, string[]]>([
    [{ superficie: { argilaPercent: 40 } }, "Sem dados de subsolo (20–40 cm) — gesso não avaliado.", ["Faltam dados de subsolo (20–40 cm) para avaliar gesso."]],
    [{ subsolo: { k: 0.1 } }, "Critério de subsolo não indica gesso.", ["Sem m% e Ca no subsolo — critério de gesso não pôde ser avaliado."]],
    [{ subsolo: { mPercent: 20, ca: 0.5 } }, "Critério de subsolo não indica gesso.", []],
  ])("gives no gypsum for %j", (entrada, detalhamento, avisos) => {
    expect(recomendarProduto(entrada, GESSO)).toMatchObject({ dose: 0, detalhamento, avisos });
  });
});

describe("recomendarProduto: potassium, phosphorus, boron, maintenance, fixed", () => {
  it("computes potassium build-up", () => {
    expect(recomendarProduto(sup({ k: 0.1 }), KCL)).toMatchObject({
      dose: 39,
      detalhamento: "ΔK = 0.15−0.1 = 0.05 cmolc/dm³ → 23 kg K2O/ha ÷ 0.6 = 39 kg KCl/ha.",
      avisos: [],
    });
    expect(recomendarProduto(sup({ k: 0.2 }), KCL)).toMatchObject({
      dose: 0,
      detalhamento: "K=0.2 ≥ alvo 0.15 cmolc/dm³ — sem necessidade.",
      avisos: [],
    });
    expect(recomendarProduto(sup({}), KCL).avisos).toEqual(["Falta K (0–20 cm) para calcular KCl."]);
  });

  it("gives phosphorus warnings in order", () => {
    expect(recomendarProduto(sup({ pMehlich: 10 }), MAP)).toMatchObject({
      dose: 150,
      detalhamento: "P=10 < crítico 15 mg/dm³ → dose base 150 kg/ha de MAP.",
      avisos: [
        "Modelo simplificado de MAP: validar nível crítico (varia por classe de argila) e a dose de plantio.",
        "Sem teor de argila: usando nível crítico único (idealmente varia por classe de argila).",
      ],
    });
    const comArgila = recomendarProduto({ superficie: { pMehlich: 15 }, subsolo: { argilaPercent: 30 } }, MAP);
    expect(comArgila).toMatchObject({ dose: 0, detalhamento: "P=15 ≥ crítico 15 mg/dm³ — sem MAP de correção." });
    expect(comArgila.avisos).toHaveLength(1);
    expect(recomendarProduto(sup({}), MAP).avisos).toEqual(["Falta P Mehlich (0–20 cm) para calcular MAP."]);
  });

  it("applies boron below the threshold, and never with a stored threshold of 0", () => {
    expect(recomendarProduto(sup({ b: 0.1 }), BORO)).toMatchObject({
      dose: 10,
      detalhamento: "B=0.1 < crítico 0.2 mg/dm³ → 10 kg/ha de ulexita.",
    });
    expect(recomendarProduto(sup({ b: 0 }), { ...BORO, params: { critico: 0, dose: 10 } })).toMatchObject({
      dose: 0,
      detalhamento: "B=0 ≥ crítico 0 mg/dm³ — sem necessidade.",
    });
  });

  it("computes maintenance from the expected yield", () => {
    expect(recomendarProduto({ produtividade: 3.5 }, MANUT)).toMatchObject({
      dose: 117,
      detalhamento: "Manutenção: 3.5 t/ha × 20 kg/t = 70 kg/ha do nutriente; ÷ teor 60% = 117 kg/ha de produto.",
      avisos: [],
    });
    expect(recomendarProduto({}, MANUT)).toMatchObject({
      dose: 0,
      avisos: ["Sem produtividade esperada — defina na análise."],
    });
    expect(recomendarProduto({ produtividade: 3 }, { ...MANUT, params: { exportacao: 20, teor: 0 } })).toMatchObject({
      dose: 0,
      avisos: ["Informe o teor (%) do nutriente no produto."],
    });
  });

  it("takes a fixed dose in the product's own unit", () => {
    expect(recomendarProduto({}, produto("dose_fixa", { dose: 2 }, "t/ha"))).toMatchObject({
      dose: 2,
      detalhamento: "Dose fixa de 2 kg/ha.",
      avisos: [],
    });
    expect(recomendarProduto({}, produto("dose_fixa", { dose: 5 }, "L/ha")).avisos).toEqual([]);
  });

  it("keeps the kg/ha value with a warning for units without a factor", () => {
    const litros = "Unidade L/ha precisa de dose fixa (ou densidade). Mostrando o valor em kg/ha.";
    expect(recomendarProduto(sup({ pMehlich: 10, argilaPercent: 20 }), { ...MAP, unidade: "L/ha" })).toMatchObject({
      dose: 150,
      avisos: [
        "Modelo simplificado de MAP: validar nível crítico (varia por classe de argila) e a dose de plantio.",
        litros,
      ],
    });
    expect(recomendarProduto(sup({ b: 0.1 }), { ...BORO, unidade: "sacos/ha" }).avisos).toEqual([litros]);
  });
});

describe("recomendarProduto: doses that cannot be computed", () => {
  it.each<[string, Entrada, Produto, string]>([
    ["PRNT 0", sup({ vPercent: 40, t: 8 }), { ...CALCARIO, params: { v2: 60, prnt: 0 } }, "Informe um PRNT maior que zero para o calcário."],
    ["PRNT 0 without need", sup({ vPercent: 70, t: 8 }), { ...CALCARIO, params: { v2: 60, prnt: 0 } }, "Informe um PRNT maior que zero para o calcário."],
    ["negative PRNT", sup({ vPercent: 40, t: 8 }), { ...CALCARIO, params: { prnt: -85 } }, "Informe um PRNT maior que zero para o calcário."],
    ["K2O content 0", sup({ k: 0.1 }), { ...KCL, params: { teor: 0 } }, "Informe o teor de K2O do produto como fração maior que zero."],
    ["negative K2O content", sup({ k: 0.1 }), { ...KCL, params: { teor: -0.6 } }, "Informe o teor de K2O do produto como fração maior que zero."],
    ["negative maintenance content", { produtividade: 3 }, { ...MANUT, params: { teor: -60 } }, "Informe o teor (%) do nutriente no produto."],
  ])("%s gives dose 0 with a warning", (_caso, entrada, p, aviso) => {
    const rec = recomendarProduto(entrada, p);
    expect(rec.dose).toBe(0);
    expect(rec.avisos).toContain(aviso);
  });

  it("replaces any non-finite result by 0 with a warning", () => {
    const nan = recomendarProduto({}, produto("dose_fixa", { dose: Number.NaN }));
    const infinito = recomendarProduto(sup({ vPercent: 40, t: 8 }), {
      ...CALCARIO,
      params: { prnt: 85, doseMax: Number.POSITIVE_INFINITY, v2: Number.MAX_VALUE },
    });
    for (const rec of [nan, infinito]) {
      expect(rec.dose).toBe(0);
      expect(rec.avisos.at(-1)).toMatch(/^Dose não pôde ser calculada/);
    }
  });

  it("gives 0 with a warning for an unknown rule type", () => {
    const rec = recomendarProduto(sup({ k: 0.1 }), { ...KCL, tipoFormula: "magica" as TipoFormula });
    expect(rec).toMatchObject({ dose: 0, avisos: ["Tipo de fórmula desconhecido (magica) — dose não calculada."] });
  });

  it("does not convert a custom formula's dose", () => {
    const rec = recomendarProduto(sup({ pMehlich: 9 }), {
      ...produto("personalizada", {}, "t/ha"),
      expressao: "se(P < 15, (15 - P) * 12, 0)",
    });
    expect(rec).toMatchObject({ dose: 72, unidade: "t/ha", avisos: [] });
  });
});

const amostra = (id: string, topoCm: number, baseCm: number, parametros: Parametros, talhao?: string): Amostra => ({
  id,
  ...(talhao !== undefined ? { talhao } : {}),
  profundidade: { topoCm, baseCm },
  parametros,
  temCoordenadas: false,
});

describe("agruparAmostrasPorCamada", () => {
  it("joins layers by id in first-occurrence order", () => {
    const grupos = agruparAmostrasPorCamada([
      amostra("A", 0, 20, { k: 1 }, "T1"),
      amostra("B", 0, 25, { k: 2 }),
      amostra("A", 20, 40, { k: 3 }, "T9"),
      amostra("A", 0, 20, { k: 4 }),
      amostra("B", 0, 10, { k: 5 }, "T2"),
    ]);
    expect(grupos).toEqual([
      { id: "A", talhao: "T1", entrada: { superficie: { k: 4 }, subsolo: { k: 3 } } },
      { id: "B", entrada: { subsolo: { k: 2 }, superficie: { k: 5 } } },
    ]);
  });
});

const LAUDO: Laudo = {
  cabecalho: {},
  amostras: [
    amostra("A1", 0, 20, { vPercent: 40, t: 8, k: 0.1, pMehlich: 10, argilaPercent: 40 }, "Talhão 1"),
    amostra("A1", 20, 40, { mPercent: 25, ca: 0.3 }),
    amostra("A2", 0, 20, { vPercent: 70, t: 6, k: 0.3, pMehlich: 20, argilaPercent: 20 }),
  ],
};

describe("recomendarPorAmostra and recomendarPorZona", () => {
  it("recommends every product per sample with the yield", () => {
    const porAmostra = recomendarPorAmostra(LAUDO, [CALCARIO, MANUT], { produtividade: 3.5 });
    expect(porAmostra.map((a) => [a.id, a.talhao, a.recomendacoes.map((r) => r.dose)])).toEqual([
      ["A1", "Talhão 1", [1882, 117]],
      ["A2", undefined, [0, 117]],
    ]);
    expect(porAmostra[1]).not.toHaveProperty("talhao");
  });

  it("uses per-zone yields, skips unknown samples and lets a later pair win", () => {
    const porZona = recomendarPorZona(
      LAUDO,
      {
        pares: [
          { zonaId: "z1", identificacao: "A2" },
          { zonaId: "z1", identificacao: "A1" },
          { zonaId: "z2", identificacao: "A2" },
          { zonaId: "z3", identificacao: "nao-existe" },
        ],
      },
      [GESSO, MANUT],
      { produtividade: 2, produtividadePorZona: { z2: 5 } },
    );
    expect(Object.keys(porZona)).toEqual(["z1", "z2"]);
    expect(porZona.z1.identificacao).toBe("A1");
    expect(porZona.z1.recomendacoes.map((r) => r.dose)).toEqual([2000, 67]);
    expect(porZona.z2.recomendacoes.map((r) => r.dose)).toEqual([0, 167]);
  });

  it("handles zone ids that are names of object members", () => {
    const porZona = recomendarPorZona(LAUDO, { pares: [{ zonaId: "__proto__", identificacao: "A1" }] }, [CALCARIO], {
      produtividadePorZona: {},
    });
    expect(Object.keys(porZona)).toEqual(["__proto__"]);
    expect(Object.getPrototypeOf(porZona)).toBe(Object.prototype);
  });

  it("recommends the whole default catalogue for a full sample", () => {
    const recs = recomendarTodos({ superficie: LAUDO.amostras[0].parametros, produtividade: 3 }, [...PRODUTOS_PADRAO]);
    expect(recs.map((r) => r.produtoId)).toEqual(PRODUTOS_PADRAO.map((p) => p.id));
    expect(recs.every((r) => Number.isFinite(r.dose))).toBe(true);
  });
});

describe("normalizarConfigAnalise", () => {
  it.each<[unknown, object]>([
    [undefined, { produtos: [], overrides: {}, formulas: [] }],
    [null, { produtos: [], overrides: {}, formulas: [] }],
    [[CALCARIO], { produtos: [CALCARIO], overrides: {}, formulas: [] }],
    [{ produtos: [KCL] }, { produtos: [KCL], overrides: {}, formulas: [] }],
    [
      { produtos: [], overrides: { z: { a: 1 } }, formulas: [], produtividade: 0, produtividadePorZona: { z: 3 } },
      { produtos: [], overrides: { z: { a: 1 } }, formulas: [], produtividade: 0, produtividadePorZona: { z: 3 } },
    ],
  ])("normalises %j", (config, esperado) => {
    expect(normalizarConfigAnalise(config)).toEqual(esperado);
  });
});

// Squares of about 0.01° near the equator; their areas come from the geometry helper.
const quadrado = (id: string, x: number, lado = 0.01): Zona => ({
  id,
  geometry: { type: "Polygon", coordinates: [[[x, 0], [x + lado, 0], [x + lado, lado], [x, lado], [x, 0]]] },
  propriedades: {},
});

describe("resumoAnalise", () => {
  const zonas = [quadrado("z1", 0), quadrado("z2", 1, 0.02), quadrado("z3", 2)];
  const [a1, a2, a3] = zonas.map((z) => areaZonaHa(z));
  const casamento = {
    pares: [
      { zonaId: "z1", identificacao: "A1" },
      { zonaId: "z2", identificacao: "A2" },
      { zonaId: "z3", identificacao: "sumiu" },
    ],
  };

  it("sums doses by area with overrides and averages the surface values", () => {
    const resumo = resumoAnalise({
      config: {
        produtos: [CALCARIO, { ...produto("personalizada", {}), id: "pf", formulaId: "f1" }],
        formulas: [{ id: "f1", nome: "F", expressao: "P * 2" }],
        overrides: { z2: { "p-calcario_saturacao": 1000 }, z1: { pf: 0 } },
      },
      geometria: { zonas },
      laudo: LAUDO,
      casamento,
    });
    const area = a1 + a2 + a3;
    expect(resumo.areaHa).toBeCloseTo(area, 9);
    expect(resumo.nZonas).toBe(3);
    expect(resumo.nAmostras).toBe(2);
    expect(resumo.insumos.map((i) => i.produtoId)).toEqual(["p-calcario_saturacao", "pf"]);
    expect(resumo.insumos[0].totalNaArea).toBeCloseTo(1882 * a1 + 1000 * a2, 6);
    expect(resumo.insumos[0].mediaHa).toBeCloseTo((1882 * a1 + 1000 * a2) / area, 6);
    expect(resumo.insumos[1].totalNaArea).toBeCloseTo(40 * a2, 6);
    expect(resumo.laudo).toEqual({ pMehlich: 15, k: 0.2, vPercent: 55, argilaPercent: 30 });
    expect(Object.keys(resumo.laudo)).toEqual(["pMehlich", "k", "vPercent", "argilaPercent"]);
  });

  it("summarises a bare product list and an analysis without report", () => {
    const lista = resumoAnalise({ config: [CALCARIO], geometria: { zonas }, laudo: LAUDO, casamento });
    expect(lista.insumos[0].totalNaArea).toBeCloseTo(1882 * a1, 6);
    expect(resumoAnalise({ config: null, geometria: null, laudo: null, casamento: null })).toEqual({
      areaHa: 0,
      nZonas: 0,
      nAmostras: 0,
      laudo: {},
      insumos: [],
    });
  });

  it("gives a mean of 0 without area and ignores non-numeric overrides", () => {
    const semArea = resumoAnalise({
      config: { produtos: [CALCARIO], overrides: { z1: { "p-calcario_saturacao": Number.NaN } } },
      geometria: { zonas: [{ ...quadrado("z1", 0), geometry: { type: "Polygon", coordinates: [] } }] },
      laudo: LAUDO,
      casamento,
    });
    expect(semArea.insumos).toEqual([
      { produtoId: "p-calcario_saturacao", nome: "Produto calcario_saturacao", unidade: "kg/ha", totalNaArea: 0, mediaHa: 0 },
    ]);
  });
});
