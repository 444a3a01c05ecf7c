import { describe, expect, test } from "vitest";
import { FORMULAS_EXEMPLO } from "./catalogo";
import { VARIAVEIS_FORMULA } from "./formula";
import { previaFormula, VALORES_LAUDO_EXEMPLO } from "./previaFormula";

describe("formula preview on the example sample", () => {
  test.each([
    ["se(P < 15, (15 - P) * 12, 0)", 72, []],
    ["argila * 50", 2100, []],
    ["2 ^ 3", 0, ['Caractere inválido na fórmula: "^"']],
    ["se(V > 60, 0, 1 +)", 0, ["Fórmula inválida"]],
    ["(1 + 2", 0, ['Esperado ")" na fórmula']],
    ["p * 2", 0, ['Sem valor para "p" no laudo']],
    ["raiz(4)", 0, ["Função desconhecida: raiz()"]],
    ["V / (V - 45)", 0, ["Divisão por zero na fórmula"]],
    ["2,5", 0, ["Fórmula inválida (sobrou conteúdo)"]],
    ["10 - V", 0, ["Resultado negativo → 0."]],
  ])("%s gives %d with %j", (expressao, dose, avisos) => {
    expect(previaFormula(expressao)).toEqual({ dose, avisos });
  });

  test("an empty expression has no preview", () => {
    expect(previaFormula("   ")).toBeNull();
  });

  test("every offered variable and every example formula evaluates without a warning", () => {
    for (const { nome } of VARIAVEIS_FORMULA) expect(previaFormula(nome)?.avisos, nome).toEqual([]);
    for (const f of FORMULAS_EXEMPLO) expect(previaFormula(f.expressao)?.avisos, f.nome).toEqual([]);
  });

  test("the example sample is named with decimal commas", () => {
    expect(VALORES_LAUDO_EXEMPLO).toBe("V 45 · T 8,2 · pH 5,1 · P 9 · K 0,12 · Ca 2,3 · Mg 0,8 · m 6 · B 0,3 · argila 42 · Prod 4");
  });
});
