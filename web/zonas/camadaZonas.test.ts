// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import L from "leaflet";
import { CamadaZonas, type ZonaNaCamada } from "./camadaZonas";

type Ponto = [number, number];

/** A 2D context that keeps the paths filled: each as its points, with the fill colour it got. */
function contextoGravador() {
  const preenchidos: { pontos: Ponto[]; cor: string }[] = [];
  let atual: Ponto[] = [];
  const ctx = {
    fillStyle: "",
    strokeStyle: "",
    globalAlpha: 1,
    lineWidth: 1,
    lineCap: "butt",
    lineJoin: "miter",
    beginPath: () => (atual = []),
    moveTo: (x: number, y: number) => atual.push([x, y]),
    lineTo: (x: number, y: number) => atual.push([x, y]),
    fill: () => preenchidos.push({ pontos: atual, cor: String(ctx.fillStyle) }),
    ...Object.fromEntries(["closePath", "stroke", "save", "restore", "translate", "scale", "setTransform", "clearRect", "rect", "clip", "setLineDash"].map((n) => [n, () => {}])),
  };
  return { ctx, preenchidos };
}

const quadrado = (lon: number, lat: number, lado: number) => [
  [lon, lat],
  [lon + lado, lat],
  [lon + lado, lat + lado],
  [lon, lat + lado],
  [lon, lat],
];

let mapa: L.Map | null = null;
let gravado: ReturnType<typeof contextoGravador>;

beforeEach(() => {
  gravado = contextoGravador();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(gravado.ctx as unknown as CanvasRenderingContext2D);
  vi.spyOn(L.Util, "requestAnimFrame").mockImplementation((f: (t: number) => void) => (f(0), 0));
});

afterEach(() => {
  mapa?.remove();
  mapa = null;
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function novoMapa(centro: L.LatLngExpression, zoom: number): L.Map {
  const div = document.createElement("div");
  Object.defineProperties(div, { clientWidth: { value: 800 }, clientHeight: { value: 600 } });
  document.body.append(div);
  return (mapa = L.map(div, { center: centro, zoom, zoomAnimation: false, fadeAnimation: false }));
}

/** The last drawn fill of a colour. */
const ultimoDe = (cor: string) => gravado.preenchidos.filter((p) => p.cor === cor).at(-1);

describe("zones drawn in one pass", () => {
  test.each([
    { caso: "a field in Paraná", lon: -51.17, lat: -23.3, zoom: 16 },
    { caso: "the equator and the meridian", lon: 0, lat: 0, zoom: 12 },
    { caso: "far north, where Mercator stretches", lon: 18.9, lat: 78.2, zoom: 14 },
    { caso: "beyond the projection's latitude limit", lon: -40, lat: 86, zoom: 5 },
    { caso: "by the antimeridian", lon: 179.99, lat: -16.5, zoom: 17 },
  ])("each point lands on the pixel Leaflet projects it to: $caso", ({ lon, lat, zoom }) => {
    const m = novoMapa([lat, lon], zoom);
    const anel = quadrado(lon - 0.0004, lat - 0.0003, 0.0007);
    new CamadaZonas([{ id: "a", aneis: [anel], estilo: { fillColor: "#111111" } }]).addTo(m);
    const esperado = (anel: number[][]) => anel.map(([x, y]) => m.latLngToLayerPoint([y, x])).map((p) => [p.x, p.y]);
    expect(ultimoDe("#111111")?.pontos).toEqual(esperado(anel));
    const origem = m.getPixelOrigin();
    // After the view is reset elsewhere at the same zoom, and then zoomed out: projected again
    // against the new pixel origin.
    const vistas: [L.LatLngTuple, number][] = [
      [[lat + 0.001, lon - 0.002], zoom],
      [[lat, lon], zoom - 1],
    ];
    for (const [centro, z] of vistas) {
      // `reset` (in Leaflet, not in its types) resets the view rather than panning it.
      m.setView(centro, z, { reset: true } as L.ZoomPanOptions);
      expect(ultimoDe("#111111")?.pontos).toEqual(esperado(anel));
    }
    expect(m.getPixelOrigin()).not.toEqual(origem);
  });

  test("a restyle redraws the zone with its new fill; bringing one to the front draws it last", () => {
    const m = novoMapa([-23.3, -51.17], 16);
    const zonas: ZonaNaCamada[] = ["#aa0000", "#00aa00"].map((cor, i) => ({ id: `z${i}`, aneis: [quadrado(-51.171 + i * 0.0005, -23.3005, 0.001)], estilo: { fillColor: cor } }));
    const camada = new CamadaZonas(zonas).addTo(m);
    camada.estilizar(0, { fillColor: "#0000aa" });
    expect(gravado.preenchidos.slice(-2).map((p) => p.cor)).toEqual(["#0000aa", "#00aa00"]);
    camada.trazerParaFrente(0);
    expect(gravado.preenchidos.slice(-2).map((p) => p.cor)).toEqual(["#00aa00", "#0000aa"]);
    expect(camada.estilos.map((e, i) => [camada.zonas[i].id, e.fillColor])).toEqual([
      ["z0", "#0000aa"],
      ["z1", "#00aa00"],
    ]);
  });

  describe("the zone under the pointer", () => {
    // Two overlapping squares, the second drawn on top; the first has a hole; a third zone in two parts.
    const Z0 = [quadrado(-51.172, -23.301, 0.002), quadrado(-51.1715, -23.3005, 0.0005)];
    const Z1 = [quadrado(-51.1705, -23.3005, 0.002)];
    const Z2 = [quadrado(-51.166, -23.301, 0.0005), quadrado(-51.164, -23.301, 0.0005)];
    const zonas: ZonaNaCamada[] = [Z0, Z1, Z2].map((aneis, i) => ({ id: `z${i}`, aneis, estilo: { weight: 4 } }));

    function clicarEm(lon: number, lat: number, deslocamento: Ponto = [0, 0], frente?: number) {
      const m = novoMapa([-23.3, -51.168], 16);
      const camada = new CamadaZonas(zonas).addTo(m);
      if (frente !== undefined) camada.trazerParaFrente(frente);
      const clicadas: number[] = [];
      camada.on("click", () => clicadas.push(camada.alvo));
      const p = m.latLngToContainerPoint([lat, lon]).add(deslocamento);
      camada.getPane()!.querySelector("canvas")!.dispatchEvent(new MouseEvent("click", { clientX: p.x, clientY: p.y, bubbles: true }));
      return clicadas;
    }

    test.each([
      { caso: "inside the first only", lon: -51.1718, lat: -23.3008, esperado: [0] },
      { caso: "where both overlap: the one on top", lon: -51.1702, lat: -23.3002, esperado: [1] },
      { caso: "where both overlap, the first brought to the front", lon: -51.1702, lat: -23.3002, frente: 0, esperado: [0] },
      { caso: "in the first's hole", lon: -51.17125, lat: -23.30025, esperado: [] },
      { caso: "in the second part of a two-part zone", lon: -51.16375, lat: -23.30075, esperado: [2] },
      { caso: "between the two parts", lon: -51.16475, lat: -23.30075, esperado: [] },
      { caso: "outside, within half the outline's width", lon: -51.166, lat: -23.30075, deslocamento: [-1.5, 0] as Ponto, esperado: [2] },
      { caso: "outside, past the outline", lon: -51.166, lat: -23.30075, deslocamento: [-3, 0] as Ponto, esperado: [] },
    ])("$caso", ({ lon, lat, deslocamento, frente, esperado }) => {
      expect(clicarEm(lon, lat, deslocamento, frente)).toEqual(esperado);
    });
  });
});
