// The zone editor in headless Chromium against a real service: zones from the satellite history
// of the example imagery catalogue, place search through the stub, a polygon drawn and cut with
// real pointer events on the drawing toolbar, a grid, the refusal of an unreachable catalogue,
// zones interpolated from a points shapefile written by ogr2ogr, save and reload.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { area } from "@turf/turf";
import type { GeometriaZona } from "../web/geo/tipos";
import { converterComGdal, exigirGdal, pastaTemporaria } from "../web/geo/teste/gdal";
import { iniciarCatalogoExemplo } from "../servico/testes/apoio/catalogo-exemplo";
import type { CatalogoStac } from "../servico/testes/apoio/catalogo-stac";
import { aguardarComposicao, MENSAGEM_COMPOSICAO_PREENCHENDO } from "../web/zonas/composicaoNdvi";
import { zonasDeRaster } from "../web/zonas/raster";
import type { Raster } from "../web/zonas/tipos";
import { LUGARES } from "./apoio/mapas";
import { ARTEFATOS, iniciarAmbiente, type Ambiente } from "./apoio/ambiente";
import { aguardar, rotulosDoMapa, semToasts } from "./apoio/telaZonas";
import { semAnimacoes, toast } from "./apoio/leituras";

const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", org: "Agro Sul Consultoria" };
const LONDRINA = LUGARES["londrina, pr"];
// Half the side of the square drawn around the map's centre, in pixels.
const MEIO_LADO = 180;
const ABAIXO_DO_CENTRO = 60;

let amb: Ambiente;
let catalogo: CatalogoStac | null = null;
let contornoExemplo: GeometriaZona;
let tmp: { dir: string; limpar: () => void };
let fieldId: string;
/** Turf's area of a stored geometry, in hectares: the measure the editor saves. */
const areaHa = (g: unknown) => area(g as GeometriaZona) / 10000;
let conjuntoId: string;
const pagina = () => amb.pagina;

async function centroDoMapa() {
  await pagina().locator(".leaflet-container").scrollIntoViewIfNeeded();
  const caixa = (await pagina().locator(".leaflet-container").boundingBox())!;
  return { x: caixa.x + caixa.width / 2, y: caixa.y + caixa.height / 2 };
}

/**
 * Clicks a square of vertices around a point a little below the map's centre (clear of the
 * toolbar's action buttons) and closes it on the first vertex.
 */
async function desenharQuadrado(meio: number) {
  const centro = await centroDoMapa();
  const c = { x: centro.x, y: centro.y + ABAIXO_DO_CENTRO };
  const vertices = [
    [c.x - meio, c.y - meio],
    [c.x + meio, c.y - meio],
    [c.x + meio, c.y + meio],
    [c.x - meio, c.y + meio],
    [c.x - meio, c.y - meio],
  ];
  for (const [x, y] of vertices) {
    await pagina().mouse.move(x, y, { steps: 4 });
    await pagina().mouse.down();
    await pagina().mouse.up();
    await pagina().waitForTimeout(60);
  }
}

const ferramenta = (icone: string) => pagina().locator(`.leaflet-pm-toolbar .leaflet-pm-icon-${icone}`);
const botao = (nome: string | RegExp) => pagina().getByRole("button", { name: nome });

async function buscarLocal(texto: string) {
  await pagina().getByLabel("Buscar local").fill(texto);
  await botao("Buscar").click();
}

/** The polygons on the page's last map, as GeoJSON geometries. */
const poligonosNoMapa = () =>
  pagina().evaluate(() => {
    const w = window as unknown as { L: typeof import("leaflet"); mapasLeaflet: import("leaflet").Map[] };
    const mapa = w.mapasLeaflet.at(-1)!;
    const saida: { type: string; coordinates: unknown[] }[] = [];
    mapa.eachLayer((l) => {
      if (l instanceof w.L.Polygon) saida.push(l.toGeoJSON().geometry as { type: string; coordinates: unknown[] });
    });
    return saida;
  });
const conjuntos = () => amb.dono.zones.list.query({ fieldId });
const tilesNoZoom = (z: number) => amb.stub.pedidos.filter((p) => p.tipo === "imagens" && p.tile?.z === z).length;

beforeAll(async () => {
  exigirGdal();
  tmp = pastaTemporaria();
  const exemplo = await iniciarCatalogoExemplo();
  catalogo = exemplo.catalogo;
  contornoExemplo = exemplo.contorno as GeometriaZona;
  // A short time-out: a search that fails is tried again 1, 3 and 9 s later.
  amb = await iniciarAmbiente(DONO, [...catalogo.argsServico(), "--prazo-imagens", "1"]);
  fieldId = await amb.criarTalhao("Talhão Norte");
}, 120000);

afterAll(async () => {
  await amb?.fechar();
  await catalogo?.parar();
  tmp?.limpar();
});

/** Chooses an entry of one of the editor's selects. */
async function escolherOpcao(rotulo: string, opcao: string) {
  await pagina().getByRole("combobox", { name: rotulo }).click();
  await pagina().getByRole("option", { name: opcao, exact: true }).click();
}

type Salvo = { features: { properties: Record<string, unknown>; geometry: GeometriaZona }[] };
const arred6 = (g: unknown): unknown => (Array.isArray(g) ? g.map(arred6) : typeof g === "number" ? Math.round(g * 1e6) / 1e6 : g);

describe("zone editor", () => {
  test("zones from the satellite history: k-means classes of the service's composite, cached per outline and months, saved", async () => {
    const satId = await amb.criarTalhao("Talhão Satélite", contornoExemplo);
    await amb.entrarComo(DONO, `/zonas/novo?field=${satId}`);
    await aguardar(async () => (await poligonosNoMapa()).length).toBe(1);
    const compostos = () => amb.chamadas.filter((c) => c === "zones.ndviComposite").length;
    const pedido = pagina().waitForRequest((r) => r.url().includes("/trpc/zones.ndviComposite") && r.method() === "POST");
    await botao("Gerar por satélite").click();
    const entrada = (await pedido).postDataJSON() as { contorno: GeometriaZona; meses: number; fieldId?: string };
    expect(entrada).toMatchObject({ meses: 24, fieldId: satId, contorno: { type: "Polygon" } });

    // What the page must have made of the very composite it was given.
    const esperadas = async (meses: number, nZonas: number) => {
      const raster = (await aguardarComposicao(() => amb.dono.zones.ndviComposite.mutate({ ...entrada, meses }))) as Raster;
      return zonasDeRaster(raster, { nZonas }).featureCollection.features;
    };
    const tres = await esperadas(24, 3);
    // The composite holds two levels, 0.55 over the field and 0.6 on its shadowed northern strip (13 % of
    // the cells): the k-means starting centres sit in the middle of equal-count slices, so both fall on 0.55.
    expect(tres).toHaveLength(1);
    expect(tres[0].properties.ndviMedio).toBeGreaterThan(0.55);
    expect(tres[0].properties.ndviMedio).toBeLessThan(0.6);
    expect(Math.abs(tres[0].properties.areaHa - 12)).toBeLessThan(1);
    await toast(pagina(), "1 zonas geradas do histórico de satélite (Zona 1 = menor vigor)").waitFor();
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1"]);
    const noMapa = await poligonosNoMapa();
    expect(noMapa.map((g) => g.type)).toEqual(["MultiPolygon"]);
    expect(noMapa.map((g) => g.coordinates)).toEqual(tres.map((f) => arred6(f.geometry.coordinates)));
    // The page asked again while the composite was being made.
    const primeiros = compostos();
    expect(primeiros).toBeGreaterThanOrEqual(1);

    // Another number of zones asks the service nothing; other months do.
    await semToasts(pagina());
    await escolherOpcao("Número de zonas por satélite", "2 zonas");
    await botao("Gerar por satélite").click();
    await toast(pagina(), "1 zonas geradas do histórico de satélite (Zona 1 = menor vigor)").waitFor();
    expect(compostos()).toBe(primeiros);
    await semToasts(pagina());
    await escolherOpcao("Período do histórico", "últimos 12 meses");
    await botao("Gerar por satélite").click();
    const doze = await esperadas(12, 2);
    await toast(pagina(), `${doze.length} zonas geradas do histórico de satélite (Zona 1 = menor vigor)`).waitFor();
    expect(compostos()).toBeGreaterThan(primeiros);
    // Twelve months leave out the oldest pass: 0.5 over the field, 0.55 on the strip.
    expect(doze.every((f) => f.properties.ndviMedio > 0.5 && f.properties.ndviMedio < 0.55)).toBe(true);
    await aguardar(async () => (await poligonosNoMapa()).map((g) => g.coordinates)).toEqual(doze.map((f) => arred6(f.geometry.coordinates)));

    await botao("Salvar").click();
    await toast(pagina(), "Zoneamento salvo").waitFor();
    const [resumo] = await amb.dono.zones.list.query({ fieldId: satId });
    const salvo = await amb.dono.zones.get.query({ id: resumo.id });
    expect(salvo).toMatchObject({ origem: "NDVI", nZonas: doze.length });
    const features = (salvo.geojson as Salvo).features;
    expect(features.map((f) => f.properties)).toEqual(
      doze.map((f, i) => ({ ...f.properties, id: `zona-${i + 1}`, nome: `Zona ${i + 1}`, numero: i + 1 })),
    );
    expect(features.map((f) => f.geometry.coordinates)).toEqual(doze.map((f) => arred6(f.geometry.coordinates)));
    // The zones cover the 12 ha field: the field's outline becomes their union, measured by Turf.
    const talhao = await amb.dono.fields.get.query({ id: satId });
    expect(talhao.areaHa).toBeCloseTo(areaHa(talhao.geojson), 6);
    expect(Math.abs(talhao.areaHa! - 12)).toBeLessThan(1);
  }, 120000);

  test("a new set for a field without outline: title, refusals of the generators and of saving", async () => {
    await amb.entrarComo(DONO, `/zonas/novo?field=${fieldId}`);
    await aguardar(() => pagina().locator("main h1").innerText()).toBe("Talhão Norte");
    expect(await pagina().locator("main").innerText()).toContain("Fazenda Boa Vista");
    await botao("Gerar grade").click();
    await toast(pagina(), "Desenhe primeiro o contorno do talhão.").waitFor();
    await botao("Gerar por satélite").click();
    await aguardar(() => toast(pagina(), "Desenhe primeiro o contorno do talhão.").count()).toBe(2);
    await botao("Salvar").click();
    await toast(pagina(), "Desenhe ou gere ao menos uma zona.").waitFor();
    expect(await conjuntos()).toEqual([]);
    const ferramentas = await pagina().locator(".leaflet-pm-toolbar a.leaflet-buttons-control-button").count();
    expect(ferramentas).toBe(5);
  });

  test("place search: not found, failed, found (flies to zoom 14) with the query as the service expects it", async () => {
    await buscarLocal("Atlantis");
    await toast(pagina(), "Local não encontrado.").waitFor();
    await buscarLocal("falha geral");
    await toast(pagina(), "Falha na busca de local.").waitFor();
    await buscarLocal("  Londrina, PR ");
    await aguardar(() => tilesNoZoom(14)).toBeGreaterThan(0);
    const busca = amb.stub.pedidos.filter((p) => p.servico === "busca").at(-1)!;
    expect(busca.consulta).toEqual([
      ["format", "json"],
      ["limit", "1"],
      ["countrycodes", "br"],
      ["q", "Londrina, PR"],
    ]);
    expect(busca.cabecalhos["accept-language"]).toBe("pt-BR");
    // Tiles around Londrina at zoom 14 (x = 5863, y = 9282 holds the city).
    await aguardar(() => amb.stub.pedidos.some((p) => p.tile?.z === 14 && Math.abs(p.tile.x - 5863) <= 3 && Math.abs(p.tile.y - 9282) <= 3)).toBe(true);
    await pagina().waitForTimeout(400);
  });

  test("draw a polygon and cut a hole with the toolbar, save: one zone with its hole, the field's outline and area", async () => {
    await semToasts(pagina());
    await ferramenta("polygon").click();
    await desenharQuadrado(MEIO_LADO);
    await aguardar(async () => (await poligonosNoMapa()).map((g) => [g.type, g.coordinates.length])).toEqual([["Polygon", 1]]);
    await ferramenta("cut").click();
    await desenharQuadrado(MEIO_LADO / 4);
    await aguardar(async () => (await poligonosNoMapa()).map((g) => [g.type, g.coordinates.length])).toEqual([["Polygon", 2]]);
    await botao("Salvar").click();
    await toast(pagina(), "Zoneamento salvo").waitFor();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/talhoes/${fieldId}/zonas$`));

    const lista = await conjuntos();
    expect(lista).toHaveLength(1);
    conjuntoId = lista[0].id;
    const salvo = await amb.dono.zones.get.query({ id: conjuntoId });
    expect(salvo).toMatchObject({ nome: "Talhão Norte", origem: "DESENHADO", nZonas: 1 });
    const [zona] = (salvo.geojson as { features: { properties: Record<string, unknown>; geometry: GeometriaZona }[] }).features;
    expect(zona.properties).toEqual({ id: "zona-1", nome: "Zona 1", numero: 1 });
    expect(zona.geometry.type).toBe("Polygon");
    const aneis = zona.geometry.coordinates as number[][][];
    expect(aneis).toHaveLength(2);
    for (const anel of aneis) expect(anel[0]).toEqual(anel.at(-1));
    // The drawn square holds Londrina's centre's surroundings, the hole is around the centre itself.
    const xs = aneis[0].map((p) => p[0]);
    expect(Math.min(...xs)).toBeLessThan(LONDRINA.lon);
    expect(Math.max(...xs)).toBeGreaterThan(LONDRINA.lon);
    const talhao = await amb.dono.fields.get.query({ id: fieldId });
    expect(talhao.geojson).toEqual(zona.geometry);
    expect(talhao.areaHa).toBeCloseTo(areaHa(zona.geometry), 6);
    expect(salvo.areaHa).toBeCloseTo(talhao.areaHa!, 6);
  });

  test("grid: refusals before any cell, then cells numbered on the map", async () => {
    await botao("Editar no mapa").click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/zonas/${conjuntoId}/editar$`));
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1"]);
    const ha = pagina().getByLabel("ha por célula (grade)");
    await ha.fill("0");
    await botao("Gerar grade").click();
    await toast(pagina(), "Informe os hectares por célula.").waitFor();
    await ha.fill("0.01");
    await botao("Gerar grade").click();
    await toast(pagina(), "Célula muito pequena para este talhão — aumente os ha por célula.").waitFor();
    await ha.fill("60");
    await botao("Gerar grade").click();
    const aviso = await toast(pagina(), /^\d+ zonas geradas$/).innerText();
    const n = Number(/(\d+) zonas geradas/.exec(aviso)![1]);
    expect(n).toBeGreaterThan(5);
    // Numbers show where they fit at the fitted view: every whole cell; slivers cut by the outline may not.
    await aguardar(async () => (await rotulosDoMapa(pagina())).length).toBeGreaterThan(n / 2);
    const numeros = (await rotulosDoMapa(pagina())).map(Number);
    expect(numeros).toEqual([...new Set(numeros)].sort((a, b) => a - b));
    expect(numeros.every((x) => Number.isInteger(x) && x >= 1 && x <= n)).toBe(true);
  });

  test("zones from the satellite history: an unreachable catalogue, the filling notice while the service tries again, then an error toast, the map as it was", async () => {
    await catalogo!.parar();
    catalogo = null;
    const antes = await rotulosDoMapa(pagina());
    await botao("Gerar por satélite").click();
    const preenchendo = pagina().locator("[data-aviso=composicao-preenchendo]");
    await preenchendo.waitFor();
    expect(await preenchendo.innerText()).toBe(MENSAGEM_COMPOSICAO_PREENCHENDO);
    await toast(pagina(), "Não foi possível consultar o catálogo de imagens de satélite").waitFor({ timeout: 40000 });
    expect(await preenchendo.count()).toBe(0);
    expect(await rotulosDoMapa(pagina())).toEqual(antes);
    await aguardar(() => botao("Gerar por satélite").isEnabled()).toBe(true);
  });

  test("zones interpolated from a points shapefile written by ogr2ogr; saved over the same set", async () => {
    const pontos = {
      type: "FeatureCollection",
      features: Array.from({ length: 12 }, (_, i) => ({
        type: "Feature",
        properties: { amostra: `A${i + 1}`, ph_agua: 4.6 + (i % 4) * 0.5 },
        geometry: { type: "Point", coordinates: [LONDRINA.lon - 0.009 + (i % 4) * 0.006, LONDRINA.lat - 0.006 + Math.floor(i / 4) * 0.006] },
      })),
    };
    const shp = converterComGdal(tmp.dir, pontos, "pontos.shp", ["-f", "ESRI Shapefile"]);
    await botao("Gerar por amostras").click();
    const dialogo = pagina().getByRole("dialog");
    await dialogo.locator('input[type="file"]').setInputFiles(["shp", "shx", "dbf", "prj"].map((e) => shp.replace(/shp$/, e)));
    await dialogo.getByText("12 pontos carregados").waitFor();
    expect(await dialogo.getByRole("combobox", { name: "Coluna com o valor" }).innerText()).toBe("ph_agua");
    await dialogo.getByRole("button", { name: "Gerar zonas" }).click();
    await toast(pagina(), "3 zonas geradas por interpolação (Zona 1 = menor valor)").waitFor();
    await dialogo.waitFor({ state: "detached" });
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1", "2", "3"]);
    await pagina().waitForLoadState("networkidle");
    await semAnimacoes(pagina());
    await pagina().screenshot({ path: ARTEFATOS + "editor-zonas.png" });

    await botao("Salvar").click();
    await toast(pagina(), "Zoneamento salvo").waitFor();
    expect((await conjuntos()).map((c) => c.id)).toEqual([conjuntoId]);
    const salvo = await amb.dono.zones.get.query({ id: conjuntoId });
    expect(salvo).toMatchObject({ origem: "INTERPOLACAO", nZonas: 3 });
    const features = (salvo.geojson as { features: { properties: Record<string, unknown> }[] }).features;
    expect(features.map((f) => [f.properties.id, f.properties.nome, f.properties.numero])).toEqual([
      ["zona-1", "Zona 1", 1],
      ["zona-2", "Zona 2", 2],
      ["zona-3", "Zona 3", 3],
    ]);
    const talhao = await amb.dono.fields.get.query({ id: fieldId });
    expect(talhao.areaHa).toBeCloseTo(areaHa(talhao.geojson), 6);
  });

  test("no request left the machine and the page raised no error", () => {
    expect(amb.stub.bloqueados).toEqual([]);
    expect(amb.errosPagina).toEqual([]);
  });
});
