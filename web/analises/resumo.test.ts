import { describe, expect, it } from "vitest";
import { areaZonaHa } from "../geo/area";
import type { Zona } from "../geo/tipos";
import { casasDaDose, casasDoTotal, partesCampoDose, unidadeTotal } from "./campoDose";
import { resumoDoTalhao, totalNaZona } from "./resumo";

describe("reading dose property names", () => {
  it.each([
    ["Calcário (t/ha)", "Calcário", "t/ha", "t"],
    ["Boro  (g/ha) ", "Boro", "g/ha", "g"],
    ["KCl (60%) (kg/ha)", "KCl (60%)", "kg/ha", "kg"],
    ["Dose", "Dose", "", "kg"],
    ["Água (L)", "Água", "L", "L"],
  ])("%j", (campo, produto, unidade, total) => {
    expect(partesCampoDose(campo)).toEqual({ produto, unidade });
    expect(unidadeTotal(campo)).toBe(total);
  });

  it("gives doses and totals their decimals by unit", () => {
    expect(["t/ha", "L/ha", "kg/ha", "g/ha"].map(casasDaDose)).toEqual([2, 1, 0, 0]);
    expect(["t", "L", "kg", "g"].map(casasDoTotal)).toEqual([2, 1, 0, 0]);
  });
});

describe("quantity in a zone", () => {
  it.each([
    [1500, 2, "kg/ha", "· 3 t na zona"],
    [2.5, 1.5, "t/ha", "· 3,75 t na zona"],
    [400, 2.5, "g/ha", "· 1 kg na zona"],
    [1.25, 3, "L/ha", "· 3,75 L na zona"],
    [10, 2, "un/ha", undefined],
    [10, 0, "kg/ha", undefined],
  ])("%d per ha on %d ha in %s", (dose, area, unidade, esperado) => {
    expect(totalNaZona(dose, area, unidade)).toBe(esperado);
  });
});

describe("field summary", () => {
  const quadrado = (x: number) => ({
    type: "Polygon" as const,
    coordinates: [[[x, -23], [x + 0.01, -23], [x + 0.01, -22.99], [x, -22.99], [x, -23]]],
  });
  const zonas: Zona[] = [
    { id: "1", nome: "Zona 1", geometry: quadrado(-47), propriedades: { "Calcário (t/ha)": "1,5" } },
    { id: "2", geometry: quadrado(-46.99), propriedades: {} },
  ];

  it("sums the areas and value × area of the zones with a value, in the property's unit", () => {
    const r = resumoDoTalhao(zonas, "Calcário (t/ha)");
    const a = zonas.map(areaZonaHa);
    expect(r.linhas.map((l) => [l.nome, l.valor, l.total])).toEqual([
      ["Zona 1", 1.5, 1.5 * a[0]],
      ["2", null, null],
    ]);
    expect(r.areaTotal).toBeCloseTo(a[0] + a[1], 9);
    expect(r.somaTotais).toBeCloseTo(1.5 * a[0], 9);
    expect(r.unidade).toBe("t");
    expect(resumoDoTalhao(zonas, "").unidade).toBe("kg");
  });
});
