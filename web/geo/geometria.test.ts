import { area as areaTurf, polygon } from "@turf/turf";
import { describe, expect, it } from "vitest";
import { areaGeometriaHa, areaZonaHa } from "./area";
import { lerNumero } from "./numero";
import { extrairPontos, pontoNaZona } from "./ponto";
import { pontoRotuloZona } from "./rotulo";
import type { Anel, GeometriaGeoJson, Poligono } from "./tipos";

const quadrado = (x: number, y: number, l: number): Anel => [
  [x, y],
  [x + l, y],
  [x + l, y + l],
  [x, y + l],
  [x, y],
];

describe("lerNumero", () => {
  it.each<[unknown, number | null]>([
    ["1.234,5", 1234.5],
    ["1,5", 1.5],
    ["1.5", 1.5],
    ["1.234", 1.234],
    ["1,234.5", 1.2345],
    [" 7 ", 7],
    ["-2,5e3", -2500],
    ["", null],
    ["   ", null],
    ["12 kg", null],
    ["1,2,3", null],
    ["Infinity", null],
    [true, null],
    [null, null],
    [undefined, null],
    [{}, null],
    [Infinity, null],
    [NaN, null],
    [42, 42],
    ["\u22123", -3],
    ["\u22121,5", -1.5],
    ["0x10", null],
    ["0b11", null],
    ["0o7", null],
    ["5\u20136", null],
    [".5", 0.5],
  ])("%j -> %j", (entrada, esperado) => {
    expect(lerNumero(entrada)).toBe(esperado);
  });
});

describe("areaGeometriaHa", () => {
  it.each([
    ["quadrado de 0,01° a -23,5°", quadrado(-47.0, -23.5, 0.01)],
    ["retângulo longo a -23,5°", [[-47, -23.5], [-46.9, -23.5], [-46.9, -23.49], [-47, -23.49], [-47, -23.5]]],
    ["triângulo", [[-47, -23.5], [-46.99, -23.5], [-47, -23.49], [-47, -23.5]]],
  ])("%s confere com o area do Turf", (_nome, anel) => {
    const esperado = areaTurf(polygon([anel as Anel])) / 10000;
    expect(areaGeometriaHa({ type: "Polygon", coordinates: [anel as Anel] })).toBeCloseTo(esperado, 6);
  });

  it("100 m × 100 m no equador é cerca de 1 ha", () => {
    const grau = 100 / ((6371008.8 * Math.PI) / 180);
    expect(areaGeometriaHa({ type: "Polygon", coordinates: [quadrado(0, 0, grau)] })).toBeCloseTo(1, 4);
  });

  it("anel de duas posições tem área 0; furo maior que o contorno não dá área negativa", () => {
    expect(areaGeometriaHa({ type: "Polygon", coordinates: [[[0, 0], [1, 1]]] })).toBe(0);
    const g: Poligono = { type: "Polygon", coordinates: [quadrado(0, 0, 0.001), quadrado(-0.001, -0.001, 0.01)] };
    expect(areaGeometriaHa(g)).toBe(0);
  });

  it("furo desconta; sentido do anel não importa; MultiPolygon soma", () => {
    const cheio = areaGeometriaHa({ type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01)] });
    const furo = areaGeometriaHa({ type: "Polygon", coordinates: [quadrado(-46.996, -23.496, 0.002)] });
    const comFuro = areaGeometriaHa({
      type: "Polygon",
      coordinates: [quadrado(-47, -23.5, 0.01), quadrado(-46.996, -23.496, 0.002).reverse()],
    });
    expect(comFuro).toBeCloseTo(cheio - furo, 9);
    const invertido = areaGeometriaHa({ type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01).reverse()] });
    expect(invertido).toBeCloseTo(cheio, 9);
    const dois = areaGeometriaHa({
      type: "MultiPolygon",
      coordinates: [[quadrado(-47, -23.5, 0.01)], [quadrado(-47, -23.5, 0.01)]],
    });
    expect(dois).toBeCloseTo(2 * cheio, 9);
    expect(areaZonaHa({ id: "z", geometry: { type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01)] }, propriedades: {} })).toBe(cheio);
  });

  it("geometria malformada dá 0 sem lançar", () => {
    expect(areaGeometriaHa({ type: "Polygon", coordinates: [] })).toBe(0);
    expect(areaGeometriaHa({ type: "Polygon", coordinates: null } as unknown as Poligono)).toBe(0);
    expect(areaGeometriaHa({ type: "Polygon", coordinates: [[[0, 0], "x", [1, 1], [0, 0]]] } as unknown as Poligono)).toBe(0);
  });
});

describe("pontoNaZona", () => {
  const comFuro: GeometriaGeoJson = { type: "Polygon", coordinates: [quadrado(0, 0, 10), quadrado(4, 4, 2)] };
  const multi: GeometriaGeoJson = { type: "MultiPolygon", coordinates: [[quadrado(0, 0, 1)], [quadrado(5, 5, 1)]] };
  it.each<[string, number[], GeometriaGeoJson | null, boolean]>([
    ["dentro", [1, 1], comFuro, true],
    ["no furo", [5, 5], comFuro, false],
    ["fora", [11, 5], comFuro, false],
    ["segundo polígono do multi", [5.5, 5.5], multi, true],
    ["entre os polígonos do multi", [3, 3], multi, false],
    ["borda esquerda (conta como dentro)", [0, 5], comFuro, true],
    ["borda direita (conta como fora)", [10, 5], comFuro, false],
    ["borda de baixo (conta como dentro)", [5, 0], comFuro, true],
    ["borda de cima (conta como fora)", [5, 10], comFuro, false],
    ["geometria nula", [1, 1], null, false],
    ["ponto não é área", [1, 1], { type: "Point", coordinates: [1, 1] }, false],
    ["anel malformado não lança", [1, 1], { type: "Polygon", coordinates: [[[0, 0], null, [2, 0], [2, 2], [0, 2], [0, 0]]] }, true],
  ])("%s", (_n, p, g, esperado) => {
    expect(pontoNaZona(p, g)).toBe(esperado);
  });
});

describe("extrairPontos", () => {
  it("MultiPoint dá um ponto por membro com as mesmas propriedades; áreas e nulos não dão nada", () => {
    const props = { id: "A" };
    const pontos = extrairPontos({
      type: "FeatureCollection",
      features: [
        { type: "Feature", geometry: { type: "MultiPoint", coordinates: [[1, 2], [3, 4], [5, 6, 7]] }, properties: props },
        { type: "Feature", geometry: { type: "Polygon", coordinates: [quadrado(0, 0, 1)] }, properties: {} },
        { type: "Feature", geometry: null, properties: {} },
        { type: "Feature", geometry: { type: "Point", coordinates: [9, 9] }, properties: null },
      ],
    });
    expect(pontos.map((p) => p.coord)).toEqual([[1, 2], [3, 4], [5, 6, 7], [9, 9]]);
    expect(pontos[0].propriedades).toBe(props);
    expect(pontos[2].propriedades).toBe(props);
    expect(pontos[3].propriedades).toEqual({});
  });
});

describe("pontoRotuloZona", () => {
  const emU: Anel = [[0, 0], [10, 0], [10, 10], [7, 10], [7, 3], [3, 3], [3, 10], [0, 10], [0, 0]];
  it("polígono convexo: dentro", () => {
    const g: GeometriaGeoJson = { type: "Polygon", coordinates: [quadrado(2, 2, 4)] };
    const p = pontoRotuloZona(g);
    expect(pontoNaZona(p, g)).toBe(true);
    expect(p[0]).toBeCloseTo(4, 2);
    expect(p[1]).toBeCloseTo(4, 2);
  });
  it("polígono em U: dentro da forma, não no entalhe", () => {
    const g: GeometriaGeoJson = { type: "Polygon", coordinates: [emU] };
    const p = pontoRotuloZona(g);
    expect(pontoNaZona(p, g)).toBe(true);
    expect(p[0] > 3 && p[0] < 7 && p[1] > 3).toBe(false);
  });
  it("MultiPolygon: no polígono de maior contorno", () => {
    const g: GeometriaGeoJson = { type: "MultiPolygon", coordinates: [[quadrado(0, 0, 1)], [quadrado(10, 10, 3)]] };
    const p = pontoRotuloZona(g);
    expect(pontoNaZona(p, { type: "Polygon", coordinates: [quadrado(10, 10, 3)] })).toBe(true);
  });
  it.each<[string, GeometriaGeoJson | null, number[]]>([
    ["largura zero: canto inferior esquerdo", { type: "Polygon", coordinates: [[[2, 1], [2, 5], [2, 3], [2, 1]]] }, [2, 1]],
    ["nula", null, [0, 0]],
    ["Point", { type: "Point", coordinates: [5, 5] }, [0, 0]],
    ["anel de duas posições", { type: "Polygon", coordinates: [[[1, 1], [2, 2]]] }, [0, 0]],
    ["multi sem anel utilizável", { type: "MultiPolygon", coordinates: [[[["a", 1], [2, 2], [3, 3]]]] }, [0, 0]],
  ])("%s", (_n, g, esperado) => {
    expect(pontoRotuloZona(g)).toEqual(esperado);
  });

  // These used to split cells without end until the page ran out of memory.
  it.each<[string, Anel, boolean]>([
    ["fatia quase sem largura: termina e fica dentro", [[0, 0], [1, 0], [1, 1e-12], [0, 0]], true],
    ["coordenada infinita: termina", [[0, 0], [1, 0], [1, Infinity], [0, 1], [0, 0]], false],
    ["coordenada NaN: termina", [[0, 0], [1, 0], [1, NaN], [0, 1], [0, 0]], false],
  ])("%s", (_n, anel, dentro) => {
    const g: Poligono = { type: "Polygon", coordinates: [anel] };
    const p = pontoRotuloZona(g);
    expect(p).toHaveLength(2);
    expect(p.every(Number.isFinite)).toBe(true);
    if (dentro) expect(pontoNaZona(p, g)).toBe(true);
  }, 10000);
});
