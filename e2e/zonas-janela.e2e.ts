// The zones inside the desktop window: a field's zones tab draws its zone set over imagery
// tiles that the window fetches from the loopback map stub (its outside hosts rewritten there);
// a zipped UTM shapefile chosen in the native file chooser becomes a field's zones and outline;
// the sampling plan's CSV, KML and shapefile land in the download folder and GDAL reads them; a
// zip of two polygon sets is refused naming them, with nothing saved; a KMZ of 20,000 zones
// uploads in a few seconds, its outline united in a worker.
import { afterAll, beforeAll, expect, test } from "vitest";
import { mkdir } from "node:fs/promises";
import { readFileSync } from "node:fs";
import JSZip from "jszip";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { areaGeometriaHa } from "../web/geo/area";
import type { GeometriaZona } from "../web/geo/tipos";
import { converterComGdal, dentroDoZip, exigirGdal, gravar, lerBytes, lerComGdal, pastaTemporaria } from "../web/geo/teste/gdal";
import { LER_ENVIO, OBSERVAR_ENVIO, REGISTRAR_TRABALHADORES, gradeDeZonas, kmzDasZonas, type TempoEnvio } from "./apoio/envioZonas";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";

const ARTEFATOS = new URL("../artefatos/", import.meta.url).pathname;
const DONO = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };

let servico: Servico;
let stub: StubMapas;
let janela: Janela;
let dono: ReturnType<Servico["cliente"]>;
let tmp: { dir: string; limpar: () => void };
let fieldId: string;
let vazioId: string;
let grandeId: string;

const quadrado = (lon: number) => [[[lon, -23.31], [lon + 0.004, -23.31], [lon + 0.004, -23.306], [lon, -23.306], [lon, -23.31]]];
const DUAS_ZONAS = {
  type: "FeatureCollection",
  features: [0, 1].map((i) => ({ type: "Feature", properties: { nome: `Zona ${i + 1}` }, geometry: { type: "Polygon", coordinates: quadrado(-51.17 + i * 0.004) } })),
};

beforeAll(async () => {
  exigirGdal();
  tmp = pastaTemporaria();
  await mkdir(ARTEFATOS, { recursive: true });
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login" });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  dono = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken);
  await dono.producers.create.mutate({ nome: "Produtor" });
  const [produtor] = await dono.producers.list.query();
  await dono.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Prado" });
  const [fazenda] = await dono.farms.list.query();
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão da Janela" });
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão do Arquivo" });
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão Grande" });
  const talhoes = await dono.fields.list.query();
  fieldId = talhoes.find((t) => t.nome === "Talhão da Janela")!.id;
  vazioId = talhoes.find((t) => t.nome === "Talhão do Arquivo")!.id;
  grandeId = talhoes.find((t) => t.nome === "Talhão Grande")!.id;
  await dono.zones.create.mutate({ fieldId, nome: "Zonas", origem: "UPLOAD", geojson: DUAS_ZONAS, nZonas: 2, areaHa: 36 });

  janela = await abrirJanela({ servico: servico.base, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem }, scriptsIniciais: [REGISTRAR_TRABALHADORES] });
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", DONO.email);
  await janela.preencher("#login-senha", DONO.senha);
  await janela.clicarTexto("Entrar", "button");
  await janela.esperar(`return [...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair");`);
}, 120000);

afterAll(async () => {
  await janela?.fechar();
  await stub?.fechar();
  await servico?.parar();
  tmp?.limpar();
});

const irPara = (rota: string) => janela.avaliar(`location.hash = ${JSON.stringify("#" + rota)};`);
const rotulos = (n: number) =>
  janela.esperar<string[]>(
    `const r = [...document.querySelectorAll(".leaflet-marker-pane [data-rotulos] > div:not([hidden])")].map((e) => e.textContent);
     return r.length === ${n} && r;`,
    30000,
  );
/** Presses a button of the page and returns the file it put in the download folder. */
function baixar(botao: string) {
  return janela.baixar(() => janela.clicarTexto(botao, "button"));
}
const esperarTexto = (texto: string) => janela.esperar(`return document.body.innerText.includes(${JSON.stringify(texto)});`, 30000);

test("a field's zones tab inside the window: the zones drawn with their numbers over the stub's imagery", async () => {
  await irPara(`/talhoes/${fieldId}`);
  expect(await rotulos(2)).toEqual(["1", "2"]);
  // Pixels of the zone fill (#34d399) on the map's canvas.
  const pintados = await janela.esperar<number>(
    `let n = 0;
     for (const c of document.querySelectorAll(".leaflet-overlay-pane canvas")) {
       const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
       for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 0 && Math.abs(d[i] - 52) + Math.abs(d[i + 1] - 211) + Math.abs(d[i + 2] - 153) < 40) n++;
     }
     return n > 5000 && n;`,
    30000,
  );
  expect(pintados).toBeGreaterThan(5000);
  await janela.esperar(`return [...document.querySelectorAll(".leaflet-tile-loaded")].length > 0;`, 30000);
  expect(stub.pedidos.some((p) => p.tipo === "imagens")).toBe(true);
  expect(await janela.avaliar(`return document.querySelector("main").innerText.includes("2 zonas")`)).toBe(true);
  // A real pointer event on the map, then a moment for the window to repaint before the capture.
  await janela.clicar(".leaflet-container");
  await new Promise((ok) => setTimeout(ok, 1500));
  await janela.capturar(ARTEFATOS + "janela-zonas.png");
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
}, 180000);

test("in the window: a zipped UTM shapefile from the file chooser becomes the zones and the outline; the sampling files land in the download folder", async () => {
  // Two squares side by side, reprojected by ogr2ogr to SIRGAS 2000 / UTM 22S, zipped with their .prj.
  const shp = converterComGdal(tmp.dir, DUAS_ZONAS, "glebas.shp", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31982"]);
  const zip = new JSZip();
  for (const ext of ["shp", "shx", "dbf", "prj"]) zip.file(`glebas.${ext}`, lerBytes(shp.replace(/\.shp$/, `.${ext}`)));
  const arquivo = gravar(tmp.dir, "glebas.zip", await zip.generateAsync({ type: "uint8array" }));

  await irPara(`/talhoes/${vazioId}`);
  await esperarTexto("Este talhão ainda não tem zonas");
  janela.aoEscolherArquivos([arquivo]);
  await janela.clicarTexto("Subir arquivo", "label");
  await esperarTexto("Zonas enviadas");
  expect(await rotulos(2)).toEqual(["1", "2"]);
  const [conjunto] = await dono.zones.list.query({ fieldId: vazioId });
  expect(conjunto).toMatchObject({ nZonas: 2, origem: "UPLOAD" });
  const talhao = await dono.fields.get.query({ id: vazioId });
  const contorno = talhao.geojson as GeometriaZona;
  expect(contorno.type).toBe("Polygon");
  // Back in degrees: the union spans both squares.
  const lons = (contorno.coordinates as number[][][])[0].map((p) => p[0]);
  expect(Math.min(...lons)).toBeCloseTo(-51.17, 6);
  expect(Math.max(...lons)).toBeCloseTo(-51.162, 6);
  expect(talhao.areaHa).toBeCloseTo(areaGeometriaHa(contorno), 6);

  await irPara(`/talhoes/${vazioId}/amostragem`);
  await esperarTexto("2 ponto(s) — arraste para ajustar.");
  const csv = await baixar("CSV");
  expect(csv.nome).toBe("Talh_o_do_Arquivo-amostragem.csv");
  const linhas = readFileSync(csv.caminho, "utf8").split("\n");
  expect(linhas.map((l) => l.split(",")[0])).toEqual(["id", "1", "2"]);
  const [, lat1, lon1] = linhas[1].split(",").map(Number);
  expect([lat1, lon1]).toEqual([expect.closeTo(-23.308, 6), expect.closeTo(-51.168, 6)]);

  const kml = await baixar("KML");
  expect(kml.nome).toBe("Talh_o_do_Arquivo-amostragem.kml");
  expect(lerComGdal(kml.caminho, "Pontos de coleta").map((f) => f.properties.Name)).toEqual(["1", "2"]);
  expect(lerComGdal(kml.caminho, "Perímetros")).toHaveLength(2);

  const pontos = await baixar("Shapefile");
  expect(pontos.nome).toBe("talhao_do_arquivo_amostragem.zip");
  const feicoes = lerComGdal(dentroDoZip(pontos.caminho, "talhao_do_arquivo_amostragem.shp"));
  expect(feicoes.map((f) => [f.properties.ID, f.geometry?.type])).toEqual([
    ["1", "Point"],
    ["2", "Point"],
  ]);
  expect((feicoes[0].geometry!.coordinates as number[])[0]).toBeCloseTo(lon1, 9);
  // Software painting under the virtual display lags behind the page: the picture waits for it.
  await new Promise((ok) => setTimeout(ok, 2000));
  await janela.capturar(ARTEFATOS + "janela-amostragem.png");
  expect(janela.dialogos.map((d) => d.tipo)).toEqual(["arquivos"]);
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
}, 180000);

test("in the window: a zip of two polygon sets (SAD69 / UTM 23S with .prj, lon/lat without) is refused naming the sets; nothing is saved and the outline stays", async () => {
  const quadrado23 = (lon: number, lado = 0.004) => [[[lon, -22.9], [lon + lado, -22.9], [lon + lado, -22.9 + lado], [lon, -22.9 + lado], [lon, -22.9]]];
  const CONTORNO: GeometriaZona = { type: "Polygon", coordinates: quadrado23(-45.01, 0.02) };
  const poligonos = (...nomes: string[]) => ({
    type: "FeatureCollection",
    features: nomes.map((nome, i) => ({ type: "Feature", properties: { nome }, geometry: { type: "Polygon", coordinates: quadrado23(-45 + i * 0.004) } })),
  });
  await mkdir(`${tmp.dir}/cruzado`, { recursive: true });
  const zonas = converterComGdal(tmp.dir, poligonos("Sede", "Baixada"), "cruzado/zonas.shp", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29193"]);
  const contorno = converterComGdal(tmp.dir, poligonos("Contorno"), "cruzado/contorno.shp", ["-f", "ESRI Shapefile"]);
  const zip = new JSZip();
  for (const ext of ["shp", "shx", "dbf", "prj"]) zip.file(`zonas.${ext}`, lerBytes(zonas.replace(/\.shp$/, `.${ext}`)));
  for (const ext of ["shp", "shx", "dbf"]) zip.file(`contorno.${ext}`, lerBytes(contorno.replace(/\.shp$/, `.${ext}`)));
  const arquivo = gravar(tmp.dir, "cruzado.zip", await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" }));

  const [fazenda] = await dono.farms.list.query();
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão Cruzado" });
  const id = (await dono.fields.list.query()).find((t) => t.nome === "Talhão Cruzado")!.id;
  await dono.fields.update.mutate({ id, geojson: CONTORNO, areaHa: areaGeometriaHa(CONTORNO) });
  const antes = await dono.fields.get.query({ id });

  await irPara(`/talhoes/${id}`);
  await esperarTexto("Este talhão ainda não tem zonas");
  const dialogos = janela.dialogos.length;
  janela.aoEscolherArquivos([arquivo]);
  await janela.clicarTexto("Subir arquivo", "label");
  await esperarTexto('Há mais de um shapefile com polígonos ("zonas", "contorno"); envie só o conjunto que quer importar.');
  expect(janela.dialogos.slice(dialogos).map((d) => d.tipo)).toEqual(["arquivos"]);
  expect(await janela.avaliar(`return document.body.innerText.includes("Zonas enviadas")`)).toBe(false);
  expect(await dono.zones.list.query({ fieldId: id })).toEqual([]);
  const depois = await dono.fields.get.query({ id });
  expect([depois.geojson, depois.areaHa]).toEqual([antes.geojson, antes.areaHa]);
  expect(depois.geojson).toEqual(CONTORNO);
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
}, 180000);

test("in the window: a KMZ of 20,000 zones (the program's own export) uploads in under 5 s; the outline is the grid's, united in a worker", async () => {
  const { zonas, contorno } = gradeDeZonas(200, 100);
  const arquivo = gravar(tmp.dir, "grade.kmz", await kmzDasZonas(zonas));
  await irPara(`/talhoes/${grandeId}`);
  await esperarTexto("Este talhão ainda não tem zonas");
  await janela.avaliar(OBSERVAR_ENVIO);
  janela.aoEscolherArquivos([arquivo]);
  await janela.clicarTexto("Subir arquivo", "label");
  const tempo = await janela.esperar<TempoEnvio>(LER_ENVIO, 120000);
  console.log(`envio de 20.000 zonas na janela: ${JSON.stringify(Object.fromEntries(Object.entries(tempo).map(([k, v]) => [k, Math.round(v)])))} ms`);
  expect(tempo.total).toBeLessThan(5000);

  const [conjunto] = await dono.zones.list.query({ fieldId: grandeId });
  expect(conjunto).toMatchObject({ nZonas: 20000, origem: "UPLOAD" });
  const talhao = await dono.fields.get.query({ id: grandeId });
  // One rectangle: the grid's corners, counter-clockwise from the south-west one, no vertex between them.
  expect(talhao.geojson).toEqual({ type: "Polygon", coordinates: [contorno] });
  expect(talhao.areaHa).toBeCloseTo(areaGeometriaHa({ type: "Polygon", coordinates: [contorno] }), 6);
  expect(conjunto.areaHa).toBeCloseTo(talhao.areaHa!, 1);
  expect(await janela.avaliar<string[]>("return window.__trabalhadores")).toContainEqual(expect.stringMatching(/trabalhadorUniao-[\w-]+\.js$/));
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
}, 240000);
