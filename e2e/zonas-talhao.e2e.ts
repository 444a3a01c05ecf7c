// The field page, its zones tab and the zone-set page against a real service: tabs, uploads of
// files written by GDAL (zipped UTM shapefile with .prj, KMZ, refusals), KML export read by
// ogrinfo, delete with confirmation and the role gates.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { join } from "node:path";
import JSZip from "jszip";
import { bbox } from "@turf/turf";
import { areaGeometriaHa } from "../web/geo/area";
import type { GeometriaZona } from "../web/geo/tipos";
import { converterComGdal, exigirGdal, gravar, lerBytes, lerComGdal, pastaTemporaria, validadeNoGdal } from "../web/geo/teste/gdal";
import { ARTEFATOS, iniciarAmbiente, type Ambiente } from "./apoio/ambiente";
import { aguardar, pixelsDaCor, rotulosDoMapa } from "./apoio/telaZonas";
import { semAnimacoes, toast } from "./apoio/leituras";

const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", org: "Agro Sul Consultoria" };
const VISUALIZADOR = { nome: "Caio Viana", email: "caio@agrosul.com.br", senha: "so-leitura-1" };
const AGRONOMO = { nome: "Beatriz Lima", email: "bia@agrosul.com.br", senha: "agronoma-22" };
const VERDE_ZONA: [number, number, number] = [52, 211, 153];

let amb: Ambiente;
let tmp: { dir: string; limpar: () => void };
const pagina = () => amb.pagina;

const quadrado = (lon: number, lat: number, lado = 0.004) => [
  [[lon, lat], [lon + lado, lat], [lon + lado, lat + lado], [lon, lat + lado], [lon, lat]],
];
const DUAS_ZONAS = {
  type: "FeatureCollection",
  features: [
    { type: "Feature", properties: { nome: "Zona 1" }, geometry: { type: "Polygon", coordinates: quadrado(-51.17, -23.31) } },
    { type: "Feature", properties: { nome: "Zona 2" }, geometry: { type: "Polygon", coordinates: quadrado(-51.166, -23.31) } },
  ],
};
const UNIAO_ESPERADA: GeometriaZona = {
  type: "Polygon",
  coordinates: [[[-51.17, -23.31], [-51.162, -23.31], [-51.162, -23.306], [-51.17, -23.306], [-51.17, -23.31]]],
};

/** A zipped shapefile set reprojected by ogr2ogr to SIRGAS 2000 / UTM 22S; without its .prj when asked. */
async function shapefileUtm(nome: string, comPrj: boolean): Promise<string> {
  const shp = converterComGdal(tmp.dir, DUAS_ZONAS, `${nome}.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31982", "-lco", "ENCODING=UTF-8"]);
  const zip = new JSZip();
  for (const ext of ["shp", "shx", "dbf", ...(comPrj ? ["prj"] : [])]) zip.file(`${nome}/${nome}.${ext}`, lerBytes(shp.replace(/\.shp$/, `.${ext}`)));
  return gravar(tmp.dir, `${nome}.zip`, await zip.generateAsync({ type: "uint8array" }));
}

/** A KMZ whose doc.kml is written by ogr2ogr from the given collection. */
async function kmz(nome: string, colecao: object): Promise<string> {
  const kml = converterComGdal(tmp.dir, colecao, `${nome}.kml`, ["-f", "KML"]);
  const zip = new JSZip().file("doc.kml", lerBytes(kml));
  return gravar(tmp.dir, `${nome}.kmz`, await zip.generateAsync({ type: "uint8array" }));
}

const lerNumeroPtBr = (t: string) => Number(t.replace(/\./g, "").replace(",", "."));
const enviar = async (...caminhos: string[]) => pagina().locator('input[type="file"]').setInputFiles(caminhos);
const conjuntos = (fieldId: string) => amb.dono.zones.list.query({ fieldId });

beforeAll(async () => {
  exigirGdal();
  tmp = pastaTemporaria();
  amb = await iniciarAmbiente(DONO);
  await amb.dono.org.createMember.mutate({ ...VISUALIZADOR, role: "VISUALIZADOR" });
  await amb.dono.org.createMember.mutate({ ...AGRONOMO, role: "AGRONOMO" });
}, 120000);

afterAll(async () => {
  await amb?.fechar();
  tmp?.limpar();
});

describe("field page and zones tab", () => {
  let fieldId: string;

  test("header with the field and its farm; an unknown tab shows the zones, /historico the history", async () => {
    fieldId = await amb.criarTalhao("Talhão 1");
    await amb.entrarComo(DONO, `/talhoes/${fieldId}/qualquer`);
    await aguardar(() => pagina().locator("main h1").innerText()).toContain("Talhão 1");
    await aguardar(() => pagina().locator("main").innerText()).toContain("Fazenda Boa Vista");
    const aba = (nome: string) => pagina().getByRole("tab", { name: nome });
    await aguardar(() => aba("Zonas").getAttribute("aria-selected")).toBe("true");
    await pagina().getByText("Este talhão ainda não tem zonas").waitFor();

    await aba("Histórico").click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/talhoes/${fieldId}/historico$`));
    expect(await aba("Histórico").getAttribute("aria-selected")).toBe("true");
    await aba("Zonas").click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/talhoes/${fieldId}$`));
  });

  test("UTM shapefile without .prj: refused with the import's message, nothing written", async () => {
    await enviar(await shapefileUtm("sem-prj", false));
    await toast(pagina(), "não parecem estar em WGS84").waitFor();
    expect(await conjuntos(fieldId)).toEqual([]);
    expect((await amb.dono.fields.get.query({ id: fieldId })).geojson ?? null).toBeNull();
  });

  test("a zone whose outline crosses itself (invalid for GDAL too): refused naming it, nothing written", async () => {
    const gravata = [[-51.166, -23.31], [-51.162, -23.306], [-51.162, -23.31], [-51.166, -23.306], [-51.166, -23.31]];
    const colecao = { ...DUAS_ZONAS, features: [DUAS_ZONAS.features[0], { ...DUAS_ZONAS.features[1], geometry: { type: "Polygon", coordinates: [gravata] } }] };
    expect(validadeNoGdal(tmp.dir, colecao)).toEqual([true, false]);
    await enviar(converterComGdal(tmp.dir, colecao, "cruzada.geojson", ["-f", "GeoJSON"]));
    await toast(pagina(), 'A zona "Zona 2" tem o contorno cruzado sobre si mesmo; corrija-a no arquivo antes de importar.').waitFor();
    expect(await conjuntos(fieldId)).toEqual([]);
    expect((await amb.dono.fields.get.query({ id: fieldId })).geojson ?? null).toBeNull();
  });

  test("points only: no zone found, nothing created", async () => {
    const pontos = { type: "FeatureCollection", features: [{ type: "Feature", properties: { nome: "P1" }, geometry: { type: "Point", coordinates: [-51.1, -23.3] } }] };
    await enviar(converterComGdal(tmp.dir, pontos, "pontos.kml", ["-f", "KML"]));
    await toast(pagina(), "Nenhuma zona encontrada no arquivo.").waitFor();
    expect(await conjuntos(fieldId)).toEqual([]);
  });

  test("zipped UTM shapefile with .prj: a set of two zones, drawn; the union is the field's outline", async () => {
    await enviar(await shapefileUtm("talhao-utm", true));
    await toast(pagina(), "Zonas enviadas").waitFor();
    const esperada = areaGeometriaHa(UNIAO_ESPERADA);
    await aguardar(() => pagina().locator("main").innerText()).toMatch(/2 zonas · [\d,]+ ha/);
    expect(lerNumeroPtBr(/2 zonas · ([\d,]+) ha/.exec(await pagina().locator("main").innerText())![1])).toBeCloseTo(esperada, 1);
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1", "2"]);
    await aguardar(() => pixelsDaCor(pagina(), VERDE_ZONA)).toBeGreaterThan(5000);

    const [conjunto] = await conjuntos(fieldId);
    const detalhe = await amb.dono.zones.get.query({ id: conjunto.id });
    expect(detalhe).toMatchObject({ origem: "UPLOAD", nZonas: 2, nome: `Zonas ${new Date().getFullYear()}` });
    const talhao = await amb.dono.fields.get.query({ id: fieldId });
    const contorno = talhao.geojson as GeometriaZona;
    // GDAL's round trip through UTM leaves the shared edge apart by a few 1e-15 degrees, so the union may
    // keep two parts; it covers the two zones and nothing more.
    expect(["Polygon", "MultiPolygon"]).toContain(contorno.type);
    const [esperado, obtido] = [bbox(UNIAO_ESPERADA), bbox(contorno)];
    expect(obtido.map((x, i) => Math.abs(x - esperado[i]) < 1e-9)).toEqual([true, true, true, true]);
    expect(talhao.areaHa).toBeCloseTo(esperada, 1);
    expect(areaGeometriaHa(contorno)).toBeCloseTo(talhao.areaHa!, 6);
    await semAnimacoes(pagina());
    await pagina().screenshot({ path: ARTEFATOS + "talhao-zonas.png" });
  });

  test("Exportar KML: named by the field, zones and numbered points that ogrinfo reads", async () => {
    const [download] = await Promise.all([pagina().waitForEvent("download"), pagina().getByRole("button", { name: "Exportar KML" }).click()]);
    expect(download.suggestedFilename()).toBe("Talh_o_1.kml");
    const caminho = join(tmp.dir, "exportado.kml");
    await download.saveAs(caminho);
    expect(lerComGdal(caminho, "Perímetros").map((f) => [f.properties.Name, f.geometry?.type])).toEqual([
      ["Zona 1", "Polygon"],
      ["Zona 2", "Polygon"],
    ]);
    expect(lerComGdal(caminho, "Pontos de coleta").map((f) => [f.properties.Name, f.geometry?.type])).toEqual([
      ["1", "Point"],
      ["2", "Point"],
    ]);
  });

  test("Excluir asks first: cancelled keeps the set, confirmed removes it", async () => {
    await pagina().getByRole("button", { name: "Excluir" }).click();
    const dialogo = pagina().getByRole("dialog");
    await dialogo.getByText("Excluir o mapa de zonas?").waitFor();
    expect(await dialogo.innerText()).toMatch(/2 zonas · [\d,]+ ha/);
    await pagina().keyboard.press("Escape");
    await dialogo.waitFor({ state: "detached" });
    expect(await conjuntos(fieldId)).toHaveLength(1);

    await pagina().getByRole("button", { name: "Excluir" }).click();
    await dialogo.getByRole("button", { name: "Excluir" }).click();
    await toast(pagina(), "Excluído").waitFor();
    await pagina().getByText("Este talhão ainda não tem zonas").waitFor();
    expect(await conjuntos(fieldId)).toEqual([]);
  });

  test("KMZ from GDAL with a line besides the zones: warning shown, the zones saved", async () => {
    const comLinha = {
      ...DUAS_ZONAS,
      features: [...DUAS_ZONAS.features, { type: "Feature", properties: { nome: "estrada" }, geometry: { type: "LineString", coordinates: [[-51.17, -23.3], [-51.16, -23.3]] } }],
    };
    await enviar(await kmz("zonas", comLinha));
    await toast(pagina(), "Zonas enviadas").waitFor();
    await toast(pagina(), /Feição 3 ignorada/).waitFor();
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1", "2"]);
    expect((await conjuntos(fieldId))[0].nZonas).toBe(2);
  });

  test("buttons lead to the editor", async () => {
    const [conjunto] = await conjuntos(fieldId);
    await pagina().getByRole("button", { name: "Editar no mapa" }).click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/zonas/${conjunto.id}/editar$`));
    const vazio = await amb.criarTalhao("Talhão vazio");
    await amb.abrir(`/talhoes/${vazio}`);
    await pagina().getByRole("button", { name: "Desenhar / gerar no mapa" }).click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/zonas/novo\\?field=${vazio}$`));
  });

  test("role gates: a viewer sees only the export; an agronomist edits but cannot delete", async () => {
    const vazio = await amb.criarTalhao("Talhão sem zonas");
    await amb.entrarComo(VISUALIZADOR, `/talhoes/${vazio}`);
    await pagina().getByText("Este talhão ainda não tem zonas").waitFor();
    expect(await pagina().locator("main button, main label").allInnerTexts()).not.toContain("Subir arquivo");
    expect(await pagina().getByRole("button", { name: "Desenhar / gerar no mapa" }).count()).toBe(0);

    await amb.abrir(`/talhoes/${fieldId}`);
    await pagina().getByRole("button", { name: "Exportar KML" }).waitFor();
    expect(await pagina().getByRole("button", { name: /Editar no mapa|Excluir/ }).count()).toBe(0);
    // The editor's address typed by hand leads a viewer back to the fields.
    const [conjunto] = await conjuntos(fieldId);
    for (const rota of [`/zonas/novo?field=${vazio}`, `/zonas/${conjunto.id}/editar`]) {
      await amb.abrir(rota);
      await aguardar(() => pagina().url()).toMatch(/#\/talhoes$/);
    }

    await amb.entrarComo(AGRONOMO, `/talhoes/${fieldId}`);
    await pagina().getByRole("button", { name: "Editar no mapa" }).waitFor();
    expect(await pagina().getByRole("button", { name: "Excluir" }).count()).toBe(0);
  });
});

describe("zone-set page", () => {
  test("the set's name, field, farm, count, area and origin over the map", async () => {
    const fieldId = await amb.criarTalhao("Talhão 9", undefined, "Fazenda Santa Rita");
    await amb.dono.zones.create.mutate({ fieldId, nome: "Zonas safra 26", origem: "GRADE", geojson: DUAS_ZONAS, nZonas: 2, areaHa: 32.8 });
    const [conjunto] = await conjuntos(fieldId);
    await amb.entrarComo(DONO, `/zonas/${conjunto.id}`);
    await aguardar(() => pagina().locator("main h1").innerText()).toBe("Zonas safra 26");
    expect(await pagina().locator("main").innerText()).toMatch(/Talhão 9 · Fazenda Santa Rita · 2 zonas · 32,8 ha\s+GRADE/);
    await aguardar(() => rotulosDoMapa(pagina())).toEqual(["1", "2"]);
    await pagina().getByRole("button", { name: "Voltar" }).click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/talhoes/${fieldId}/zonas$`));
  });

  test("an unknown id keeps the title and shows the service's message instead of the map", async () => {
    await amb.abrir("/zonas/nao-existe");
    await aguardar(() => pagina().locator("main .text-destructive").innerText()).not.toBe("");
    expect(await pagina().locator("main h1").innerText()).toBe("Zoneamento");
    expect(await pagina().locator(".leaflet-container").count()).toBe(0);
  });

  test("no request left the machine and the page raised no error", () => {
    expect(amb.stub.bloqueados).toEqual([]);
    expect(amb.errosPagina).toEqual([]);
  });
});
