import { describe, expect, test } from "vitest";
import { geometriaGrafico } from "./graficoLinha";

const serie = (valores: number[], rotulos?: string[]) => valores.map((value, i) => ({ label: rotulos?.[i] ?? `r${i}`, value }));

describe("line chart geometry", () => {
  test("a single point sits in the middle; the axis bounds frame it", () => {
    const g = geometriaGrafico(serie([5]), 2);
    expect(g.pontos[0].x).toBe(334);
    expect([g.textoBase, g.textoTopo]).toEqual(["4,4", "5,6"]);
    expect(g.pontos[0].y).toBeCloseTo(117, 9);
  });

  test("points run from x 44 to 624; top of the axis maps to y 24, bottom to y 210", () => {
    const g = geometriaGrafico(serie([0, 10, 5]), 0);
    expect(g.pontos.map((p) => p.x)).toEqual([44, 334, 624]);
    // Axis -1.2 to 11.2: value 10 → 24 + (1.2 / 12.4) × 186.
    expect(g.pontos[1].y).toBeCloseTo(24 + (1.2 / 12.4) * 186, 9);
    expect(g.pontos[0].y).toBeCloseTo(210 - (1.2 / 12.4) * 186, 9);
    expect([g.textoBase, g.textoTopo]).toEqual(["-1", "11"]);
  });

  test.each([
    ["all zero: span 1", [0, 0], ["-0,12", "0,12"]],
    ["negative constant: span |hi|", [-2, -2], ["-2,24", "-1,76"]],
    ["thousands with a point", [1000, 3000], ["760", "3.240"]],
  ])("%s", (_nome, valores, limites) => {
    const g = geometriaGrafico(serie(valores), 2);
    expect([g.textoBase, g.textoTopo]).toEqual(limites);
  });

  test.each([
    [14, true, 4],
    [15, false, 4],
    [20, false, 4],
    [21, false, 2.5],
  ])("%i points: value labels %s, dot radius %s", (n, comValores, raio) => {
    const g = geometriaGrafico(serie(Array.from({ length: n }, (_, i) => i)), 0);
    expect(g.comValores).toBe(comValores);
    expect(g.raio).toBe(raio);
  });

  test("eight distinct labels: category labels at indexes 0, 1, 3, 4, 6 and 7", () => {
    const rotulos = ["a", "b", "c", "d", "e", "f", "g", "h"];
    const g = geometriaGrafico(serie([1, 2, 3, 4, 5, 6, 7, 8], rotulos), 0);
    expect(g.rotulos.map((r) => r.texto)).toEqual(["a", "b", "d", "e", "g", "h"]);
    expect(g.rotulos[2].x).toBeCloseTo(44 + (3 / 7) * 580, 9);
  });

  test("a label equal to the one drawn last is drawn once; a later repeat after another label is drawn again", () => {
    const g = geometriaGrafico(serie([1, 2, 3, 4], ["03/25", "03/25", "04/25", "03/25"]), 2);
    expect(g.rotulos.map((r) => r.texto)).toEqual(["03/25", "04/25", "03/25"]);
  });

  test("values are formatted pt-BR with at most the given decimals", () => {
    const g = geometriaGrafico(serie([0.456, 1234.5]), 1);
    expect(g.pontos.map((p) => p.texto)).toEqual(["0,5", "1.234,5"]);
  });
});
