import { describe, expect, it } from "vitest";
import { pontoNaZona } from "../geo/ponto";
import type { GeometriaZona } from "../geo/tipos";
import { rasterIdw, zonasDeAmostras } from "./idw";

const retangulo = (o: number, s: number, l: number, n: number): GeometriaZona => ({
  type: "Polygon",
  coordinates: [[[o, s], [l, s], [l, n], [o, n], [o, s]]],
});
const amostras = [
  { lon: -47.0, lat: -23.5, valor: 1 },
  { lon: -46.99, lat: -23.5, valor: 2 },
  { lon: -46.995, lat: -23.495, valor: 4 },
];

describe("rasterIdw", () => {
  it.each<[string, GeometriaZona, { resolucao?: number }, [number, number]]>([
    ["duas vezes mais largo que alto", retangulo(-47, -23.5, -46.98, -23.49), {}, [120, 60]],
    ["mais alto que largo", retangulo(-47, -23.5, -46.99, -23.48), { resolucao: 40 }, [20, 40]],
    ["resolução 500 vira 240", retangulo(-47, -23.5, -46.99, -23.49), { resolucao: 500 }, [240, 240]],
    ["resolução 3 vira 20", retangulo(-47, -23.5, -46.99, -23.49), { resolucao: 3 }, [20, 20]],
    ["faixa muito estreita tem ao menos uma linha", retangulo(-47, -23.5, -46.9, -23.4999), {}, [120, 1]],
  ])("%s", (_n, contorno, opcoes, [colunas, linhas]) => {
    const r = rasterIdw(amostras, contorno, opcoes);
    expect([r.largura, r.altura]).toEqual([colunas, linhas]);
    expect(r.valores).toHaveLength(colunas * linhas);
  });

  it("bbox do contorno; linha 0 ao norte; células fora do contorno ficam nulas", () => {
    // An L-shaped outline: the north-east quarter is outside.
    const L: GeometriaZona = {
      type: "Polygon",
      coordinates: [[[-47, -23.5], [-46.99, -23.5], [-46.99, -23.495], [-46.995, -23.495], [-46.995, -23.49], [-47, -23.49], [-47, -23.5]]],
    };
    const norte = [{ lon: -47, lat: -23.49, valor: 10 }, { lon: -46.99, lat: -23.5, valor: 0 }, { lon: -47, lat: -23.5, valor: 0 }];
    const r = rasterIdw(norte, L, { resolucao: 20 });
    expect(r.bbox).toEqual([-47, -23.5, -46.99, -23.49]);
    const v = (col: number, lin: number) => r.valores[lin * r.largura + col];
    expect(v(19, 0)).toBeNull();
    expect(v(19, 19)).not.toBeNull();
    expect(v(0, 0)!).toBeGreaterThan(v(0, 19)!);
    const dentro = r.valores.filter((x) => x !== null).length;
    let esperado = 0;
    for (let lin = 0; lin < 20; lin++)
      for (let col = 0; col < 20; col++)
        if (pontoNaZona([-47 + (col + 0.5) * 0.0005, -23.49 - (lin + 0.5) * 0.0005], L)) esperado++;
    expect(dentro).toBe(esperado);
  });

  it("média ponderada pelo inverso da distância; potência limitada a 1..4", () => {
    const contorno = retangulo(-47, -23.5, -46.99, -23.49);
    const centro = [-47 + 9.5 * 0.0005, -23.49 - 9.5 * 0.0005];
    const esperado = (p: number) => {
      let sp = 0;
      let sv = 0;
      for (const a of amostras) {
        const d = Math.hypot(a.lon - centro[0], a.lat - centro[1]);
        sp += 1 / d ** p;
        sv += a.valor / d ** p;
      }
      return sv / sp;
    };
    const celula = (potencia: number) => rasterIdw(amostras, contorno, { resolucao: 20, potencia }).valores[9 * 20 + 9]!;
    expect(celula(2)).toBeCloseTo(esperado(2), 12);
    expect(celula(0)).toBeCloseTo(esperado(1), 12);
    expect(celula(3)).toBeCloseTo(esperado(3), 12);
    expect(celula(9)).toBeCloseTo(esperado(4), 12);
    expect(celula(0)).not.toBeCloseTo(esperado(2), 3);
  });

  it("centro de célula sobre uma amostra recebe o valor exato", () => {
    const contorno = retangulo(-47, -23.5, -46.99, -23.49);
    const centro = { lon: -47 + 0.5 * 0.0005, lat: -23.49 - 0.5 * 0.0005, valor: 7.25 };
    const r = rasterIdw([...amostras, centro], contorno, { resolucao: 20 });
    expect(r.valores[0]).toBe(7.25);
  });

  it.each<[string, () => unknown, string]>([
    ["duas amostras válidas", () => rasterIdw([...amostras.slice(0, 2), { lon: NaN, lat: 0, valor: 1 }, { lon: 0, lat: 0, valor: Infinity }], retangulo(0, 0, 1, 1)), "A interpolação precisa de pelo menos 3 amostras com valor numérico."],
    ["contorno sem altura", () => rasterIdw(amostras, retangulo(-47, -23.5, -46.9, -23.5)), "Contorno inválido para interpolação."],
    ["contorno vazio", () => rasterIdw(amostras, { type: "Polygon", coordinates: [] }), "Contorno inválido para interpolação."],
  ])("%s", (_n, chamada, mensagem) => {
    expect(chamada).toThrowError(new Error(mensagem));
  });
});

describe("zonasDeAmostras", () => {
  it("valores fora de -1..1 (pH) formam zonas; a zona 1 fica do lado das amostras baixas", () => {
    const contorno = retangulo(-47, -23.5, -46.99, -23.49);
    const ph = [
      { lon: -47, lat: -23.5, valor: 4.8 },
      { lon: -47, lat: -23.49, valor: 5.0 },
      { lon: -46.99, lat: -23.5, valor: 6.6 },
      { lon: -46.99, lat: -23.49, valor: 6.8 },
    ];
    const r = zonasDeAmostras(ph, contorno, { nZonas: 2, resolucao: 40 });
    expect(r.zonas).toHaveLength(2);
    expect(r.zonas[0].ndviMedio).toBeLessThan(5.8);
    expect(r.zonas[1].ndviMedio).toBeGreaterThan(5.8);
    expect(pontoNaZona([-46.9995, -23.495], r.featureCollection.features[0].geometry)).toBe(true);
    expect(pontoNaZona([-46.9905, -23.495], r.featureCollection.features[1].geometry)).toBe(true);
  });
});
