import { describe, expect, it } from "vitest";
import {
  PROFUNDIDADE_MAXIMA_FORMULA,
  VARIAVEIS_FORMULA,
  anexarExpressoesFormula,
  avaliarFormula,
  lerTokensFormula,
  recomendarPersonalizada,
  variaveisDaEntrada,
} from "./formula";
import type { Entrada, Parametros, Produto } from "./tipos";

const produto = (expressao?: string): Produto => ({
  id: "pf",
  nome: "Minha fórmula",
  unidade: "t/ha",
  tipoFormula: "personalizada",
  params: {},
  ...(expressao !== undefined ? { expressao } : {}),
});

const comSuperficie = (superficie: Parametros): Entrada => ({ superficie });

describe("lerTokensFormula", () => {
  it("reads numbers, names and operators, two-character ones first", () => {
    expect(lerTokensFormula(" 1. <= .5\t_a1 != x2\n(3)\r>=").map((t) => [t.tipo, t.texto])).toEqual([
      ["numero", "1."], ["operador", "<="], ["numero", ".5"], ["nome", "_a1"], ["operador", "!="],
      ["nome", "x2"], ["operador", "("], ["numero", "3"], ["operador", ")"], ["operador", ">="],
    ]);
  });

  it.each([
    ["1..2", "Número inválido: 1..2"],
    [". + 1", "Número inválido: ."],
    ["1.2.3", "Número inválido: 1.2.3"],
    ["a = 1", 'Caractere inválido na fórmula: "="'],
    ["!1", 'Caractere inválido na fórmula: "!"'],
    ["5 %", 'Caractere inválido na fórmula: "%"'],
    ["1; 2", 'Caractere inválido na fórmula: ";"'],
    ["argilá", 'Caractere inválido na fórmula: "á"'],
    ["1 + 😀", 'Caractere inválido na fórmula: "😀"'],
  ])("rejects %j", (texto, mensagem) => {
    expect(() => lerTokensFormula(texto)).toThrow(mensagem);
  });
});

describe("avaliarFormula", () => {
  it.each<[string, Record<string, number>, number]>([
    ["1 + 2 * 3", {}, 7],
    ["(1 + 2) * 3", {}, 9],
    ["10 - 4 - 3", {}, 3],
    ["12 / 4 / 3", {}, 1],
    ["-2 * 3", {}, -6],
    ["2 * -3 + 10", {}, 4],
    ["-2 * -3", {}, 6],
    ["+-+2", {}, -2],
    ["3 >= 3", {}, 1],
    ["3 <= 2", {}, 0],
    ["0.1 + 0.2 == 0.3", {}, 0],
    ["2 != 2", {}, 0],
    ["(1 < 2) < 3", {}, 1],
    ["min(4, x, 9)", { x: 2 }, 2],
    ["max(4, x, 9)", { x: 2 }, 9],
    ["round(-2.5)", {}, -2],
    ["round(2.5)", {}, 3],
    ["abs(-3, 7)", {}, 3],
    ["abs()", {}, 0],
    ["se(0, 1, 2)", {}, 2],
    ["se(-0.5, 1, 2)", {}, 1],
    ["se(P < 15, 30)", { P: 20 }, 0],
    ["se(1)", {}, 0],
  ])("%s = %d", (expressao, variaveis, esperado) => {
    expect(avaliarFormula(expressao, variaveis)).toBe(esperado);
  });

  it("computes the empty calls of min and max as infinities", () => {
    expect(avaliarFormula("min()", {})).toBe(Number.POSITIVE_INFINITY);
    expect(avaliarFormula("max()", {})).toBe(Number.NEGATIVE_INFINITY);
  });

  it("reads only own variables and known functions", () => {
    expect(() => avaliarFormula("constructor * 2", {})).toThrow('Sem valor para "constructor" no laudo');
    expect(() => avaliarFormula("__proto__ + 1", {})).toThrow('Sem valor para "__proto__" no laudo');
    expect(() => avaliarFormula("toString()", {})).toThrow("Função desconhecida: toString()");
    expect(() => avaliarFormula("hasOwnProperty(1)", { x: 1 })).toThrow("Função desconhecida: hasOwnProperty()");
  });

  it("skips evaluation errors in the branch not taken but still checks its syntax", () => {
    expect(avaliarFormula("se(1, 5, raiz(4) + X / 0)", {})).toBe(5);
    expect(avaliarFormula("se(0, se(1, 1/0, Y), 7)", {})).toBe(7);
    expect(() => avaliarFormula("se(1, 5, (2)", {})).toThrow('Esperado ")" na fórmula');
    expect(() => avaliarFormula("se(0, 1 2, 3)", {})).toThrow('Esperado ")" na fórmula');
  });

  it("evaluates the condition where the call itself is inactive", () => {
    expect(() => avaliarFormula("se(Z, 1, 2)", {})).toThrow('Sem valor para "Z" no laudo');
    expect(avaliarFormula("se(0, se(Z, 1, 2), 3)", {})).toBe(3);
  });

  it("reports the first error in reading order", () => {
    expect(() => avaliarFormula("A + 1/0", {})).toThrow('Sem valor para "A" no laudo');
    expect(() => avaliarFormula("1/0 + A", {})).toThrow("Divisão por zero na fórmula");
    expect(() => avaliarFormula("A + (1", {})).toThrow('Sem valor para "A" no laudo');
  });

  it("ends deep nesting with a message instead of overflowing the stack", () => {
    const profundo = "(".repeat(100000) + "1" + ")".repeat(100000);
    expect(() => avaliarFormula(profundo, {})).toThrow(/^Fórmula aninhada demais/);
    expect(() => avaliarFormula("-".repeat(100000) + "1", {})).toThrow(/^Fórmula aninhada demais/);
    const chamadas = "abs(".repeat(50000) + "1" + ")".repeat(50000);
    expect(() => avaliarFormula(chamadas, {})).toThrow(/^Fórmula aninhada demais/);
    const dentro = PROFUNDIDADE_MAXIMA_FORMULA / 2 - 1;
    expect(avaliarFormula("(".repeat(dentro) + "2" + ")".repeat(dentro), {})).toBe(2);
  });

  it("handles a long flat expression and a call with very many arguments", () => {
    expect(avaliarFormula(Array(20000).fill("1").join(" + "), {})).toBe(20000);
    const argumentos = Array.from({ length: 200000 }, (_, i) => String(i % 1000)).join(",");
    expect(avaliarFormula(`min(${argumentos}) + max(${argumentos})`, {})).toBe(999);
  });
});

describe("recomendarPersonalizada", () => {
  it.each<[string, Parametros | null, number, string[]]>([
    ["se(P < 15, (15 - P) * 12, 0)", { pMehlich: 9 }, 72, []],
    ["se(P < 15, (15 - P) * 12, 0)", { pMehlich: 20 }, 0, []],
    ["se(P < 15, (15 - P) * 12, 0)", {}, 0, ['Sem valor para "P" no laudo']],
    ["se(V < 70, (70 - V) * T / 85 * 1000, 0)", { vPercent: 50, t: 8 }, 1882.3529411764705, []],
    ["argila * 50", { argilaPercent: 40 }, 2000, []],
    ["se(V > 60, 0, 1/0)", { vPercent: 70 }, 0, []],
    ["se(V > 60, 0, 1/0)", { vPercent: 50 }, 0, ["Divisão por zero na fórmula"]],
    ["se(V > 60, 0, 1 +)", { vPercent: 70 }, 0, ["Fórmula inválida"]],
    ["se(V > 60, 0, X)", { vPercent: 70 }, 0, []],
    ["se(P < 15, 30)", { pMehlich: 9 }, 30, []],
    ["se()", null, 0, []],
    ["se(1, 2, 3, 4)", null, 0, ['Esperado ")" na fórmula']],
    ["2,5", null, 0, ["Fórmula inválida (sobrou conteúdo)"]],
    ["1 < 2 < 3", null, 0, ["Fórmula inválida (sobrou conteúdo)"]],
    ["(1 < 2) < 3", null, 1, []],
    ["(1 + 2", null, 0, ['Esperado ")" na fórmula']],
    ["1 +", null, 0, ["Fórmula incompleta"]],
    ["* 2", null, 0, ["Fórmula inválida"]],
    ["min(1,,2)", null, 0, ["Fórmula inválida"]],
    ["2 ^ 3", null, 0, ['Caractere inválido na fórmula: "^"']],
    ["1/0 + 2 ^ 3", null, 0, ['Caractere inválido na fórmula: "^"']],
    ["1..2", null, 0, ["Número inválido: 1..2"]],
    ["raiz(4)", null, 0, ["Função desconhecida: raiz()"]],
    ["Min(1, 2)", null, 0, ["Função desconhecida: Min()"]],
    ["-5", null, 0, ["Resultado negativo → 0."]],
    ["max()", null, 0, ["Resultado negativo → 0."]],
    ["min()", null, 0, []],
    ["round(2.5)", null, 3, []],
    ["abs(-3, 7)", null, 3, []],
    ["2 * -3 + 10", null, 4, []],
    ["-2 * -3", null, 6, []],
    ["2P", { pMehlich: 9 }, 0, ["Fórmula inválida (sobrou conteúdo)"]],
    ["p * 2", { pMehlich: 9 }, 0, ['Sem valor para "p" no laudo']],
  ])("%s with %j gives %d", (expressao, superficie, dose, avisos) => {
    const entrada: Entrada = superficie ? comSuperficie(superficie) : {};
    const rec = recomendarPersonalizada(entrada, produto(expressao));
    expect(rec.dose).toBe(dose);
    expect(rec.avisos).toEqual(avisos);
  });

  it("writes the memory with the unrounded dose and keeps the product's unit", () => {
    expect(recomendarPersonalizada(comSuperficie({ vPercent: 50, t: 8 }), produto("  se(V < 70, (70 - V) * T / 85 * 1000, 0) "))).toEqual({
      produtoId: "pf",
      nome: "Minha fórmula",
      unidade: "t/ha",
      dose: 1882.3529411764705,
      detalhamento: "Fórmula: se(V < 70, (70 - V) * T / 85 * 1000, 0) = 1882.3529411764705",
      avisos: [],
    });
    expect(recomendarPersonalizada({}, produto("-5")).detalhamento).toBe("Fórmula: -5 = 0");
    expect(recomendarPersonalizada({}, produto("1 +")).detalhamento).toBe("Fórmula: 1 +");
  });

  it.each([undefined, "", "   "])("gives the no-expression result for %j", (expressao) => {
    const rec = recomendarPersonalizada({}, produto(expressao));
    expect(rec).toMatchObject({
      dose: 0,
      detalhamento: "Fórmula personalizada sem expressão.",
      avisos: ["Defina a expressão da fórmula personalizada."],
    });
  });

  it("takes clay only from the surface layer", () => {
    const rec = recomendarPersonalizada({ superficie: {}, subsolo: { argilaPercent: 40 } }, produto("argila * 50"));
    expect(rec.dose).toBe(0);
    expect(rec.avisos).toEqual(['Sem valor para "argila" no laudo']);
  });
});

describe("variaveisDaEntrada", () => {
  it("binds the surface values and the yield by their case-sensitive names", () => {
    expect(
      variaveisDaEntrada({
        superficie: { vPercent: 55, t: 7.2, phCaCl2: 5.1, mPercent: 12, argilaPercent: 30, sb: 4 },
        subsolo: { pMehlich: 3 },
        produtividade: 4,
      }),
    ).toEqual({ V: 55, T: 7.2, CTC: 7.2, pH: 5.1, SB: 4, m: 12, argila: 30, Prod: 4 });
    expect(variaveisDaEntrada({ subsolo: { k: 0.1 } })).toEqual({});
  });
});

describe("VARIAVEIS_FORMULA", () => {
  it("offers the eleven help variables in order, each one bound from its source", () => {
    expect(VARIAVEIS_FORMULA.map((v) => [v.nome, v.desc])).toEqual([
      ["V", "Saturação por bases (%)"],
      ["T", "CTC a pH 7 (cmolc)"],
      ["pH", "pH CaCl₂"],
      ["P", "Fósforo (mg/dm³)"],
      ["K", "Potássio (cmolc)"],
      ["Ca", "Cálcio (cmolc)"],
      ["Mg", "Magnésio (cmolc)"],
      ["m", "Saturação por alumínio (%)"],
      ["B", "Boro (mg/dm³)"],
      ["argila", "Argila (%)"],
      ["Prod", "Produtividade esperada (t/ha)"],
    ]);
    const variaveis = variaveisDaEntrada({
      superficie: { vPercent: 1, t: 2, phCaCl2: 3, pMehlich: 4, k: 5, ca: 6, mg: 7, mPercent: 8, b: 9, argilaPercent: 10 },
      produtividade: 11,
    });
    expect(VARIAVEIS_FORMULA.map((v) => variaveis[v.nome])).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
  });

  it("binds the ten further names from their surface values", () => {
    expect(
      variaveisDaEntrada({ superficie: { t: 1, al: 2, hAl: 3, mo: 4, s: 5, cu: 6, fe: 7, mn: 8, zn: 9, sb: 10 } }),
    ).toEqual({ T: 1, CTC: 1, Al: 2, HAl: 3, MO: 4, S: 5, Cu: 6, Fe: 7, Mn: 8, Zn: 9, SB: 10 });
  });
});

describe("anexarExpressoesFormula", () => {
  it("fills missing expressions from the formulas and leaves the inputs alone", () => {
    const produtos: Produto[] = [
      { ...produto(), id: "a", formulaId: "f1" },
      { ...produto(""), id: "b", formulaId: "sumiu" },
      { ...produto("9"), id: "c", formulaId: "f1" },
      { id: "d", nome: "KCl", unidade: "kg/ha", tipoFormula: "reposicao_k", params: {}, formulaId: "f1" },
    ];
    const copia = structuredClone(produtos);
    const resultado = anexarExpressoesFormula(produtos, [{ id: "f1", nome: "F", expressao: "P * 2" }]);
    expect(resultado.map((p) => p.expressao)).toEqual(["P * 2", "", "9", undefined]);
    expect(resultado[2]).toBe(produtos[2]);
    expect(produtos).toEqual(copia);
    expect(recomendarPersonalizada({}, resultado[1]).detalhamento).toBe("Fórmula personalizada sem expressão.");
  });
});
