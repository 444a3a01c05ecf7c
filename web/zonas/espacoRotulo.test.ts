// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from "vitest";
import L from "leaflet";
import type { GeometriaZona } from "../geo/tipos";
import { CamadaRotulos, rotuloNoLugar, type Rotulo } from "./camadaRotulos";
import { caixaDoRotulo, escalaMinimaParaCaber, escalaParaCaber } from "./espacoRotulo";

const retangulo = (lon: number, lat: number, largura: number, altura: number): GeometriaZona => ({
  type: "Polygon",
  coordinates: [[[lon, lat], [lon + largura, lat], [lon + largura, lat + altura], [lon, lat + altura], [lon, lat]]],
});
const centro = (lon: number, lat: number, largura: number, altura: number) => [lon + largura / 2, lat + altura / 2];
/** Pixels per degree of longitude at a zoom, as the map's projection gives them. */
const escalaNoZoom = (z: number) => L.CRS.EPSG3857.scale(z) / 360;

describe("room for a zone's number", () => {
  test("a 1 ha square at the equator fits its number at the scale where the box reaches the outline", () => {
    const caixa = caixaDoRotulo("7", 0.5);
    const escala = escalaParaCaber(retangulo(0, 0, 0.001, 0.001), [0.0005, 0.0005], caixa);
    // Taller than wide: the top and bottom edges meet the box first, 0.0005° away.
    expect(caixa.acima).toBeGreaterThan(caixa.esquerda);
    expect(escala).toBeCloseTo(caixa.acima / 0.0005, -1);
    // A 100 m square shows its number from zoom 15, not at 14 (the view of a whole field).
    expect(escalaNoZoom(14)).toBeLessThan(escala);
    expect(escalaNoZoom(15)).toBeGreaterThan(escala);
  });

  test("a corner cutting across the box counts: a diamond needs the box's corner inside", () => {
    const d = 0.001;
    const losango: GeometriaZona = { type: "Polygon", coordinates: [[[d, 0], [0, d], [-d, 0], [0, -d], [d, 0]]] };
    const caixa = caixaDoRotulo("12", 0.5);
    // The edge x + y = d touches the box's corner (right, top) when (right + top) / scale = d.
    expect(escalaParaCaber(losango, [0, 0], caixa)).toBeCloseTo((caixa.direita + caixa.acima) / d, -1);
  });

  test.each([
    ["a longer number needs a larger scale", () => [escalaQuadrado("7"), escalaQuadrado("3000")]],
    ["a number raised above its point needs more room than a centred one", () => [escalaQuadrado("7", 0.5), escalaQuadrado("7", 1.65)]],
    [
      "a tall strip needs more than a wide one of the same size",
      () => [
        escalaParaCaber(retangulo(0, 0, 0.004, 0.0005), centro(0, 0, 0.004, 0.0005), caixaDoRotulo("1234", 0.5)),
        escalaParaCaber(retangulo(0, 0, 0.0005, 0.004), centro(0, 0, 0.0005, 0.004), caixaDoRotulo("1234", 0.5)),
      ],
    ],
    [
      "a hole beside the point leaves less room than none",
      () => {
        const furo = [[0.0011, 0.0009], [0.0013, 0.0009], [0.0013, 0.0011], [0.0011, 0.0011], [0.0011, 0.0009]];
        const furado: GeometriaZona = { type: "Polygon", coordinates: [retangulo(0, 0, 0.002, 0.002).coordinates[0] as number[][], furo] };
        return [escalaParaCaber(retangulo(0, 0, 0.002, 0.002), [0.001, 0.001], caixaDoRotulo("5", 0.5)), escalaParaCaber(furado, [0.001, 0.001], caixaDoRotulo("5", 0.5))];
      },
    ],
  ])("%s", (_, medir) => {
    const [menor, maior] = medir();
    expect(maior).toBeGreaterThan(menor * 1.2);
  });

  test("a point on the outline, or no outline, never fits", () => {
    const q = retangulo(0, 0, 0.001, 0.001);
    expect(escalaParaCaber(q, [0, 0.0005], caixaDoRotulo("1", 0.5))).toBe(Infinity);
    expect(escalaParaCaber({ type: "Point", coordinates: [0, 0] } as never, [0, 0], caixaDoRotulo("1", 0.5))).toBe(Infinity);
  });

  test.each([
    ["a centred square", retangulo(-51.2, -23.3, 0.001, 0.001), centro(-51.2, -23.3, 0.001, 0.001), "7"],
    ["a wide strip", retangulo(0, 0, 0.004, 0.0005), centro(0, 0, 0.004, 0.0005), "1234"],
    ["a square at 60° S", retangulo(-51.2, -60, 0.001, 0.001), centro(-51.2, -60, 0.001, 0.001), "7"],
  ])("the bound from the extent alone is the fitting scale of %s", (_, geometria, ponto, texto) => {
    const caixa = caixaDoRotulo(texto, 0.5);
    const [[o, s], , [l, n]] = geometria.coordinates[0] as number[][];
    expect(escalaMinimaParaCaber([o, s, l, n], caixa) / escalaParaCaber(geometria, ponto, caixa)).toBeCloseTo(1, 2);
  });

  test.each([
    ["a diamond", [[0.001, 0], [0, 0.001], [-0.001, 0], [0, -0.001], [0.001, 0]], [0, 0]],
    ["an L", [[0, 0], [0.002, 0], [0.002, 0.0006], [0.0006, 0.0006], [0.0006, 0.002], [0, 0.002], [0, 0]], [0.0003, 0.0003]],
    ["a square labelled off its centre", retangulo(0, 0, 0.001, 0.001).coordinates[0] as number[][], [0.0003, 0.0006]],
  ])("the bound from the extent never exceeds the fitting scale of %s", (_, anel, ponto) => {
    const caixa = caixaDoRotulo("12", 0.5);
    const xs = anel.map((p) => p[0]);
    const ys = anel.map((p) => p[1]);
    const limites = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
    expect(escalaMinimaParaCaber(limites, caixa)).toBeLessThan(escalaParaCaber({ type: "Polygon", coordinates: [anel] }, ponto, caixa));
  });

  test("at 60° S the projection doubles a square's height: its sides, not its top, then limit the number", () => {
    const caixa = caixaDoRotulo("7", 0.5);
    expect(escalaQuadrado("7", 0.5, 0)).toBeCloseTo(caixa.acima / 0.0005, -1);
    expect(escalaQuadrado("7", 0.5, -60)).toBeCloseTo(caixa.direita / 0.0005, -1);
  });
});

function escalaQuadrado(texto: string, elevacao = 0.5, lat = -23.3): number {
  return escalaParaCaber(retangulo(-51.2, lat, 0.001, 0.001), centro(-51.2, lat, 0.001, 0.001), caixaDoRotulo(texto, elevacao));
}

describe("labels layer", () => {
  let mapa: L.Map | null = null;
  afterEach(() => {
    mapa?.remove();
    mapa = null;
    document.body.innerHTML = "";
  });

  const visiveis = () =>
    [...document.querySelectorAll<HTMLElement>("[data-rotulos] > div")].filter((d) => !d.hidden).map((d) => d.textContent);

  /** A map of 800 × 600 pixels (the test document lays nothing out). */
  function novoMapa(centro: [number, number], zoom: number): L.Map {
    const div = document.createElement("div");
    Object.defineProperties(div, { clientWidth: { value: 800 }, clientHeight: { value: 600 } });
    document.body.append(div);
    return L.map(div, { center: centro, zoom });
  }

  test("a label shows from the scale at which it fits, hides again below it, and the blocks keep the labels' order", () => {
    mapa = novoMapa([0, 0], 4);
    const rotulos: Rotulo[] = [
      rotuloNoLugar("1", { lat: 0, lon: 0, escala: escalaNoZoom(3) }),
      rotuloNoLugar("2", { lat: 0, lon: 1, escala: escalaNoZoom(7.5) }),
      rotuloNoLugar("3", { lat: 0, lon: 2, escala: escalaNoZoom(4.5) }),
      rotuloNoLugar("4", { lat: 0, lon: 3, escala: Infinity }),
    ];
    new CamadaRotulos(rotulos, 0.5).addTo(mapa);
    expect(visiveis()).toEqual(["1"]);
    // Blocks are made only for labels that have shown.
    expect(document.querySelectorAll("[data-rotulos] > div")).toHaveLength(1);
    mapa.setZoom(5, { animate: false });
    expect(visiveis()).toEqual(["1", "3"]);
    mapa.setZoom(8, { animate: false });
    expect(visiveis()).toEqual(["1", "2", "3"]);
    const bloco = [...document.querySelectorAll<HTMLElement>("[data-rotulos] > div")].find((d) => d.textContent === "2")!;
    const ponto = mapa.latLngToLayerPoint([0, 1]);
    expect([bloco.style.left, bloco.style.top]).toEqual([`${ponto.x}px`, `${ponto.y}px`]);
    mapa.setZoom(4, { animate: false });
    expect(visiveis()).toEqual(["1"]);
  });

  test("a label's point is searched once, when it could fit and its zone is near the view; a move brings in the far ones", () => {
    mapa = novoMapa([0, 0], 4);
    // Zones 0.01° wide, one at the centre and one 0.2° east: at zoom 14 the view is 0.07° wide.
    const zona = (texto: string, lon: number): Rotulo => ({
      texto,
      limites: [lon - 0.005, -0.005, lon + 0.005, 0.005],
      escalaMinima: escalaNoZoom(12),
      lugar: vi.fn(() => ({ lat: 0, lon, escala: escalaNoZoom(13) })),
    });
    const rotulos = [zona("1", 0), zona("2", 0.2)];
    const buscas = () => rotulos.map((r) => vi.mocked(r.lugar).mock.calls.length);
    new CamadaRotulos(rotulos, 0.5).addTo(mapa);
    mapa.setZoom(11, { animate: false });
    expect(buscas()).toEqual([0, 0]);
    mapa.setZoom(14, { animate: false });
    expect([buscas(), visiveis()]).toEqual([[1, 0], ["1"]]);
    // Moves as a drag makes them, each shorter than the view (a longer one resets the view).
    for (let i = 0; i < 4; i++) mapa.panBy([0.05 * escalaNoZoom(14), 0], { animate: false });
    expect([buscas(), visiveis()]).toEqual([[1, 1], ["1", "2"]]);
    mapa.setZoom(12, { animate: false });
    mapa.setZoom(15, { animate: false });
    expect([buscas(), visiveis()]).toEqual([[1, 1], ["1", "2"]]);
  });
});
