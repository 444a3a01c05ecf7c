import { describe, expect, it } from "vitest";
import { alertaQuedaNdvi, classeNdvi, corNdvi, ndviValido } from "./ndvi";

describe("classes de NDVI", () => {
  it.each<[unknown, string | null]>([
    [-1, "muito_baixo"],
    [0.2, "muito_baixo"],
    [0.2000001, "baixo"],
    [0.4, "baixo"],
    [0.6, "medio"],
    [0.8, "alto"],
    [0.81, "muito_alto"],
    [5, "muito_alto"],
    [null, null],
    [undefined, null],
    [NaN, null],
    ["0.5", null],
  ])("classeNdvi(%s) = %s", (v, faixa) => {
    expect(classeNdvi(v)?.faixa ?? null).toBe(faixa);
  });

  it("corNdvi acompanha a classe e não dá cor sem valor", () => {
    expect([corNdvi(0.1), corNdvi(0.5), corNdvi(0.9), corNdvi(null)]).toEqual(["#d73027", "#fee08b", "#1a9850", null]);
    expect(classeNdvi(0.5)?.rotulo).toBe("Médio");
  });

  it.each<[unknown, boolean]>([
    [-1, true],
    [1, true],
    [0, true],
    [1.0001, false],
    [-1.5, false],
    [null, false],
    [undefined, false],
    [NaN, false],
    ["0.3", false],
  ])("ndviValido(%s) = %s", (v, ok) => {
    expect(ndviValido(v)).toBe(ok);
  });
});

describe("alertaQuedaNdvi", () => {
  const serie = (...v: number[]) => v.map((ndviMedio, i) => ({ data: `2025-0${i + 1}-15`, ndviMedio }));

  it("0,70 0,72 0,68 e depois 0,55: alerta", () => {
    expect(alertaQuedaNdvi(serie(0.7, 0.72, 0.68, 0.55))).toEqual({
      alerta: true,
      ultimo: 0.55,
      baseline: 0.7,
      delta: -0.15,
      deltaPct: -0.214,
    });
  });

  it("queda de 0,08 não alerta; três pontos não dão resultado", () => {
    expect(alertaQuedaNdvi(serie(0.3, 0.3, 0.3, 0.22))).toMatchObject({ alerta: false, delta: -0.08 });
    expect(alertaQuedaNdvi(serie(0.7, 0.7, 0.2))).toBeNull();
  });

  it("ordena pela data e usa a mediana par dos anteriores", () => {
    const pontos = [
      { data: "2025-05-01", ndviMedio: 0.3 },
      { data: "2025-01-01", ndviMedio: 0.8 },
      { data: "2025-03-01", ndviMedio: 0.6 },
      { data: "2025-02-01", ndviMedio: 0.7 },
      { data: "2025-04-01", ndviMedio: 0.9 },
    ];
    expect(alertaQuedaNdvi(pontos)).toEqual({ alerta: true, ultimo: 0.3, baseline: 0.75, delta: -0.45, deltaPct: -0.6 });
  });

  it("queda absoluta grande mas relativa pequena não alerta; linha de base zero dá variação relativa 0", () => {
    expect(alertaQuedaNdvi(serie(2, 2, 2, 1.8))).toMatchObject({ alerta: false, delta: -0.2, deltaPct: -0.1 });
    expect(alertaQuedaNdvi(serie(0, 0, 0, -0.5))).toMatchObject({ alerta: false, deltaPct: 0 });
  });
});
