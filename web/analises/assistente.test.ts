import { describe, expect, it } from "vitest";
import type { Geometria } from "../geo/tipos";
import type { Laudo, Produto } from "../solo/tipos";
import {
  casamentoVigente,
  chaveDoAssistente,
  entradaSalvar,
  nomePadrao,
  podeContinuar,
  podeSalvarRascunho,
  produtosRecomendados,
  safraPadrao,
  temTrabalho,
  type EstadoAssistente,
} from "./assistente";

const geometria: Geometria = {
  zonas: [{ id: "z1", geometry: { type: "Polygon", coordinates: [] }, propriedades: {} }],
  featureCollection: { type: "FeatureCollection", features: [] },
  avisos: [],
};
const laudo: Laudo = {
  cabecalho: {},
  amostras: [{ id: "A", profundidade: { topoCm: 0, baseCm: 20 }, parametros: { vPercent: 40, t: 8, pMehlich: 30 }, temCoordenadas: false }],
};
const calcario: Produto = { id: "cal", nome: "Calcário", unidade: "kg/ha", tipoFormula: "calcario_saturacao", params: { v2: 60, prnt: 100, doseMax: 5000 } };
const map: Produto = { id: "map", nome: "MAP", unidade: "kg/ha", tipoFormula: "nivel_critico", params: { pCritico: 15, doseBase: 150 } };
const personalizado: Produto = { id: "pers", nome: "Pers", unidade: "kg/ha", tipoFormula: "personalizada", params: {}, formulaId: "f1" };

const estado = (parcial: Partial<EstadoAssistente> = {}): EstadoAssistente => ({
  ctx: { producerId: "p", farmId: "f", fieldId: "t", nome: "Análise", safra: "2026/27", produtividade: null },
  laudo: null,
  geometria,
  geometriaDoTalhao: "t",
  carregandoZonas: false,
  casamento: null,
  produtos: [calcario, map],
  formulas: [],
  selecionados: new Set(),
  ...parcial,
});

describe("defaults", () => {
  it.each([
    [new Date(2026, 0, 5), "Análise 05/01/2026", "2026/27"],
    [new Date(2099, 11, 31), "Análise 31/12/2099", "2099/00"],
  ])("on %s", (hoje, nome, safra) => {
    expect(nomePadrao(hoje)).toBe(nome);
    expect(safraPadrao(hoje)).toBe(safra);
  });
});

describe("step gates", () => {
  it.each<[string, Partial<EstadoAssistente>, boolean]>([
    ["context complete with the field's zones", {}, true],
    ["no producer", { ctx: { ...estado().ctx, producerId: "" } }, false],
    ["a blank name", { ctx: { ...estado().ctx, nome: "  " } }, false],
    ["zones still loading", { carregandoZonas: true }, false],
    ["zones of the previously chosen field", { geometriaDoTalhao: "outro" }, false],
    ["a field without a zone set", { geometria: null }, false],
  ])("step 0: %s", (_caso, parcial, esperado) => {
    expect(podeContinuar(0, estado(parcial))).toBe(esperado);
  });

  it("steps 1 to 3 need a report, a pair and a product", () => {
    expect([podeContinuar(1, estado()), podeContinuar(1, estado({ laudo }))]).toEqual([false, true]);
    const semPar = { pares: [], zonasSemPar: ["z1"], amostrasSemPar: ["A"], ambiguos: [] };
    expect(podeContinuar(2, estado({ casamento: semPar }))).toBe(false);
    expect(podeContinuar(2, estado({ casamento: { ...semPar, pares: [{ zonaId: "z1", identificacao: "A" }] } }))).toBe(true);
    expect([podeContinuar(3, estado()), podeContinuar(3, estado({ selecionados: new Set(["map"]) }))]).toEqual([false, true]);
  });

  it("a draft needs a farm, a field and a name, not the producer", () => {
    expect(podeSalvarRascunho({ ...estado().ctx, producerId: "" })).toBe(true);
    expect(podeSalvarRascunho({ ...estado().ctx, fieldId: "" })).toBe(false);
  });

  it("work to lose: a report, zones, a producer or a pair", () => {
    const vazio = estado({ ctx: { ...estado().ctx, producerId: "" }, geometria: null });
    expect(temTrabalho(vazio)).toBe(false);
    expect(temTrabalho({ ...vazio, ctx: { ...vazio.ctx, producerId: "p" } })).toBe(true);
    expect(temTrabalho({ ...vazio, laudo })).toBe(true);
  });
});

describe("the pairing held by the wizard", () => {
  const casamento = { pares: [{ zonaId: "z1", identificacao: "A" }], zonasSemPar: [], amostrasSemPar: [], ambiguos: [] };
  const feito = { casamento, chave: chaveDoAssistente(estado({ laudo })) };
  const outroLaudo: Laudo = { ...laudo, amostras: [{ ...laudo.amostras[0], id: "B" }] };
  const outraZona = { ...geometria, zonas: [{ ...geometria.zonas[0], id: "z2" }] };

  it.each<[string, Partial<EstadoAssistente>, boolean]>([
    ["the same field, zones and report", { laudo }, true],
    ["the same report read again", { laudo: structuredClone(laudo) }, true],
    ["another report", { laudo: outroLaudo }, false],
    ["the report removed", { laudo: null }, false],
    ["zones with other ids", { laudo, geometria: outraZona }, false],
    ["zones with another attribute", { laudo, geometria: { ...geometria, zonas: [{ ...geometria.zonas[0], propriedades: { cod: "A" } }] } }, false],
    ["another field with zones of the same ids", { laudo, ctx: { ...estado().ctx, fieldId: "t2" }, geometriaDoTalhao: "t2" }, false],
    ["the zones of the new field still loading", { laudo, carregandoZonas: true }, false],
  ])("%s: held %s", (_caso, parcial, vale) => {
    expect(casamentoVigente(feito, chaveDoAssistente(estado(parcial)))).toBe(vale ? casamento : null);
    expect(podeContinuar(2, estado({ ...parcial, casamento: casamentoVigente(feito, chaveDoAssistente(estado(parcial))) }))).toBe(vale);
  });

  it("a draft saved while the zones of the former field are still held sends no geometry", () => {
    const e = estado({ ctx: { ...estado().ctx, fieldId: "t2" }, geometriaDoTalhao: "t" });
    expect(entradaSalvar(e, "RASCUNHO").geometria).toBeNull();
    expect(entradaSalvar(estado(), "RASCUNHO").geometria).toBe(geometria);
  });
});

describe("recommended products", () => {
  it("are the products with a dose above zero for some sample, custom formulas included", () => {
    const formulas = [{ id: "f1", nome: "F", expressao: "V * 2" }];
    // V% 40 asks for lime; P 30 is above the critical level, so no MAP.
    expect([...produtosRecomendados(laudo, [calcario, map, personalizado], formulas)]).toEqual(["cal", "pers"]);
  });

  it("are every product without a report", () => {
    expect([...produtosRecomendados(null, [calcario, map], [])]).toEqual(["cal", "map"]);
  });
});

describe("save input", () => {
  it("sends a draft from step 0 with null documents, no blank season and the selection in catalogue order", () => {
    const e = estado({
      ctx: { ...estado().ctx, nome: "  Soja  ", safra: "   ", produtividade: 3.6 },
      geometria: null,
      selecionados: new Set(["map", "cal"]),
      formulas: [{ id: "f9", nome: "não usada", expressao: "1" }],
    });
    expect(entradaSalvar(e, "RASCUNHO")).toEqual({
      farmId: "f",
      fieldId: "t",
      nome: "Soja",
      status: "RASCUNHO",
      laudo: null,
      geometria: null,
      config: { produtos: [calcario, map], formulas: [{ id: "f9", nome: "não usada", expressao: "1" }], produtividade: 3.6 },
      casamento: null,
    });
  });

  it("saves over the draft being continued and stores products without attached expressions", () => {
    const e = estado({ produtos: [personalizado], formulas: [{ id: "f1", nome: "F", expressao: "V" }], selecionados: new Set(["pers"]) });
    const entrada = entradaSalvar(e, "CONCLUIDA", "analise-7");
    expect(entrada).toMatchObject({ id: "analise-7", status: "CONCLUIDA", safra: "2026/27" });
    expect(entrada.config.produtos[0]).not.toHaveProperty("expressao");
    expect(entrada.config).not.toHaveProperty("produtividade");
  });
});
