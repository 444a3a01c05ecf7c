// The sampling tab against a real service: points per zone and per grid cell, a marker dragged
// with the real pointer, depths, CSV/KML/SHP downloads (KML and SHP read by ogrinfo), saving the
// plan, collections recorded on the field, and scheduling and removing a collection day.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { dentroDoZip, exigirGdal, lerComGdal, pastaTemporaria } from "../web/geo/teste/gdal";
import { ARTEFATOS, iniciarAmbiente, type Ambiente } from "./apoio/ambiente";
import { aguardar, semToasts } from "./apoio/telaZonas";
import { semAnimacoes, toast } from "./apoio/leituras";

const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", org: "Agro Sul Consultoria" };
const COLETOR = { nome: "Ana Coletora", email: "ana@agrosul.com.br", senha: "coleta-campo-1" };

let amb: Ambiente;
let tmp: { dir: string; limpar: () => void };
const pagina = () => amb.pagina;

const quadrado = (lon: number, lat: number, lado = 0.004) => [
  [[lon, lat], [lon + lado, lat], [lon + lado, lat + lado], [lon, lat + lado], [lon, lat]],
];
const zonas = (nomes: string[]) => ({
  type: "FeatureCollection",
  features: nomes.map((nome, i) => ({ type: "Feature", properties: { nome }, geometry: { type: "Polygon", coordinates: quadrado(-51.17 + i * 0.004, -23.31) } })),
});

async function talhaoComZonas(nome: string, nomesZonas: string[]): Promise<string> {
  const fieldId = await amb.criarTalhao(nome);
  await amb.dono.zones.create.mutate({ fieldId, nome: "Zonas", origem: "UPLOAD", geojson: zonas(nomesZonas), nZonas: nomesZonas.length, areaHa: 50 });
  return fieldId;
}

const marcadores = () => pagina().locator(".leaflet-marker-pane .leaflet-marker-icon");
const marcador = (id: string) => marcadores().filter({ hasText: new RegExp(`^${id}$`) });
const corDoMarcador = (id: string) => marcador(id).locator("div").evaluate((e) => getComputedStyle(e).backgroundColor);
const contagem = () => pagina().getByText(/ponto\(s\) — arraste para ajustar\./).innerText();

async function baixar(p: Page, botao: string): Promise<{ nome: string; caminho: string }> {
  const [download] = await Promise.all([p.waitForEvent("download"), p.getByRole("button", { name: botao, exact: true }).click()]);
  const caminho = join(tmp.dir, download.suggestedFilename());
  await download.saveAs(caminho);
  return { nome: download.suggestedFilename(), caminho };
}

beforeAll(async () => {
  exigirGdal();
  tmp = pastaTemporaria();
  amb = await iniciarAmbiente(DONO);
  await amb.dono.org.createMember.mutate({ ...COLETOR, role: "OPERADOR" });
}, 120000);

afterAll(async () => {
  await amb?.fechar();
  tmp?.limpar();
});

describe("sampling plan tab", () => {
  let fieldId: string;

  test("a field without zone sets: the empty state leads to the zones tab, the field is not read", async () => {
    const vazio = await amb.criarTalhao("Talhão sem zonas");
    await amb.entrarComo(DONO, `/talhoes/${vazio}/amostragem`);
    await pagina().getByText("Defina as zonas primeiro").waitFor();
    expect(amb.chamadas.filter((c) => c === "fields.get")).toHaveLength(1); // the page header's own
    await pagina().getByRole("button", { name: "Ir para Zonas" }).click();
    await aguardar(() => pagina().url()).toMatch(new RegExp(`#/talhoes/${vazio}$`));
  });

  test("one point per zone named by the zone's number, collected points in green, distinct collected count", async () => {
    fieldId = await talhaoComZonas("Talhão 1", ["Zona 1", "Zona 2", "Zona 3"]);
    const coletas = [
      { pontoId: "2", coletadoEm: "2026-03-09T14:05:00Z", lat: -23.3, lon: -51.1, profundidade: "0-20", codigoBag: "B-17", nota: "solo úmido\nperto da cerca", fotoUrl: `${amb.stub.origem}/fotos/p2.jpg` },
      { pontoId: "2", coletadoEm: "2026-03-09T14:09:00Z", lat: -23.3, lon: -51.1, profundidade: "20-40", fotoUrl: "javascript:alert(1)" },
      { pontoId: "9", coletadoEm: "quando?", lat: -23.3, lon: -51.1 },
    ];
    amb.servico.sql(`UPDATE talhoes SET coletas = '${JSON.stringify(coletas)}' WHERE id = '${fieldId}'`);
    await amb.abrir(`/talhoes/${fieldId}/amostragem`);
    await aguardar(contagem).toBe("3 ponto(s) — arraste para ajustar.");
    expect(await marcadores().allInnerTexts()).toEqual(["1", "2", "3"]);
    expect(await corDoMarcador("2")).toBe("rgb(22, 163, 74)");
    expect(await corDoMarcador("1")).toBe("rgb(245, 158, 11)");
    const cartao = pagina().getByText("Coletas de campo").locator("xpath=ancestor::div[contains(@class,'rounded-xl')][1]");
    expect(await cartao.innerText()).toContain("1/3 ponto(s) coletado(s) pelo app");
    expect(await cartao.innerText()).toContain("Ponto 2 · 0-20");
    expect(await cartao.innerText()).toContain("Saco: B-17");
    expect(await cartao.locator("a").evaluateAll((as) => as.map((a) => [a.getAttribute("href"), a.getAttribute("target"), a.getAttribute("rel")]))).toEqual([
      [`${amb.stub.origem}/fotos/p2.jpg`, "_blank", "noreferrer noopener"],
    ]);
    expect(await cartao.getByAltText("Foto do ponto 2").count()).toBe(1);
  });

  test("dragging a marker with the pointer, a depth more; CSV, KML and shapefile of the moved points", async () => {
    await semToasts(pagina());
    const caixa = (await marcador("1").boundingBox())!;
    const [x, y] = [caixa.x + caixa.width / 2, caixa.y + caixa.height / 2];
    await pagina().mouse.move(x, y);
    await pagina().mouse.down();
    await pagina().mouse.move(x + 40, y + 30, { steps: 8 });
    await pagina().mouse.up();
    await aguardar(contagem).toBe("3 ponto(s) — arraste para ajustar. • não salvo");
    await pagina().getByRole("button", { name: "40–60 cm" }).click();
    await pagina().getByText("definido para o trabalho todo · 2 saco(s) por ponto").waitFor();

    const csv = await baixar(pagina(), "CSV");
    expect(csv.nome).toBe("Talh_o_1-amostragem.csv");
    const linhas = (await readFile(csv.caminho, "utf8")).split("\n");
    expect(linhas[0]).toBe("id,latitude,longitude");
    expect(linhas.map((l) => l.split(",")[0])).toEqual(["id", "1", "2", "3"]);
    const [, lat1, lon1] = linhas[1].split(",").map(Number);
    const [, lat2, lon2] = linhas[2].split(",").map(Number);
    // Point 1 left its zone's centre (−51.168, −23.308) towards south-east; point 2 stayed at its centre.
    expect(lon1).toBeGreaterThan(-51.168 + 0.0005);
    expect(lat1).toBeLessThan(-23.308 - 0.0005);
    expect(lon2).toBeCloseTo(-51.164, 4);
    expect(lat2).toBeCloseTo(-23.308, 4);

    const kml = await baixar(pagina(), "KML");
    expect(kml.nome).toBe("Talh_o_1-amostragem.kml");
    expect(lerComGdal(kml.caminho, "Pontos de coleta").map((f) => [f.properties.Name, (f.geometry?.coordinates as number[])[0]])).toEqual([
      ["1", lon1],
      ["2", lon2],
      ["3", expect.closeTo(-51.16, 4)],
    ]);
    expect(lerComGdal(kml.caminho, "Perímetros")).toHaveLength(3);

    const shp = await baixar(pagina(), "Shapefile");
    expect(shp.nome).toBe("talhao_1_amostragem.zip");
    const feicoes = lerComGdal(dentroDoZip(shp.caminho, "talhao_1_amostragem.shp"));
    expect(feicoes.map((f) => [f.properties.ID, f.geometry?.type])).toEqual([
      ["1", "Point"],
      ["2", "Point"],
      ["3", "Point"],
    ]);
    expect((feicoes[0].geometry!.coordinates as number[])[0]).toBeCloseTo(lon1, 9);
  });

  test("Salvar plano stores mode, points and depths; reopening shows the saved points", async () => {
    await pagina().getByRole("button", { name: "Salvar plano" }).click();
    await toast(pagina(), "Plano de amostragem salvo").waitFor();
    await aguardar(contagem).toBe("3 ponto(s) — arraste para ajustar.");
    const plano = (await amb.dono.fields.get.query({ id: fieldId })).planoAmostragem as { modo: string; pontos: { id: string; lon: number }[]; profundidades: string[] };
    expect(plano.modo).toBe("zona");
    expect(plano.profundidades).toEqual(["0-20", "40-60"]);
    expect(plano.pontos.map((p) => p.id)).toEqual(["1", "2", "3"]);
    expect(plano.pontos[0].lon).toBeGreaterThan(-51.168 + 0.0005);
    expect(plano).not.toHaveProperty("haCelula");

    await pagina().getByRole("tab", { name: "Zonas" }).click();
    await pagina().getByRole("tab", { name: "Amostragem" }).click();
    await aguardar(contagem).toBe("3 ponto(s) — arraste para ajustar.");
    expect(await pagina().getByRole("button", { name: "40–60 cm" }).getAttribute("aria-pressed")).toBe("true");
  });

  test("grid points: the same cell limit as the editor before generating, a comma read as a decimal point", async () => {
    await pagina().getByRole("button", { name: "Grade", exact: true }).click();
    const ha = pagina().getByLabel("Hectares por ponto");
    // Typed key by key, as a user writes a decimal comma.
    const digitar = async (texto: string) => {
      await ha.fill("");
      await ha.pressSequentially(texto);
    };
    await digitar("0,001");
    await pagina().getByRole("button", { name: "Gerar grade" }).click();
    await toast(pagina(), "Célula muito pequena para este talhão — aumente os ha por célula.").waitFor();
    await aguardar(contagem).toBe("3 ponto(s) — arraste para ajustar.");
    await digitar("");
    await pagina().getByRole("button", { name: "Gerar grade" }).click();
    await toast(pagina(), "Informe o tamanho da célula em hectares.").waitFor();
    await digitar("2,5");
    await pagina().getByRole("button", { name: "Gerar grade" }).click();
    await aguardar(async () => Number(/^(\d+) ponto/.exec(await contagem())?.[1])).toBeGreaterThan(10);
    expect((await marcadores().allInnerTexts()).slice(0, 3)).toEqual(["1", "2", "3"]);
    // The earlier save's toast must be gone, so the one awaited below is this save's.
    await aguardar(() => toast(pagina(), "Plano de amostragem salvo").count(), 20000).toBe(0);
    await pagina().getByRole("button", { name: "Salvar plano" }).click();
    await toast(pagina(), "Plano de amostragem salvo").waitFor();
    expect((await amb.dono.fields.get.query({ id: fieldId })).planoAmostragem).toMatchObject({ modo: "grade", haCelula: 2.5 });
    await semAnimacoes(pagina());
    await pagina().screenshot({ path: ARTEFATOS + "amostragem.png", fullPage: true });
  });

  test("zones that share a number give duplicate ids: exports and saving are refused with a message", async () => {
    const repetido = await talhaoComZonas("Talhão repetido", ["Zona 3", "Zona 7", "Norte"]);
    await amb.abrir(`/talhoes/${repetido}/amostragem`);
    await aguardar(() => marcadores().allInnerTexts()).toEqual(["3", "7", "3"]);
    await pagina().getByRole("button", { name: "CSV", exact: true }).click();
    await toast(pagina(), "Há pontos com o mesmo ID (3)").waitFor();
    await pagina().getByRole("button", { name: "Salvar plano" }).click();
    await aguardar(() => toast(pagina(), "Há pontos com o mesmo ID (3)").count()).toBe(2);
    expect((await amb.dono.fields.get.query({ id: repetido })).planoAmostragem ?? null).toBeNull();
  });
});

describe("scheduled collections", () => {
  test("schedule for today with a collector, then remove it after confirming", async () => {
    const fieldId = await talhaoComZonas("Talhão agenda", ["Zona 1"]);
    await amb.abrir(`/talhoes/${fieldId}/amostragem`);
    await pagina().getByText("Mandar pro campo").waitFor();
    const hoje = await pagina().getByLabel("Data da coleta").inputValue();
    const mostrada = hoje.split("-").reverse().join("/");
    await pagina().getByRole("combobox", { name: "Coletor" }).click();
    await pagina().getByRole("option", { name: COLETOR.nome }).click();
    await pagina().getByRole("button", { name: "Programar" }).click();
    await toast(pagina(), "Coleta programada — aparece no app do campo").waitFor();
    const linha = pagina().locator("li", { hasText: `Hoje · ${mostrada}` });
    await aguardar(() => linha.innerText()).toContain(COLETOR.nome);
    const [agenda] = await amb.dono.programacao.list.query({ fieldId });
    expect(agenda).toMatchObject({ dataPrevista: hoje, responsavelNome: COLETOR.nome });

    await linha.getByRole("button", { name: "Remover" }).click();
    const dialogo = pagina().getByRole("dialog");
    await dialogo.getByText("Remover esta coleta programada?").waitFor();
    await dialogo.getByRole("button", { name: "Cancelar" }).click();
    await dialogo.waitFor({ state: "detached" });
    expect(await amb.dono.programacao.list.query({ fieldId })).toHaveLength(1);
    await linha.getByRole("button", { name: "Remover" }).click();
    await dialogo.getByRole("button", { name: "Remover" }).click();
    await aguardar(() => linha.count()).toBe(0);
    expect(await amb.dono.programacao.list.query({ fieldId })).toEqual([]);
  });

  test.each([
    ["23:30", "2026-03-10T02:30:00Z", "2026-03-09"],
    ["00:30", "2026-03-10T03:30:00Z", "2026-03-10"],
  ])("with the clock at %s in São Paulo the date starts and is shown as that local day", async (_h, instante, dia) => {
    const fieldId = await talhaoComZonas(`Talhão relógio ${dia}`, ["Zona 1"]);
    const p = await amb.navegador.contexto.newPage();
    try {
      await p.clock.setFixedTime(new Date(instante));
      await amb.entrarComo(DONO, `/talhoes/${fieldId}/amostragem`, p);
      await aguardar(() => p.getByLabel("Data da coleta").inputValue()).toBe(dia);
      await p.getByRole("button", { name: "Programar" }).click();
      await toast(p, "Coleta programada — aparece no app do campo").waitFor();
      await p.locator("li", { hasText: `Hoje · ${dia.split("-").reverse().join("/")}` }).waitFor();
      expect((await amb.dono.programacao.list.query({ fieldId }))[0].dataPrevista).toBe(dia);
    } finally {
      await p.close();
    }
  });

  test("no request left the machine and the page raised no error", () => {
    expect(amb.stub.bloqueados).toEqual([]);
    expect(amb.errosPagina).toEqual([]);
  });
});
