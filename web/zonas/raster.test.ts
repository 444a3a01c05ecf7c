import { describe, expect, it } from "vitest";
import { pontoNaZona } from "../geo/ponto";
import { simplificarAnel } from "./contorno";
import { absorverRegioesPequenas, filtroMaioria } from "./filtros";
import { centrosKMeans } from "./kmeans";
import { zonasDeRaster } from "./raster";
import type { GradeClasses, Raster } from "./tipos";

const grade = (linhas: number[][]): GradeClasses => ({
  largura: linhas[0].length,
  altura: linhas.length,
  classes: Uint8Array.from(linhas.flat()),
});
const linhasDe = (g: GradeClasses) =>
  Array.from({ length: g.altura }, (_, y) => Array.from(g.classes.slice(y * g.largura, (y + 1) * g.largura)));

/** Raster whose value depends on (column, row); bbox of about 10 m cells near -23.5°. */
function raster(largura: number, altura: number, valor: (x: number, y: number) => number | null): Raster {
  const valores: (number | null)[] = [];
  for (let y = 0; y < altura; y++) for (let x = 0; x < largura; x++) valores.push(valor(x, y));
  return { largura, altura, bbox: [-47, -23.5, -47 + largura * 0.0001, -23.5 + altura * 0.0001], valores };
}

describe("centrosKMeans", () => {
  it.each<[string, number[], number, number[]]>([
    ["dois grupos claros", [1, 1.1, 0.9, 10, 10.2, 9.8], 2, [1, 10]],
    ["só dois valores distintos com k = 5", [0.2, 0.2, 0.8, 0.8, 0.8], 5, [0.2, 0.8]],
    ["um valor só", [3, 3, 3], 4, [3]],
    ["vazio", [], 3, []],
    ["três grupos fora de ordem", [50, 1, 2, 51, 100, 3, 99, 49, 101], 3, [2, 50, 100]],
  ])("%s", (_n, valores, k, esperado) => {
    const centros = centrosKMeans(valores, k);
    expect(centros).toHaveLength(esperado.length);
    centros.forEach((c, i) => expect(c).toBeCloseTo(esperado[i], 9));
  });
});

describe("filtroMaioria", () => {
  it("célula isolada de outra classe some; células sem classe ficam 0", () => {
    const g = grade([
      [1, 1, 1, 0],
      [1, 2, 1, 0],
      [1, 1, 1, 0],
    ]);
    expect(linhasDe(filtroMaioria(g, 1))).toEqual([
      [1, 1, 1, 0],
      [1, 1, 1, 0],
      [1, 1, 1, 0],
    ]);
  });

  it("empate entre a própria classe e outra mantém a própria; empate entre outras vai para a menor", () => {
    // Cell (1,0) sees three 1s and three 2s.
    const empateProprio = filtroMaioria(grade([[1, 1, 2], [2, 2, 1]]), 1);
    expect(empateProprio.classes[1]).toBe(1);
    // Cell of class 3 surrounded by four 2s and four 1s: both beat its own count, the lowest (1) wins.
    const empateOutras = filtroMaioria(grade([[1, 2, 1], [2, 3, 2], [1, 2, 1]]), 1);
    expect(empateOutras.classes[4]).toBe(1);
  });

  it("cada passe lê o passe anterior, não a grade que está escrevendo", () => {
    // Read in place, cell 2 would see the 2 just written at cell 1 and stay 2.
    const h = grade([[2, 1, 2, 1, 2, 1]]);
    expect(linhasDe(filtroMaioria(h, 1))).toEqual([[2, 2, 1, 2, 1, 1]]);
  });
});

describe("absorverRegioesPequenas", () => {
  it("duas regiões pequenas vizinhas: a primeira na varredura é absorvida antes de a segunda ser vista", () => {
    const g = grade([[1, 1, 1, 1, 2, 3, 4, 4, 4, 4]]);
    expect(linhasDe(absorverRegioesPequenas(g, 2))).toEqual([[1, 1, 1, 1, 1, 1, 4, 4, 4, 4]]);
  });

  it("a região pequena vai para a classe que mais toca, contando cada lado", () => {
    const g = grade([
      [1, 1, 1, 1],
      [1, 3, 3, 2],
      [2, 2, 2, 2],
    ]);
    // Region of 3 (two cells) touches 1 three times (two above, one left) and 2 three times (two below, one right): lowest wins.
    expect(linhasDe(absorverRegioesPequenas(g, 3))[1]).toEqual([1, 1, 1, 2]);
    const h = grade([
      [1, 1, 1, 1],
      [2, 3, 3, 2],
      [2, 2, 2, 2],
    ]);
    expect(linhasDe(absorverRegioesPequenas(h, 3))[1]).toEqual([2, 2, 2, 2]);
  });

  it("região pequena que não toca outra classe fica; células sem classe não contam", () => {
    const g = grade([[1, 0, 2, 2, 2]]);
    expect(linhasDe(absorverRegioesPequenas(g, 2))).toEqual([[1, 0, 2, 2, 2]]);
  });

  it("no máximo três passes", () => {
    // Each pass moves the chain of single cells one step; a fourth pass would finish it.
    const g = grade([[5, 4, 3, 2, 1, 1, 1, 1, 1]]);
    expect(linhasDe(absorverRegioesPequenas(g, 2))).toEqual([[2, 1, 1, 1, 1, 1, 1, 1, 1]]);
  });
});

describe("simplificarAnel", () => {
  it("anéis de até cinco posições não mudam", () => {
    const anel = [[0, 0], [1, 0.9], [1, 1], [0, 1], [0, 0]];
    expect(simplificarAnel(anel, 5)).toBe(anel);
  });

  it("pontos quase alinhados somem, cantos ficam", () => {
    const anel = [[0, 0], [2, 0.1], [4, 0], [4, 4], [2, 4.3], [0, 4], [0, 0]];
    expect(simplificarAnel(anel, 0.4)).toEqual([[0, 0], [4, 0], [4, 4], [0, 4], [0, 0]]);
    expect(simplificarAnel(anel, 0.2)).toEqual([[0, 0], [4, 0], [4, 4], [2, 4.3], [0, 4], [0, 0]]);
  });

  it("se sobrariam menos de três pontos, o anel fica como está", () => {
    const fino = [[0, 0], [1, 0.01], [2, 0], [3, 0.01], [4, 0], [0, 0]];
    expect(simplificarAnel(fino, 1)).toBe(fino);
  });
});

describe("zonasDeRaster", () => {
  /** Eight vertical bands of 10 columns, values 0.05, 0.15, ..., 0.75. */
  const faixas = raster(80, 40, (x) => 0.05 + 0.1 * Math.floor(x / 10));

  it.each([
    [1, 2],
    [2, 2],
    [3.6, 4],
    [7, 7],
    [9, 7],
  ])("nZonas %s vira %s zonas", (pedido, esperado) => {
    expect(zonasDeRaster(faixas, { nZonas: pedido }).zonas).toHaveLength(esperado);
  });

  it("zonas numeradas pela média crescente; a mais baixa é Zona 1", () => {
    const r = zonasDeRaster(raster(60, 60, (x) => (x < 30 ? 0.8 : 0.2)), { nZonas: 2 });
    const [z1, z2] = r.featureCollection.features;
    expect(Object.keys(z1.properties)).toEqual(["id", "nome", "numero", "ndviMedio", "areaHa"]);
    expect(z1.properties).toMatchObject({ id: "zona-1", nome: "Zona 1", numero: 1, ndviMedio: 0.2 });
    expect(z2.properties).toMatchObject({ id: "zona-2", nome: "Zona 2", numero: 2, ndviMedio: 0.8 });
    expect(r.zonas).toEqual(r.featureCollection.features.map((f) => ({ numero: f.properties.numero, ndviMedio: f.properties.ndviMedio, areaHa: f.properties.areaHa })));
    // The low values are in the eastern half.
    expect(pontoNaZona([-47 + 45 * 0.0001, -23.5 + 30 * 0.0001], z1.geometry)).toBe(true);
    expect(pontoNaZona([-47 + 15 * 0.0001, -23.5 + 30 * 0.0001], z2.geometry)).toBe(true);
  });

  it("linha 0 é a do norte", () => {
    const r = zonasDeRaster(raster(40, 40, (_x, y) => (y < 10 ? 0.9 : 0.1)), { nZonas: 2 });
    const norte = r.featureCollection.features[1];
    expect(norte.properties.ndviMedio).toBe(0.9);
    const lats = norte.geometry.coordinates.flat(2).map((p) => p[1]);
    expect(Math.min(...lats)).toBeGreaterThan(-23.5 + 29 * 0.0001);
    expect(Math.max(...lats)).toBeLessThanOrEqual(-23.5 + 40 * 0.0001 + 1e-12);
  });

  it("área é contagem de células vezes a área da célula, arredondada a 2 casas", () => {
    const r0 = raster(60, 60, (x) => (x < 20 ? 0.3 : 0.7));
    const r = zonasDeRaster(r0, { nZonas: 2 });
    const phi = ((-23.5 + -23.5 + 60 * 0.0001) / 2) * (Math.PI / 180);
    const celulaHa = (0.0001 * 111320 * Math.cos(phi) * 0.0001 * 110540) / 10000;
    expect(r.zonas.map((z) => z.areaHa)).toEqual([
      Math.round(20 * 60 * celulaHa * 100) / 100,
      Math.round(40 * 60 * celulaHa * 100) / 100,
    ]);
  });

  it("células inválidas nunca entram numa zona nem na média", () => {
    const r0 = raster(40, 40, (x, y) => (x < 12 && y < 12 ? (x % 2 ? null : 1.5) : x < 20 ? 0.25 : 0.75));
    const r = zonasDeRaster(r0, { nZonas: 2 });
    expect(r.zonas.map((z) => z.ndviMedio)).toEqual([0.25, 0.75]);
    const centroInvalido = [-47 + 4 * 0.0001, -23.5 + 36 * 0.0001];
    for (const f of r.featureCollection.features) expect(pontoNaZona(centroInvalido, f.geometry)).toBe(false);
    const phi = ((-23.5 + -23.5 + 40 * 0.0001) / 2) * (Math.PI / 180);
    const celulaHa = (0.0001 * 111320 * Math.cos(phi) * 0.0001 * 110540) / 10000;
    expect(r.zonas[0].areaHa).toBe(Math.round((20 * 40 - 12 * 12) * celulaHa * 100) / 100);
  });

  it("região pequena é absorvida pela vizinha conforme minAreaHa", () => {
    // A 6 × 6 island of high values inside the low western half; cells of about 0.0113 ha.
    const ilha = raster(40, 40, (x, y) => (x >= 8 && x < 14 && y >= 8 && y < 14 ? 0.8 : x < 20 ? 0.2 : 0.8));
    const centroDaIlha = [-47 + 11 * 0.0001, -23.5 + (40 - 11) * 0.0001];
    const absorvida = zonasDeRaster(ilha, { nZonas: 2, minAreaHa: 0.5 }).featureCollection.features;
    expect(pontoNaZona(centroDaIlha, absorvida[0].geometry)).toBe(true);
    expect(absorvida[1].geometry.coordinates).toHaveLength(1);
    const mantida = zonasDeRaster(ilha, { nZonas: 2, minAreaHa: 0.01 }).featureCollection.features;
    expect(pontoNaZona(centroDaIlha, mantida[1].geometry)).toBe(true);
    expect(mantida[1].geometry.coordinates).toHaveLength(2);
  });

  const POUCOS = "Poucos dados de satélite válidos para este talhão (nuvens demais ou área muito pequena). Tente um período maior.";
  it.each<[string, Raster, number, string]>([
    ["largura não inteira", { ...faixas, largura: 80.5 }, 3, "Raster NDVI inválido."],
    ["altura zero", { ...faixas, altura: 0 }, 3, "Raster NDVI inválido."],
    ["valores a menos", { ...faixas, valores: faixas.valores.slice(1) }, 3, "Raster NDVI inválido."],
    ["bbox invertida", { ...faixas, bbox: [-46, -23.5, -47, -23] }, 3, "Raster NDVI inválido."],
    ["bbox com NaN", { ...faixas, bbox: [-47, NaN, -46, -23] }, 3, "Raster NDVI inválido."],
    ["bbox com infinito", { ...faixas, bbox: [-47, -23.5, Infinity, -23] }, 3, "Raster NDVI inválido."],
    ["grande demais", { largura: 2001, altura: 2000, bbox: [-47, -24, -46, -23], valores: [] }, 3, "Raster grande demais para gerar zonas (limite de 4.000.000 células)."],
  ])("%s", (_n, r, nZonas, mensagem) => {
    expect(() => zonasDeRaster(r, { nZonas })).toThrowError(new Error(mensagem));
  });

  it("exige 20 valores válidos por zona pedida", () => {
    const comValidos = (n: number) => raster(10, 10, (x, y) => (y * 10 + x < n ? (x < 5 ? 0.1 : 0.9) : null));
    expect(() => zonasDeRaster(comValidos(39), { nZonas: 2 })).toThrowError(new Error(POUCOS));
    expect(() => zonasDeRaster(comValidos(40), { nZonas: 2 })).not.toThrow();
    expect(() => zonasDeRaster(comValidos(59), { nZonas: 3 })).toThrowError(new Error(POUCOS));
    expect(() => zonasDeRaster(comValidos(59), { nZonas: 1 })).not.toThrow();
  });

  it("células isoladas que somem no contorno: nenhuma zona", () => {
    const esparso = raster(60, 60, (x, y) => (x % 3 === 0 && y % 3 === 0 ? ((x + y) % 2 ? 0.1 : 0.9) : null));
    expect(() => zonasDeRaster(esparso, { nZonas: 2 })).toThrowError(new Error("Não foi possível formar zonas com estes dados de satélite."));
  });
});
