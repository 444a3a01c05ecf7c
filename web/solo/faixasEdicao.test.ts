import { describe, expect, test } from "vitest";
import { FAIXAS_PADRAO } from "./faixas";
import { adicionarFaixa, faixasAlteradas, normalizarFaixas } from "./faixasEdicao";
import type { FaixaInterpretacao } from "./tipos";

const f = (ate: number | null, classe: string): FaixaInterpretacao => ({ ate, classe, cor: "#000000" });

describe("normalizarFaixas", () => {
  test("sorts the bounded bands, keeps ties in order, and keeps only the last open band", () => {
    const saida = normalizarFaixas({
      vPercent: [f(null, "aberta 1"), f(50, "c"), f(25, "a"), f(null, "aberta 2"), f(40, "b1"), f(40, "b2")],
    });
    expect(saida.vPercent.map((b) => b.classe)).toEqual(["a", "b1", "b2", "c", "aberta 2"]);
  });

  test("a band whose bound was emptied to 0 sorts first", () => {
    expect(normalizarFaixas({ k: [f(0.1, "baixo"), f(0, "esvaziada"), f(null, "alto")] }).k.map((b) => b.classe)).toEqual([
      "esvaziada",
      "baixo",
      "alto",
    ]);
  });

  test("parameters outside the eleven and absent lists are left out; a list without open band stays bounded", () => {
    const saida = normalizarFaixas({ al: [f(1, "x")], mo: [f(3.5, "médio"), f(2, "baixo")] });
    expect(Object.keys(saida)).toEqual(["mo"]);
    expect(saida.mo.map((b) => b.ate)).toEqual([2, 3.5]);
  });

  test("the default bands are already in stored order", () => {
    expect(normalizarFaixas(FAIXAS_PADRAO)).toEqual(FAIXAS_PADRAO);
  });
});

describe("adicionarFaixa", () => {
  test.each([
    ["before the open band", [f(5, "a"), f(null, "aberta")], ["a", "nova", "aberta"]],
    ["at the end without an open band", [f(5, "a")], ["a", "nova"]],
    ["into an empty parameter", [], ["nova"]],
  ])("%s", (_caso, lista, esperado) => {
    const nova = adicionarFaixa(lista);
    expect(nova.map((b) => b.classe)).toEqual(esperado);
    expect(nova.find((b) => b.classe === "nova")).toEqual({ ate: 0, classe: "nova", cor: "#9ca3af" });
  });
});

describe("faixasAlteradas", () => {
  const carregadas = { k: [f(0.2, "baixo"), f(0.1, "muito baixo"), f(null, "alto")], mg: [f(0.5, "baixo"), f(null, "alto")] };
  test.each([
    ["nothing edited, a stored list out of order included", normalizarFaixas(carregadas), {}],
    ["one class renamed", { ...carregadas, mg: [f(0.5, "pouco"), f(null, "alto")] }, { mg: [f(0.5, "pouco"), f(null, "alto")] }],
    ["a band removed", { ...carregadas, k: [f(0.1, "muito baixo"), f(null, "alto")] }, { k: [f(0.1, "muito baixo"), f(null, "alto")] }],
    ["a parameter that had no list", { ...carregadas, s: [f(5, "baixo")] }, { s: [f(5, "baixo")] }],
  ])("%s", (_caso, editadas, esperado) => {
    expect(faixasAlteradas(carregadas, editadas)).toEqual(esperado);
  });
});
