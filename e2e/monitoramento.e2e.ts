// The monitoring tab in headless Chromium against a real service that builds the series from
// the loopback example catalogue: the tab filling in by itself, the chart and latest reading,
// the alert, a pass's image over the imagery tiles with its legend, and the empty, error,
// refused and stopped-polling states, the last with the catalogue itself unreachable.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { CAMPO, SERIE_12 } from "../servico/testes/apoio/catalogo-exemplo";
import { iniciarCatalogoExemplo } from "../servico/testes/apoio/catalogo-exemplo";
import { poligonoWgs84, type CatalogoStac } from "../servico/testes/apoio/catalogo-stac";
import { classeNdvi, corNdvi } from "../web/zonas/ndvi";
import { FALHAS_SEGUIDAS_MAX } from "../web/cadastro/monitoramento";
import { abrirCenario, type Cenario } from "./apoio/cenario";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";

const DONO = { nome: "Lúcia Ramos", email: "lucia@agroramos.com.br", senha: "vigor-verde-1", organizacaoNome: "Agro Ramos" };

let c: Cenario;
let catalogo: CatalogoStac;
let stub: StubMapas;
const ids: Record<"cheio" | "vazio" | "semContorno" | "instavel" | "recusado" | "foraDoAr", string> = {
  cheio: "",
  vazio: "",
  semContorno: "",
  instavel: "",
  recusado: "",
  foraDoAr: "",
};

beforeAll(async () => {
  // Slow band files, so the series is seen filling in.
  const exemplo = await iniciarCatalogoExemplo({ atrasoArquivosMs: 150 });
  catalogo = exemplo.catalogo;
  // A short time-out: a search that fails is tried again 1, 3 and 9 s later.
  c = await abrirCenario({ argsServico: [...catalogo.argsServico(), "--prazo-imagens", "1"] });
  stub = await iniciarStubMapas();
  await stub.rotear(c.navegador.contexto);
  await c.servico.cliente().auth.register.mutate(DONO);
  const dono = await c.cliente(DONO.email, DONO.senha);
  await dono.producers.create.mutate({ nome: "Produtor" });
  const [produtor] = await dono.producers.list.query();
  await dono.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Ramos" });
  const [fazenda] = await dono.farms.list.query();
  const contornos = {
    cheio: exemplo.contorno,
    // 50 km east of every scene.
    vazio: poligonoWgs84(CAMPO.map(([x, y]) => [x + 50000, y] as [number, number])),
    semContorno: undefined,
    // Inside the scenes, but another outline: its series is built from the start.
    instavel: poligonoWgs84(CAMPO.map(([x, y]) => [x + 200, y] as [number, number])),
    // Other outlines inside the scenes, each searched for the first time by its own test.
    recusado: poligonoWgs84(CAMPO.map(([x, y]) => [x + 400, y] as [number, number])),
    foraDoAr: poligonoWgs84(CAMPO.map(([x, y]) => [x + 600, y] as [number, number])),
  };
  for (const [chave, geojson] of Object.entries(contornos)) {
    await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão " + chave, ...(geojson ? { geojson } : {}) });
    const campos = await dono.fields.list.query({ farmId: fazenda.id });
    ids[chave as keyof typeof ids] = campos.find((f: { nome: string }) => f.nome === "Talhão " + chave)!.id;
  }
  await c.abrir("/");
  await c.entrar(DONO.email, DONO.senha);
}, 120000);

let catalogoParado = false;

afterAll(async () => {
  await c?.fechar();
  await stub?.fechar();
  if (!catalogoParado) await catalogo?.parar();
});

const p = () => c.pagina;
const grafico = () => p().locator("[data-grafico-linha]");
const avisoPreenchendo = () => p().locator("[data-aviso=preenchendo]");
const overlay = () => p().locator("[data-mapa-ndvi] img.leaflet-image-layer");
const chamadasSerie = () => c.chamadas.filter((n) => n === "monitoring.serie").length;
const esperarMs = (ms: number) => new Promise((ok) => setTimeout(ok, ms));
/** No call of the series for longer than two polling intervals. */
async function semNovasChamadas() {
  const antes = chamadasSerie();
  await esperarMs(13000);
  expect(chamadasSerie()).toBe(antes);
}
const br = (v: number) => new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 2 }).format(v);
const mesAno = (d: string) => d.slice(5, 7) + "/" + d.slice(2, 4);
const dataBr = (d: string) => `${d.slice(8, 10)}/${d.slice(5, 7)}/${d.slice(0, 4)}`;
// Consecutive equal labels are drawn once.
const rotulosEsperados = SERIE_12.map((s) => mesAno(s.data)).filter((r, i, a) => i === 0 || a[i - 1] !== r);

async function pngDaPassagem(fieldId: string, data: string) {
  const dono = await c.cliente(DONO.email, DONO.senha);
  return dono.monitoring.imagem.query({ fieldId, data });
}

describe("monitoring tab", () => {
  test("the series fills in by itself while the service reads the catalogue, then the polling stops", async () => {
    await c.irPara(`/talhoes/${ids.cheio}/monitoramento`);
    await avisoPreenchendo().waitFor({ timeout: 20000 });
    expect(await avisoPreenchendo().innerText()).toMatch(
      /^Montando o histórico em segundo plano\. \d+ cenas? carregadas? até agora — o gráfico vai preenchendo sozinho\. Pode navegar; volte em instantes\.$/,
    );
    await c.foto("monitoramento-preenchendo");
    await avisoPreenchendo().waitFor({ state: "detached", timeout: 90000 });
    expect(chamadasSerie()).toBeGreaterThan(1);
    expect(await grafico().locator("[data-valor]").allTextContents()).toEqual(SERIE_12.map((s) => br(s.ndviMedio)));
    expect(await grafico().locator("[data-rotulo]").allTextContents()).toEqual(rotulosEsperados);

    const ultimo = SERIE_12[SERIE_12.length - 1];
    const classe = classeNdvi(ultimo.ndviMedio)!;
    const badge = p().locator("[data-ultima-leitura]");
    expect(await badge.innerText()).toBe(`NDVI ${ultimo.ndviMedio.toFixed(2)} · ${classe.rotulo}`);
    expect(await badge.evaluate((e) => getComputedStyle(e).color)).toBe(await p().evaluate((cor) => {
      const s = document.createElement("span");
      s.style.color = cor;
      document.body.append(s);
      const v = getComputedStyle(s).color;
      s.remove();
      return v;
    }, classe.cor));
    expect(await p().getByText("Última leitura:").innerText()).toContain(mesAno(ultimo.data));
    // 0.2 against the median 0.55 of the earlier passes.
    expect(await p().locator("[data-aviso=queda]").innerText()).toBe(
      "Queda de vigor detectada. A última leitura (NDVI 0.20) está bem abaixo da média recente do talhão (0.55). Vale ir a campo verificar (praga, seca, daninha ou nutrição).",
    );

    // No more calls once the service says the series is complete.
    const depois = chamadasSerie();
    await new Promise((ok) => setTimeout(ok, 7000));
    expect(chamadasSerie()).toBe(depois);
  }, 120000);

  test("the newest pass's image over the imagery tiles, with its legend and the sources credited", async () => {
    const ultimo = SERIE_12[SERIE_12.length - 1].data;
    const esperada = await pngDaPassagem(ids.cheio, ultimo);
    await overlay().waitFor({ timeout: 20000 });
    expect(await overlay().getAttribute("src")).toBe("data:image/png;base64," + esperada.pngBase64);
    expect(await overlay().evaluate((e) => getComputedStyle(e).opacity)).toBe("0.85");
    // Fitted with 16 px of padding: the image lies inside the map box, clear of its edges.
    const caixa = (await p().locator("[data-mapa-ndvi]").boundingBox())!;
    const img = (await overlay().boundingBox())!;
    expect(img.width).toBeGreaterThan(100);
    expect(img.x).toBeGreaterThanOrEqual(caixa.x + 15);
    expect(img.y).toBeGreaterThanOrEqual(caixa.y + 15);
    expect(img.x + img.width).toBeLessThanOrEqual(caixa.x + caixa.width - 15);
    expect(img.y + img.height).toBeLessThanOrEqual(caixa.y + caixa.height - 15);
    await expect.poll(() => stub.pedidos.filter((q) => q.tipo === "imagens").length).toBeGreaterThan(0);
    expect(await p().locator("[data-mapa-ndvi] .leaflet-control-attribution").innerText()).toContain("Esri World Imagery");
    expect(await p().locator("[data-mapa-ndvi] .leaflet-control-attribution").innerText()).toContain("Copernicus Sentinel-2");

    const amostras = p().locator("[data-ndvi]");
    const cores = await amostras.evaluateAll((es) => es.map((e) => (e as HTMLElement).style.backgroundColor));
    const esperadas = await p().evaluate(
      (lista) =>
        lista.map((cor) => {
          const s = document.createElement("span");
          s.style.backgroundColor = cor;
          return s.style.backgroundColor;
        }),
      [0.15, 0.3, 0.45, 0.6, 0.75, 0.9].map((v) => corNdvi(v)!),
    );
    expect(cores).toEqual(esperadas);
    expect(cores[3]).toBe(cores[2]);
    await c.foto("monitoramento-imagem");

    // The select lists the passes newest first; an older one replaces the image.
    const combo = p().getByRole("combobox", { name: "Escolha a data" });
    expect(await combo.innerText()).toBe(dataBr(ultimo));
    await combo.click();
    const opcoes = (await p().getByRole("option").allInnerTexts()).map((t) => t.trim());
    expect(opcoes).toEqual(SERIE_12.map((s) => dataBr(s.data)).reverse());
    const antiga = SERIE_12[0].data;
    await p().getByRole("option", { name: dataBr(antiga), exact: true }).click();
    const outra = await pngDaPassagem(ids.cheio, antiga);
    expect(outra.pngBase64).not.toBe(esperada.pngBase64);
    await expect.poll(() => overlay().getAttribute("src")).toBe("data:image/png;base64," + outra.pngBase64);
    expect(c.errosDePagina).toEqual([]);
  }, 60000);

  test("a field outside every scene: the empty chart and image lines, no date to choose", async () => {
    await c.irPara(`/talhoes/${ids.vazio}/monitoramento`);
    await p().getByText("Poucas cenas limpas no período (nuvens).", { exact: false }).waitFor({ timeout: 30000 });
    expect(await p().getByText("Sem cena recente sem nuvem para exibir a imagem.").count()).toBe(1);
    expect(await p().getByRole("combobox", { name: "Escolha a data" }).count()).toBe(0);
    expect(await avisoPreenchendo().count()).toBe(0);
    expect(await p().getByText("NDVI mede o vigor/biomassa da lavoura", { exact: false }).count()).toBe(1);
  }, 60000);

  test("a field without outline: the service's message and the way back to the fields", async () => {
    await c.irPara(`/talhoes/${ids.semContorno}/monitoramento`);
    await p().getByText("Este talhão ainda não tem contorno; importe ou desenhe as zonas para ver o NDVI.").waitFor();
    await c.foto("monitoramento-erro");
    await p().getByRole("button", { name: "Voltar aos talhões" }).click();
    await c.esperarRota("/talhoes");
  });

  test("silent reloads that keep failing stop the polling with a message; Tentar novamente resumes it", async () => {
    let primeira = true;
    // The first answer passes (the service is still filling); later ones fail.
    await p().route("**/trpc/monitoring.serie**", (rota) => {
      if (primeira) {
        primeira = false;
        return rota.fallback();
      }
      return rota.abort("connectionfailed");
    });
    await c.irPara(`/talhoes/${ids.instavel}/monitoramento`);
    await avisoPreenchendo().waitFor({ timeout: 20000 });
    const parado = p().getByRole("alert").filter({ hasText: "Não foi possível atualizar o histórico de NDVI" });
    await parado.waitFor({ timeout: 40000 });
    expect(await avisoPreenchendo().count()).toBe(0);
    await c.foto("monitoramento-parado");
    await p().unroute("**/trpc/monitoring.serie**");
    await parado.getByRole("button", { name: "Tentar novamente" }).click();
    await parado.waitFor({ state: "detached" });
    await expect.poll(() => grafico().count(), { timeout: 90000 }).toBe(1);
    await avisoPreenchendo().waitFor({ state: "detached", timeout: 90000 });
    expect(c.errosDePagina).toEqual([]);
  }, 180000);

  test("a refusal while filling (the field lost its outline): the service's message at once, and no more asking", async () => {
    await c.irPara(`/talhoes/${ids.recusado}/monitoramento`);
    await avisoPreenchendo().waitFor({ timeout: 20000 });
    const dono = await c.cliente(DONO.email, DONO.senha);
    await dono.fields.update.mutate({ id: ids.recusado, geojson: {} });
    const antes = chamadasSerie();
    const aviso = p().getByRole("alert").filter({ hasText: "Este talhão ainda não tem contorno" });
    // The next poll, at most 6 s away, brings the refusal.
    await aviso.waitFor({ timeout: 8000 });
    expect(chamadasSerie()).toBeLessThanOrEqual(antes + 1);
    expect(await avisoPreenchendo().count()).toBe(0);
    expect(await aviso.getByRole("button", { name: "Tentar novamente" }).count()).toBe(1);
    await semNovasChamadas();
  }, 60000);

  test("the catalogue unreachable: filling while the service tries the search again, then its message, a few more tries, and the polling stops", async () => {
    // Stopped for good: the remaining outline was never searched, so its search meets a closed port.
    await catalogo.parar();
    catalogoParado = true;
    const inicio = chamadasSerie();
    await c.irPara(`/talhoes/${ids.foraDoAr}/monitoramento`);
    await avisoPreenchendo().waitFor({ timeout: 10000 });
    const aviso = p().getByRole("alert").filter({ hasText: "Não foi possível consultar o catálogo de imagens de satélite" });
    // The service's four tries take more than 13 s: reloads meanwhile still fill; the one after shows its reason.
    await aviso.waitFor({ timeout: 40000 });
    const naFalha = chamadasSerie();
    expect(naFalha - inicio).toBeGreaterThan(2);
    expect(await avisoPreenchendo().count()).toBe(0);
    expect(await p().getByText("o serviço não respondeu às últimas tentativas").count()).toBe(0);
    // A failure that may pass is asked again, a bounded number of times in a row.
    await aviso.getByRole("button", { name: "Tentar novamente" }).waitFor({ timeout: 20000 });
    expect(chamadasSerie() - naFalha).toBe(FALHAS_SEGUIDAS_MAX - 1);
    await semNovasChamadas();
    expect(await aviso.innerText()).toContain("Tente novamente mais tarde.");
    expect(c.errosDePagina).toEqual([]);
  }, 120000);
});
