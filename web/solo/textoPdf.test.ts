import { describe, expect, it } from "vitest";
import { agruparLinhas, celulasOrdenadas, normalizarTexto, valorAposRotulo, type LinhaTexto } from "./textoPdf";

describe("agruparLinhas", () => {
  it("joins items up to 2 units from the row's first item, top row first", () => {
    expect(
      agruparLinhas([
        { x: 50, y: 98, str: "b" },
        { x: 10, y: 100, str: "a" },
        { x: 5, y: 96, str: "c" },
        { x: 20, y: 300, str: "topo" },
        { x: 0, y: 10, str: "d" },
        { x: 1, y: 13, str: "e" },
      ]),
    ).toEqual([
      { y: 300, celulas: [{ x: 20, str: "topo" }] },
      { y: 100, celulas: [{ x: 10, str: "a" }, { x: 50, str: "b" }] },
      { y: 96, celulas: [{ x: 5, str: "c" }] },
      { y: 13, celulas: [{ x: 1, str: "e" }] },
      { y: 10, celulas: [{ x: 0, str: "d" }] },
    ]);
  });

  it("keeps the walk order inside a row, not the x order", () => {
    const [linha] = agruparLinhas([
      { x: 10, y: 99, str: "baixo" },
      { x: 90, y: 100, str: "alto" },
    ]);
    expect(linha.celulas.map((c) => c.str)).toEqual(["alto", "baixo"]);
  });
});

describe("text helpers", () => {
  it.each([
    ["  Determinação ", "determinacao"],
    ["Município:", "municipio:"],
    ["pH\t CaCl2", "ph cacl2"],
    ["pH CaCl₂", "ph cacl₂"],
    ["M.O.", "m.o."],
  ])("normalizarTexto(%j) = %j", (texto, esperado) => {
    expect(normalizarTexto(texto)).toBe(esperado);
  });

  it("sorts the non-blank cells by x, stable on equal x", () => {
    expect(
      celulasOrdenadas([
        { x: 30, str: "c" },
        { x: 10, str: " " },
        { x: 20, str: "b1" },
        { x: 20, str: "b2" },
        { x: 5, str: "a" },
      ]).map((c) => c.str),
    ).toEqual(["a", "b1", "b2", "c"]);
  });

  it("finds the value after a label in a cell of its own", () => {
    const linhas: LinhaTexto[] = [
      { y: 100, celulas: [{ x: 200, str: "Proprietário:" }, { x: 10, str: "Proprietário: Fulano" }] },
      { y: 90, celulas: [{ x: 10, str: "PROPRIETARIO:" }, { x: 90, str: "   " }, { x: 120, str: "" }] },
      { y: 80, celulas: [{ x: 10, str: "proprietário:" }, { x: 90, str: "  Maria  Souza " }] },
    ];
    expect(valorAposRotulo(linhas, "Proprietário:")).toBe("Maria  Souza");
    expect(valorAposRotulo(linhas, "Município:")).toBeUndefined();
  });
});
