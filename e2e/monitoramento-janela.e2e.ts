// The monitoring tab inside the desktop window: the series the service built from the loopback
// example catalogue, and the newest pass's NDVI image laid over the imagery tiles that the window
// fetches from the map stub (its outside hosts rewritten there).
import { afterAll, beforeAll, expect, test } from "vitest";
import { mkdir } from "node:fs/promises";
import { iniciarCatalogoExemplo, SERIE_12 } from "../servico/testes/apoio/catalogo-exemplo";
import type { CatalogoStac } from "../servico/testes/apoio/catalogo-stac";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { corNdvi } from "../web/zonas/ndvi";
import { abrirJanela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";

const ARTEFATOS = new URL("../artefatos/", import.meta.url).pathname;
const DONO = { nome: "Lúcia Ramos", email: "lucia@agroramos.com.br", senha: "vigor-verde-1", organizacaoNome: "Agro Ramos" };

let servico: Servico;
let catalogo: CatalogoStac;
let stub: StubMapas;
let fieldId: string;

beforeAll(async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  const exemplo = await iniciarCatalogoExemplo();
  catalogo = exemplo.catalogo;
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login", args: catalogo.argsServico() });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  const dono = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken);
  await dono.producers.create.mutate({ nome: "Produtor" });
  const [produtor] = await dono.producers.list.query();
  await dono.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Ramos" });
  const [fazenda] = await dono.farms.list.query();
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão da Janela", geojson: exemplo.contorno });
  [{ id: fieldId }] = await dono.fields.list.query();
  // The series is built before the window opens; the browser flow watches it filling in.
  for (const fim = Date.now() + 60000; (await dono.monitoring.serie.query({ fieldId, meses: 12 })).preenchendo; ) {
    if (Date.now() > fim) throw new Error("a série não terminou");
    await new Promise((ok) => setTimeout(ok, 200));
  }
}, 120000);

afterAll(async () => {
  await stub?.fechar();
  await servico?.parar();
  await catalogo?.parar();
});

const BOTAO_SAIR = `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair")`;

test("the series chart and a pass's image over the stub's imagery, drawn by the window's engine", async () => {
  const janela = await abrirJanela({ servico: servico.base, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem } });
  try {
    await janela.esperar(`return document.getElementById("login-senha");`);
    await janela.preencher("#login-email", DONO.email);
    await janela.preencher("#login-senha", DONO.senha);
    await janela.avaliar(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Entrar").click();`);
    await janela.esperar(`return ${BOTAO_SAIR};`);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/talhoes/${fieldId}/monitoramento`)};`);
    const valores = await janela.esperar<string[]>(
      `const v = [...document.querySelectorAll("[data-grafico-linha] [data-valor]")].map((e) => e.textContent);
       return v.length === ${SERIE_12.length} && v;`,
      30000,
    );
    expect(valores).toEqual(SERIE_12.map((s) => new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 2 }).format(s.ndviMedio)));

    // The overlay decoded by the engine: the field's cells carry the class colour of the newest pass.
    const [r, g, b] = await janela.esperar<number[]>(
      `const img = document.querySelector("[data-mapa-ndvi] img.leaflet-image-layer");
       if (!img || !img.complete || img.naturalWidth === 0) return false;
       const caixa = img.getBoundingClientRect();
       if (caixa.width < 50) return false;
       const c = document.createElement("canvas");
       c.width = img.naturalWidth;
       c.height = img.naturalHeight;
       const ctx = c.getContext("2d");
       ctx.drawImage(img, 0, 0);
       return [...ctx.getImageData(1, c.height - 2, 1, 1).data];`,
      30000,
    );
    const cor = corNdvi(SERIE_12[SERIE_12.length - 1].ndviMedio)!;
    expect([r, g, b]).toEqual([1, 3, 5].map((i) => parseInt(cor.slice(i, i + 2), 16)));
    await janela.esperar(`return [...document.querySelectorAll("[data-mapa-ndvi] .leaflet-tile-loaded")].length > 0;`, 30000);
    expect(stub.pedidos.some((p) => p.tipo === "imagens")).toBe(true);
    expect(await janela.avaliar(`return document.querySelectorAll("[data-ndvi]").length`)).toBe(6);
    expect(await janela.avaliar(`return document.querySelector("[data-mapa-ndvi] .leaflet-control-attribution").textContent`)).toContain(
      "Esri World Imagery",
    );
    // A real pointer event on the map, then time for the window to repaint before the capture: under
    // load the screen trails the page by several seconds.
    await janela.clicar("[data-mapa-ndvi]");
    await new Promise((ok) => setTimeout(ok, 10000));
    await janela.capturar(ARTEFATOS + "janela-monitoramento.png");
    expect(janela.recusados).toEqual([]);
    expect(await janela.errosPagina()).toEqual([]);
  } finally {
    await janela.fechar();
  }
}, 120000);
