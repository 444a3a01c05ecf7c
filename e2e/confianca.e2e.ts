// What a consultant must be able to trust, in headless Chromium against a real service: no edit
// lost on leaving, dialogs above maps, the service's reasons and pt-BR texts for every failure,
// downloads that say where they went, inputs refused with a reason, sampling files a spreadsheet
// cannot turn against the user, names that fit a file system, and areas stored as they are shown.
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { area as areaTurf, polygon } from "@turf/turf";
import JSZip from "jszip";
import type { Page } from "playwright-core";
import { abrirEstrada, type Estrada } from "./apoio/estrada";
import { cadastrarTalhao, centroDaZona } from "./apoio/talhaoDeTeste";
import { baixarPara, escolherOpcao } from "./apoio/acoes";
import { lerPdfPoppler } from "./apoio/arquivos";
import { FUSO_PAGINA } from "./apoio/navegador";
import { rotaAtual, semAnimacoes, toast } from "./apoio/leituras";

const ARTEFATOS = new URL("../artefatos/confianca/", import.meta.url).pathname;
const DONO = { nome: "Helena Prado", email: "helena@pradoagro.com.br", senha: "campo-firme-7", organizacaoNome: "Prado Agro" };
const CONTORNO = {
  type: "Polygon",
  coordinates: [[[-50.93, -17.8], [-50.91, -17.8], [-50.91, -17.795], [-50.93, -17.795], [-50.93, -17.8]]],
};

let estrada: Estrada;
let pagina: Page;
let api: Estrada["api"];
let pasta: string;
let talhaoId: string;
let fazendaId: string;
/** An analysis with doses on its first zone, made through the wizard. */
let analiseId = "";
/** A field of the same farm without zones or analyses. */
let vazioId = "";
const errosPagina: string[] = [];

beforeAll(async () => {
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-confianca-"));
  estrada = await abrirEstrada(DONO);
  ({ api, pagina } = estrada);
  pagina.on("pageerror", (e) => errosPagina.push(e.message));
  // Every test starts on the home page; a question the engine asks on leaving is answered yes.
  pagina.on("dialog", (d) => void d.accept());
  talhaoId = await cadastrarTalhao(api);
  await api.fields.update.mutate({ id: talhaoId, geojson: CONTORNO });
  fazendaId = (await api.fields.get.query({ id: talhaoId })).farmId;
  await api.fields.create.mutate({ farmId: fazendaId, nome: "Talhão Vazio" });
  vazioId = (await api.fields.list.query({ farmId: fazendaId })).find((f) => f.nome === "Talhão Vazio")!.id;
  analiseId = await criarAnalise("Soja 2026/27 – confiança");
}, 180000);

afterAll(async () => {
  await estrada?.fechar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

beforeEach(async ({ task, onTestFailed }) => {
  onTestFailed(async () => {
    await pagina?.screenshot({ path: `${ARTEFATOS}falha-${task.name.slice(0, 50).replace(/\W+/g, "_")}.png` }).catch(() => {});
  });
  // A fresh page load: a dialog or a screen left open by the test before is gone.
  await pagina.goto(`${estrada.estatico.origem}/#/`);
  await pagina.reload();
  await pagina.locator("header").getByRole("button", { name: "Sair" }).waitFor();
});

const irPara = async (rota: string) => {
  await pagina.evaluate((r) => (window.location.hash = r), rota);
  await expect.poll(() => rotaAtual(pagina)).toBe(rota.split("?")[0]);
};
const botao = (nome: string | RegExp) => pagina.getByRole("button", { name: nome, exact: typeof nome === "string" });
const menu = (nome: string) => pagina.locator("aside nav").getByRole("link", { name: nome });
const pergunta = () => pagina.getByRole("dialog").filter({ hasText: "Sair sem salvar?" });

const escolher = (rotulo: string, opcao: string) => escolherOpcao(pagina, rotulo, opcao);

const baixar = (clicar: () => Promise<void>) => baixarPara(pagina, pasta, clicar);

/** The element painted at the centre of `alvo` while a modal dialog is open (pointer events back on for the test). */
async function pintadoNoCentro(alvo: string): Promise<{ dentro: boolean; topo: string }> {
  return pagina.evaluate((seletor) => {
    const estilo = document.createElement("style");
    estilo.textContent = "* { pointer-events: auto !important; }";
    document.head.append(estilo);
    try {
      const el = [...document.querySelectorAll("[role=dialog] *")].find((e) => e.matches(seletor))!;
      const r = el.getBoundingClientRect();
      const topo = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)!;
      return { dentro: el === topo || el.contains(topo), topo: `${topo.tagName}.${String(topo.className).slice(0, 60)}` };
    } finally {
      estilo.remove();
    }
  }, alvo);
}

/** A new analysis of the field through the wizard: a typed report of one sample, paired by attribute. */
async function criarAnalise(nome: string): Promise<string> {
  // Through the application's links: the browser's back is then within the router's own entries.
  await menu("Análises").click();
  await botao("Nova análise").first().click();
  await contextoELaudo(nome);
  await pagina.getByText("1 de 4 zonas ligadas").waitFor();
  await botao("Continuar").click();
  await botao("Continuar").click();
  await botao("Salvar e ver no mapa").click();
  await toast(pagina, "Análise salva!").waitFor();
  await pagina.getByRole("heading", { name: nome }).waitFor();
  return rotaAtual(pagina).split("/")[2];
}

/** In the wizard: the test field chosen (and named), then the typed report; ends on the pairing step. */
async function contextoELaudo(nome?: string) {
  await escolher("Produtor", "João da Conceição");
  await escolher("Fazenda", "Fazenda São Bento");
  await escolher("Talhão", "Talhão Norte");
  if (nome) await pagina.getByLabel("Nome da análise").fill(nome);
  await pagina.getByText("✓ 4 zonas carregadas (do talhão).").waitFor();
  await botao("Continuar").click();
  await laudoDigitado();
  await botao("Continuar").click();
}

async function laudoDigitado() {
  await pagina.getByRole("tab", { name: "Manual" }).click();
  await pagina.getByLabel("Identificação (linha 1)").fill("Amostra 1");
  await pagina.getByLabel("pH CaCl₂ (linha 1)").fill("4,8");
  await pagina.getByLabel("P (linha 1)").fill("6,5");
  await pagina.getByLabel("K (linha 1)").fill("0,08");
  await pagina.getByLabel("V% (linha 1)").fill("35");
  await pagina.getByLabel("Argila % (linha 1)").fill("40");
  await botao("Usar este laudo").click();
}

describe("leaving with unsaved work asks first", () => {
  test("the analysis editor: the side menu, the header's Sair and the browser's back each ask; the question sits above the map", async () => {
    // Reached through the application's links: the browser's back is then within the router's own entries.
    await menu("Análises").click();
    await pagina.getByRole("row").filter({ hasText: "Soja 2026/27 – confiança" }).getByRole("button", { name: "Abrir" }).click();
    await pagina.getByRole("heading", { name: "Soja 2026/27 – confiança" }).waitFor();
    await pagina.getByLabel("Produtividade esperada (t/ha)").fill("3.6");
    await pagina.getByText("• Alterações não salvas").waitFor();

    await menu("Talhões").click();
    await pergunta().waitFor();
    await pagina.getByText("Há alterações não salvas nesta análise (doses, produtividade…).").waitFor();
    await semAnimacoes(pagina);
    // The map of the editor fills the rest of the window: its panes stay under the dialog.
    expect(await pintadoNoCentro("h2")).toMatchObject({ dentro: true });
    expect(await pintadoNoCentro("button.border")).toMatchObject({ dentro: true });
    await botao("Cancelar").click();
    expect(rotaAtual(pagina)).toBe(`/analises/${analiseId}`);
    expect(await pagina.getByLabel("Produtividade esperada (t/ha)").inputValue()).toBe("3,6");

    await pagina.locator("header").getByRole("button", { name: "Sair" }).click();
    await pergunta().waitFor();
    await botao("Cancelar").click();
    await pagina.locator("header").getByRole("button", { name: "Sair" }).waitFor();

    await pagina.goBack();
    await pergunta().waitFor();
    await botao("Cancelar").click();
    expect(rotaAtual(pagina)).toBe(`/analises/${analiseId}`);

    await botao("Análises").click();
    await botao("Sair sem salvar").click();
    await expect.poll(() => rotaAtual(pagina)).toBe("/analises");
    expect((await api.analyses.get.query({ id: analiseId })).configJson).not.toHaveProperty("produtividade");
  }, 180000);

  test("the zone editor: generated zones not saved hold back the side menu, the header's Sair and the browser's back", async () => {
    // Reached through the application's links: the browser's back is then within the router's own entries.
    await menu("Talhões").click();
    await pagina.getByRole("row").filter({ hasText: "Talhão Norte" }).getByRole("button", { name: "Abrir" }).click();
    await botao("Editar no mapa").click();
    await pagina.locator(".leaflet-container path").first().waitFor();
    const editor = rotaAtual(pagina);
    expect(editor).toMatch(/^\/zonas\/[^/]+\/editar$/);
    await botao("Gerar grade").click();
    await toast(pagina, /zonas geradas$/).waitFor();
    const zonas = await pagina.locator(".leaflet-container path").count();

    const caminhos: [string, () => Promise<void>][] = [
      ["the side menu", () => menu("Análises").click()],
      ["the header's Sair", () => pagina.locator("header").getByRole("button", { name: "Sair" }).click()],
      ["the browser's back", () => pagina.goBack().then(() => {})],
    ];
    for (const [caminho, sair] of caminhos) {
      await sair();
      await pergunta().waitFor({ timeout: 5000 }).catch(() => {
        throw new Error(`${caminho} left the zone editor without asking`);
      });
      await pagina.getByText(/Há zonas desenhadas ou alteradas que ainda não foram salvas/).waitFor();
      await botao("Cancelar").click();
      await pergunta().waitFor({ state: "detached" });
      expect(rotaAtual(pagina), caminho).toBe(editor);
      expect(await pagina.locator(".leaflet-container path").count(), caminho).toBe(zonas);
      await pagina.locator("header").getByRole("button", { name: "Sair" }).waitFor();
    }
    await menu("Análises").click();
    await botao("Sair sem salvar").click();
    await expect.poll(() => rotaAtual(pagina)).toBe("/analises");
  }, 60000);

  test("a form dialog with something typed holds the browser's back", async () => {
    await menu("Fazendas").click();
    await menu("Produtores").click();
    await botao("Novo produtor").click();
    await pagina.getByLabel("Nome").fill("Otávio Martins");
    await pagina.goBack();
    await pergunta().waitFor();
    await botao("Cancelar").click();
    expect(rotaAtual(pagina)).toBe("/produtores");
    expect(await pagina.getByLabel("Nome").inputValue()).toBe("Otávio Martins");
    await pagina.keyboard.press("Escape");
  }, 60000);
});

describe("closing a form dialog with something typed asks first", () => {
  test("a register form: Cancelar, the X, Esc, the overlay and a click on the side menu each ask; Cancelar there keeps the text", async () => {
    await menu("Produtores").click();
    // With the form open the side menu lies under the overlay (and out of the accessibility tree):
    // a click there lands on the overlay.
    const link = (await menu("Fazendas").boundingBox())!;
    await botao("Novo produtor").click();
    const formulario = pagina.getByRole("dialog", { name: "Novo produtor" });
    await formulario.getByLabel("Nome").fill("Otávio Martins");
    const caminhos: [string, () => Promise<void>][] = [
      ["Cancelar", () => formulario.getByRole("button", { name: "Cancelar" }).click()],
      ["the X", () => formulario.getByRole("button", { name: "Fechar" }).click()],
      ["Esc", () => pagina.keyboard.press("Escape")],
      ["the overlay", () => pagina.mouse.click(640, 20)],
      ["the side menu", () => pagina.mouse.click(link.x + link.width / 2, link.y + link.height / 2)],
    ];
    for (const [caminho, fechar] of caminhos) {
      await fechar();
      await pergunta().waitFor({ timeout: 5000 }).catch(() => {
        throw new Error(`${caminho} closed the form without asking`);
      });
      await pergunta().getByRole("button", { name: "Cancelar" }).click();
      await pergunta().waitFor({ state: "detached" });
      expect(await formulario.getByLabel("Nome").inputValue(), caminho).toBe("Otávio Martins");
      expect(rotaAtual(pagina)).toBe("/produtores");
    }
    await pagina.keyboard.press("Escape");
    await pergunta().getByRole("button", { name: "Sair sem salvar" }).click();
    await formulario.waitFor({ state: "detached" });
    expect((await api.producers.list.query()).map((p) => p.nome)).not.toContain("Otávio Martins");

    // Nothing typed: it closes at once.
    await botao("Novo produtor").click();
    await formulario.waitFor();
    await pagina.keyboard.press("Escape");
    await formulario.waitFor({ state: "detached" });
    expect(await pergunta().count()).toBe(0);
  }, 60000);

  test("the profile: a changed name asks before the dialog closes", async () => {
    await pagina.locator(`header button[title="Meu perfil"]`).first().click();
    const perfil = pagina.getByRole("dialog", { name: "Meu perfil" });
    await perfil.getByLabel("Seu nome").fill("Helena Prado Lima");
    await pagina.mouse.click(640, 20);
    await pergunta().getByRole("button", { name: "Cancelar" }).click();
    expect(await perfil.getByLabel("Seu nome").inputValue()).toBe("Helena Prado Lima");
    await perfil.getByRole("button", { name: "Fechar" }).click();
    await pergunta().getByRole("button", { name: "Sair sem salvar" }).click();
    await perfil.waitFor({ state: "detached" });
    expect((await api.auth.me.query()).nome).toBe(DONO.nome);
  }, 60000);
});

describe("dialogs above maps", () => {
  test("a toast over the zone editor's map is painted above it", async () => {
    await irPara(`/zonas/novo?field=${talhaoId}`);
    await pagina.locator(".leaflet-container").waitFor();
    await botao("Gerar grade").click();
    const aviso = toast(pagina, /zonas geradas$/);
    await aviso.waitFor();
    await semAnimacoes(pagina);
    const pintura = await aviso.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
      const mapa = document.querySelector(".leaflet-container")!.getBoundingClientRect();
      const topo = document.elementFromPoint(x, y)!;
      return { sobreOMapa: x > mapa.left && x < mapa.right && y > mapa.top && y < mapa.bottom, dentro: el.contains(topo) };
    });
    // Only a toast that lies over the map tells anything.
    expect(pintura).toEqual({ sobreOMapa: true, dentro: true });
    await menu("Análises").click();
    await botao("Sair sem salvar").click();
    await expect.poll(() => rotaAtual(pagina)).toBe("/analises");
  }, 60000);

  test("deleting the zone set: the question's title and Cancelar are painted over the zone map", async () => {
    await irPara(`/talhoes/${talhaoId}`);
    await pagina.locator(".leaflet-container path").first().waitFor();
    await botao("Excluir").click();
    await pagina.getByRole("dialog").filter({ hasText: "Excluir o mapa de zonas?" }).waitFor();
    await semAnimacoes(pagina);
    expect(await pintadoNoCentro("h2")).toMatchObject({ dentro: true });
    expect(await pintadoNoCentro("button.border")).toMatchObject({ dentro: true });
    await botao("Cancelar").click();
    expect(await api.zones.list.query({ fieldId: talhaoId })).toHaveLength(1);
  }, 60000);
});

describe("failures in the user's words", () => {
  test("monitoring with the imagery catalogue down: once the service's tries are over, its own reason replaces the filling box", async () => {
    await irPara(`/talhoes/${talhaoId}/monitoramento`);
    const aviso = pagina.getByRole("alert").filter({ hasText: "Não foi possível consultar o catálogo de imagens de satélite" });
    await aviso.waitFor({ timeout: 40000 });
    expect(await pagina.locator("[data-aviso=preenchendo]").count()).toBe(0);
    expect(await pagina.getByText("o serviço não respondeu às últimas tentativas").count()).toBe(0);
  }, 60000);

  test("a program fault on the analysis screen reads as an unexpected error, never the engine's text", async () => {
    const modelo = await api.analyses.get.query({ id: analiseId });
    // A stored pairing without its list of pairs: the screen cannot read it.
    const { id } = await api.analyses.save.mutate({
      farmId: fazendaId,
      fieldId: talhaoId,
      nome: "Análise com pareamento ilegível",
      status: "RASCUNHO",
      laudo: modelo.laudoJson,
      geometria: modelo.geometriaJson,
      config: modelo.configJson,
      casamento: {},
    });
    await irPara(`/analises/${id}`);
    await pagina.getByText("Algo deu errado nesta tela").waitFor();
    expect(await pagina.getByText("Erro inesperado.").count()).toBe(1);
    expect(await pagina.getByText(/Cannot read|undefined/).count()).toBe(0);
    errosPagina.length = 0;
  }, 60000);

  test("a program fault in the zone editor reads as an unexpected error, never the engine's text", async () => {
    const [conjunto] = await api.zones.list.query({ fieldId: talhaoId });
    // The screen's reading of the saved zone set meets a fault of the program.
    await pagina.evaluate(() => {
      window.structuredClone = () => {
        throw new TypeError("Cannot read properties of undefined (reading 'zonas')");
      };
    });
    await irPara(`/zonas/${conjunto.id}/editar`);
    await toast(pagina, "Erro inesperado. Tente novamente.").waitFor();
    expect(await pagina.getByText(/Cannot read|undefined/).count()).toBe(0);
  }, 60000);

  test("a zone file that can no longer be read: a pt-BR toast, not the engine's message", async () => {
    await irPara(`/talhoes/${vazioId}`);
    await pagina.getByText("Subir arquivo").waitFor();
    // The file went away between the choice and the reading, as the engine reports it.
    await pagina.evaluate(() => {
      const falha = () => Promise.reject(new DOMException("The requested file could not be read", "NotReadableError"));
      Blob.prototype.text = falha;
      Blob.prototype.arrayBuffer = falha;
    });
    await pagina.locator('input[type="file"]').setInputFiles({ name: "zonas.geojson", mimeType: "application/json", buffer: Buffer.from("{}") });
    const aviso = pagina.locator("[data-sonner-toast]").filter({ hasText: /arquivo/ });
    await aviso.waitFor();
    expect(await aviso.innerText()).not.toMatch(/could not|requested|file/i);
  }, 60000);
});

describe("downloads say where they went", () => {
  test("KMZ, shapefile and report from the editor, each with its name and folder", async () => {
    await irPara(`/analises/${analiseId}`);
    await pagina.getByText("Campos para exportar").waitFor();
    const kmz = await baixar(() => botao(/^Baixar KMZ/).click());
    await toast(pagina, `${kmz.nome} na pasta de downloads`).waitFor();
    const zip = await baixar(() => botao("Baixar shapefile (.zip)").click());
    await toast(pagina, `${zip.nome} na pasta de downloads`).waitFor();
    const pdf = await baixar(() => botao("Baixar relatório (PDF)").click());
    const avisoPdf = toast(pagina, "PDF gerado!");
    await avisoPdf.waitFor({ timeout: 30000 });
    expect(await avisoPdf.innerText()).toContain(`${pdf.nome} na pasta de downloads`);
  }, 90000);
});

describe("inputs refused with a reason", () => {
  test("the team's e-mail follows the service's rule and says why, before anything is sent", async () => {
    await irPara("/equipe");
    await botao("Novo membro").click();
    await pagina.getByLabel("Nome").fill("Ana Silva");
    await pagina.getByLabel("E-mail (login)").fill("ana silva@coop.com.br");
    await pagina.getByLabel("Senha inicial (mín. 8)").fill("senha-forte-1");
    await pagina.getByText(/E-mail inválido: antes do @, use letras sem acento, números e \. _ - \+ ' —/).waitFor();
    expect(await botao("Salvar").isDisabled()).toBe(true);
    await pagina.getByLabel("E-mail (login)").fill("ana.silva@coop.com.br");
    expect(await pagina.getByText(/E-mail inválido/).count()).toBe(0);
    expect(await botao("Salvar").isDisabled()).toBe(false);
    await pagina.keyboard.press("Escape");
  }, 60000);

  test("the zone editor's grid takes hectares with a decimal point only", async () => {
    await irPara(`/zonas/novo?field=${talhaoId}`);
    await pagina.locator(".leaflet-container").waitFor();
    for (const texto of ["2,5", "1.234,5"]) {
      await pagina.getByLabel("ha por célula (grade)").fill(texto);
      await botao("Gerar grade").click();
      const recusa = toast(pagina, "Informe os hectares por célula.");
      await recusa.waitFor();
      // Each refusal read on its own toast.
      await recusa.waitFor({ state: "detached", timeout: 15000 });
    }
    expect(await pagina.getByText(/zonas geradas$/).count()).toBe(0);
    await menu("Talhões").click();
    await expect.poll(() => rotaAtual(pagina)).toBe("/talhoes");
  }, 60000);
});

describe("sampling files", () => {
  // Each id with the cell the CSV must hold for it.
  const IDS: [string, string][] = [
    ["P2,-99,-99", '"P2,-99,-99"'],
    ['=HYPERLINK("http://exemplo.com","a")', '"\'=HYPERLINK(""http://exemplo.com"",""a"")"'],
    ["+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"],
    ["@SUM(1)", "'@SUM(1)"],
    ["linha\nquebrada", '"linha\nquebrada"'],
  ];
  const posicao = (i: number) => ({ lon: centroDaZona(i % 4)[0] + i * 1e-4, lat: centroDaZona(i % 4)[1] });

  test("the CSV quotes what holds commas, quotes and line breaks, and keeps formulas as text; each file's notice names it and its folder; the shapefile refuses ids that would become one", async () => {
    await api.fields.update.mutate({
      id: talhaoId,
      planoAmostragem: { modo: "zona", pontos: IDS.map(([id], i) => ({ id, ...posicao(i) })), profundidades: ["0-20"] },
    });
    await irPara(`/talhoes/${talhaoId}/amostragem`);
    await pagina.getByText("5 ponto(s) — arraste para ajustar.").waitFor();
    const csv = await baixar(() => botao("CSV").click());
    await toast(pagina, `${csv.nome} na pasta de downloads`).waitFor();
    const esperado = ["id,latitude,longitude", ...IDS.map(([, celula], i) => `${celula},${posicao(i).lat},${posicao(i).lon}`)].join("\n");
    expect(await readFile(csv.caminho, "utf8")).toBe(esperado);

    // The shapefile of these distinct ids: the header's date is today's.
    const shp = await baixar(() => botao("Shapefile").click());
    await toast(pagina, `${shp.nome} na pasta de downloads`).waitFor();
    const dbf = await (await JSZip.loadAsync(await readFile(shp.caminho))).file(/\.dbf$/)[0].async("uint8array");
    const [ano, mes, dia] = new Intl.DateTimeFormat("en-CA", { timeZone: FUSO_PAGINA }).format(new Date()).split("-").map(Number);
    expect(Array.from(dbf.slice(1, 4))).toEqual([ano - 1900, mes, dia]);
    const kml = await baixar(() => botao("KML").click());
    await toast(pagina, `${kml.nome} na pasta de downloads`).waitFor();

    await api.fields.update.mutate({
      id: talhaoId,
      planoAmostragem: {
        modo: "zona",
        pontos: ["Ponto de coleta do Norte-1", "Ponto de coleta do Norte-2"].map((id, i) => ({ id, lon: centroDaZona(i)[0], lat: centroDaZona(i)[1] })),
        profundidades: ["0-20"],
      },
    });
    await pagina.reload();
    await pagina.getByText("2 ponto(s) — arraste para ajustar.").waitFor();
    let baixou = false;
    pagina.once("download", () => (baixou = true));
    await botao("Shapefile").click();
    await toast(pagina, /Os IDs "Ponto de coleta do Norte-1" e "Ponto de coleta do Norte-2" ficariam iguais no shapefile/).waitFor();
    expect(baixou).toBe(false);
  }, 90000);

  test("in grid mode the hint says a point's id is its cell's number", async () => {
    await api.fields.update.mutate({ id: talhaoId, planoAmostragem: { modo: "zona", pontos: [], profundidades: ["0-20"] } });
    await irPara(`/talhoes/${talhaoId}/amostragem`);
    await pagina.getByText("O ID de cada ponto é o número da zona").waitFor();
    await botao("Grade").click();
    await botao("Gerar grade").click();
    await pagina.getByText("O ID de cada ponto é o número da célula da grade").waitFor();
    await botao("Por zona").click();
    await pagina.getByText("O ID de cada ponto é o número da zona").waitFor();
    await menu("Talhões").click();
    await botao("Sair sem salvar").click();
  }, 60000);
});

describe("the analysis editor and wizard in detail", () => {
  test("an analysis the service does not know offers nothing to save or sign", async () => {
    await irPara("/analises/nao-existe");
    await pagina.getByText(/^Erro:/).waitFor();
    expect(await botao("Salvar").count()).toBe(0);
    expect(await botao("Concluir e assinar").count()).toBe(0);
  }, 60000);

  test("the zone panel's dose input holds the dose as it is shown, with its unit's decimals", async () => {
    await irPara(`/analises/${analiseId}`);
    await botao("Ajustar insumos").click();
    await botao("Adicionar insumo").click();
    const ultimo = pagina.getByLabel("Dose (kg/ha)").last();
    await ultimo.fill("1817.93");
    await botao("Fechar insumos").click();
    await botao("Editar zona a zona").click();
    await pagina.getByText("Zona 1 de 4").waitFor();
    await pagina.getByText("1.818 kg/ha").first().waitFor();
    expect(await pagina.getByLabel("Dose de Novo produto").inputValue()).toBe("1818");
    await botao("Análises").click();
    await botao("Sair sem salvar").click();
  }, 60000);

  test("a draft saved at the first step and continued ticks the products the report asks for, as a fresh wizard does", async () => {
    // A fresh wizard with the same report.
    await irPara("/analises/nova");
    await contextoELaudo();
    await botao("Continuar").click();
    const marcados = () => pagina.locator('[role="checkbox"][data-state="checked"]').count();
    const naFicha = await marcados();
    expect(naFicha).toBeLessThan(await pagina.locator('[role="checkbox"]').count());

    await botao("Cancelar").click();
    await botao("Sair sem salvar").click();
    await irPara("/analises/nova");
    await escolher("Produtor", "João da Conceição");
    await escolher("Fazenda", "Fazenda São Bento");
    await escolher("Talhão", "Talhão Norte");
    await pagina.getByLabel("Nome da análise").fill("Rascunho da primeira etapa");
    await pagina.getByText("✓ 4 zonas carregadas (do talhão).").waitFor();
    await botao("Salvar rascunho").click();
    await toast(pagina, "Rascunho salvo!").waitFor();
    await botao("Continuar no assistente").click();
    await pagina.getByText("Continuando o rascunho salvo").waitFor();
    await pagina.getByText("✓ 4 zonas carregadas (do talhão).").waitFor();
    await botao("Continuar").click();
    await laudoDigitado();
    await botao("Continuar").click();
    await botao("Continuar").click();
    expect(await marcados()).toBe(naFicha);
    await botao("Cancelar").click();
    await botao("Sair sem salvar").click();
  }, 120000);

  test("the GPS summary stays inside the pairing card at 1440 × 960", async () => {
    await pagina.setViewportSize({ width: 1440, height: 960 });
    try {
      await irPara("/analises/nova");
      await contextoELaudo();
      // Points in three zones naming samples the report lacks, one outside every zone, two in one zone.
      const pontos = {
        type: "FeatureCollection",
        features: [
          ...[0, 1, 2, 2].map((i, k) => ({ type: "Feature", properties: { Amostra: `Amostra ${k === 0 ? 1 : 7 + k}` }, geometry: { type: "Point", coordinates: centroDaZona(i) } })),
          { type: "Feature", properties: { Amostra: "Amostra 1" }, geometry: { type: "Point", coordinates: [-51.5, -18.5] } },
        ],
      };
      await pagina.locator('input[type=file][accept^=".kml"]').setInputFiles({ name: "pontos.geojson", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(pontos)) });
      const resumo = pagina.getByText(/zonas pareadas por GPS · 1 ponto\(s\) fora de zona · \d+ sem amostra no laudo/);
      await resumo.waitFor();
      const caixa = await resumo.boundingBox();
      const cartao = await pagina.locator("div.rounded-xl").filter({ hasText: "Ligar amostras às zonas" }).last().boundingBox();
      expect(caixa!.x + caixa!.width).toBeLessThanOrEqual(cartao!.x + cartao!.width);
      await botao("Cancelar").click();
      await botao("Sair sem salvar").click();
    } finally {
      await pagina.setViewportSize({ width: 1280, height: 860 });
    }
  }, 90000);

  test("at 960 × 640 the colouring select leaves the map's zoom control free", async () => {
    await pagina.setViewportSize({ width: 960, height: 640 });
    try {
      await irPara(`/analises/${analiseId}`);
      const seletor = pagina.getByRole("combobox", { name: "Coloração do mapa" });
      await seletor.waitFor();
      const zoom = await pagina.locator(".leaflet-control-zoom").boundingBox();
      const caixa = await seletor.boundingBox();
      expect(caixa!.x).toBeGreaterThanOrEqual(zoom!.x + zoom!.width);
    } finally {
      await pagina.setViewportSize({ width: 1280, height: 860 });
    }
  }, 60000);

  test("a band bound emptied on the products page shows the 0 it keeps once the field is left", async () => {
    await irPara("/insumos");
    await pagina.getByText("Faixas de interpretação").click();
    const limite = pagina.getByLabel(/: até \(limite superior\)$/).first();
    await limite.waitFor();
    await limite.fill("");
    await limite.blur();
    expect(await limite.inputValue()).toBe("0");
  }, 60000);
});

describe("files, names and areas", () => {
  const LONGO = "Talhão da Várzea Grande do Córrego Fundo ".repeat(6).trim();

  test("a field of a 240-character name exports a file name of at most 200 bytes before its extension", async () => {
    expect(LONGO.length).toBeGreaterThan(240);
    await api.fields.update.mutate({ id: talhaoId, nome: LONGO });
    try {
      await irPara(`/talhoes/${talhaoId}`);
      await pagina.getByRole("heading", { name: LONGO }).waitFor();
      const kml = await baixar(() => botao("Exportar KML").click());
      expect(kml.nome.endsWith(".kml")).toBe(true);
      expect(Buffer.byteLength(kml.nome.replace(/\.kml$/, ""))).toBeLessThanOrEqual(200);
      await toast(pagina, `${kml.nome} na pasta de downloads`).waitFor();
    } finally {
      await api.fields.update.mutate({ id: talhaoId, nome: "Talhão Norte" });
    }
  }, 60000);

  test("an uploaded zone file's area is stored as it is shown, on the zone set and on the field", async () => {
    await api.fields.create.mutate({ farmId: fazendaId, nome: "Talhão Doze" });
    const campo = (await api.fields.list.query({ farmId: fazendaId })).find((f) => f.nome === "Talhão Doze")!;
    const lado = 0.00313;
    const anel = [[-50.9, -17.8], [-50.9 + lado, -17.8], [-50.9 + lado, -17.8 + lado], [-50.9, -17.8 + lado], [-50.9, -17.8]];
    // The zones' geodesic area is Turf's, as the editor stores it.
    const zonaHa = areaTurf(polygon([anel])) / 10000;
    const colecao = { type: "FeatureCollection", features: [{ type: "Feature", properties: { nome: "Zona 1" }, geometry: { type: "Polygon", coordinates: [anel] } }] };
    await irPara(`/talhoes/${campo.id}`);
    await pagina.locator('input[type="file"]').setInputFiles({ name: "doze.geojson", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(colecao)) });
    await toast(pagina, "Zonas enviadas").waitFor();
    const mostrada = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 2 }).format(zonaHa);
    await pagina.getByText(`${mostrada} ha`).first().waitFor();
    const [conjunto] = await api.zones.list.query({ fieldId: campo.id });
    expect(conjunto.areaHa).toBeCloseTo(zonaHa, 6);
    expect((await api.fields.get.query({ id: campo.id })).areaHa).toBeCloseTo(zonaHa, 6);
  }, 60000);

  test("zones made in the editor are stored with Turf's area, on the zone set and on the field", async () => {
    // About 2.1 × 0.55 km: a grid of 5 ha cells, some of them cut by the outline.
    const contorno = { type: "Polygon", coordinates: [[[-50.95, -17.81], [-50.93, -17.81], [-50.93, -17.805], [-50.95, -17.805], [-50.95, -17.81]]] };
    await api.fields.create.mutate({ farmId: fazendaId, nome: "Talhão Grade", geojson: contorno });
    const campo = (await api.fields.list.query({ farmId: fazendaId })).find((f) => f.nome === "Talhão Grade")!;
    await irPara(`/zonas/novo?field=${campo.id}`);
    await pagina.locator(".leaflet-container path").first().waitFor();
    await botao("Gerar grade").click();
    await toast(pagina, /zonas geradas$/).waitFor();
    await botao("Salvar").click();
    await toast(pagina, "Zoneamento salvo").waitFor();

    const [resumo] = await api.zones.list.query({ fieldId: campo.id });
    const conjunto = await api.zones.get.query({ id: resumo.id });
    const zonas = (conjunto.geojson as { features: Parameters<typeof areaTurf>[0][] }).features;
    expect(zonas.length).toBeGreaterThan(10);
    const somaTurf = zonas.reduce((s, z) => s + areaTurf(z), 0) / 10000;
    const talhao = await api.fields.get.query({ id: campo.id });
    expect(conjunto.areaHa).toBeCloseTo(somaTurf, 6);
    // The field's outline is the zones' union: the same area, up to the 6-decimal rounding of the map.
    expect(talhao.areaHa).toBeCloseTo(areaTurf(talhao.geojson as Parameters<typeof areaTurf>[0]) / 10000, 6);
    expect(talhao.areaHa).toBeCloseTo(somaTurf, 2);
  }, 60000);

  test("names holding NUL, BEL and a line break print whole, each on its own line of the report", async () => {
    const modelo = await api.analyses.get.query({ id: analiseId });
    await api.producers.create.mutate({ nome: "Lúcio\u0000 Prado\u0007 Filho\r\nAgro" });
    const produtor = (await api.producers.list.query()).find((p) => p.nome.startsWith("Lúcio"))!;
    await api.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Boa Vista" });
    const [fazenda] = await api.farms.list.query({ producerId: produtor.id });
    await api.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão\u0007 Leste\r\nBaixada" });
    const [campo] = await api.fields.list.query({ farmId: fazenda.id });
    const { id } = await api.analyses.save.mutate({
      farmId: fazenda.id,
      fieldId: campo.id,
      nome: "Milho\u0000 2027\r\n– safrinha",
      status: "RASCUNHO",
      laudo: modelo.laudoJson,
      geometria: modelo.geometriaJson,
      config: modelo.configJson,
      casamento: modelo.casamentoJson,
    });
    await irPara(`/analises/${id}`);
    await pagina.getByText("Campos para exportar").waitFor();
    const pdf = await baixar(() => botao("Baixar relatório (PDF)").click());
    const paginas = lerPdfPoppler(pdf.caminho).textos;
    const linhas = paginas.flatMap((p) => p.split("\n"));
    for (const linha of ["Produtor: Lúcio Prado Filho Agro", "Talhão: Talhão Leste Baixada", "Análise: Milho 2027 – safrinha"])
      expect(linhas.filter((l) => l.includes(linha)), linha).toHaveLength(1);
    // No line holds a piece of a name that was pushed off its own.
    expect(linhas.filter((l) => /^\s*(Agro|Baixada|– safrinha)\b/.test(l))).toEqual([]);
    // The page breaks poppler writes aside, no control character reaches the text.
    expect(paginas.map((p) => p.replace(/\f$/, "")).join("\n")).not.toMatch(/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/);
  }, 60000);

  test("the history says why Comparar safras is not available", async () => {
    await irPara(`/talhoes/${talhaoId}/historico`);
    await pagina.getByText("Análises do talhão").waitFor();
    await pagina.getByText("Marque duas análises na lista para comparar.").waitFor();
    await irPara(`/talhoes/${vazioId}/historico`);
    await pagina.getByText("Para comparar safras, o talhão precisa de ao menos duas análises.").waitFor();
  }, 60000);
});

describe("sign-up", () => {
  test("a name or an account name of blanks only is refused before anything is sent", async () => {
    await pagina.locator("header").getByRole("button", { name: "Sair" }).click();
    await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
    await botao("Criar conta").click();
    const casos: [string, string, string][] = [
      ["   ", "Coop Campo", "Informe seu nome"],
      ["Rafael Souza", " \u00a0 ", "Informe o nome da conta"],
    ];
    for (const [nome, organizacao, mensagem] of casos) {
      await pagina.getByLabel("Seu nome").fill(nome);
      await pagina.getByLabel("Nome da conta/organização").fill(organizacao);
      await pagina.getByLabel("E-mail").fill("rafael@campo.com.br");
      await pagina.locator("#login-senha").fill("campo-aberto-1");
      await botao("Criar conta").last().click();
      await pagina.getByText(`Não foi possível concluir: ${mensagem}`).waitFor();
    }
    await expect(estrada.servico.cliente().auth.login.mutate({ email: "rafael@campo.com.br", senha: "campo-aberto-1" })).rejects.toThrow();
    expect(errosPagina).toEqual([]);
  }, 60000);
});
