// The zone editor's satellite zones inside the desktop window: the service is still reading the
// scenes when the page first asks for the composite (its band files answer slowly), the page asks
// again until the composite comes, and the window draws the zones the service's composite makes.
import { afterAll, beforeAll, expect, test } from "vitest";
import { iniciarCatalogoExemplo } from "../servico/testes/apoio/catalogo-exemplo";
import type { CatalogoStac } from "../servico/testes/apoio/catalogo-stac";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { aguardarComposicao, MENSAGEM_COMPOSICAO_PREENCHENDO } from "../web/zonas/composicaoNdvi";
import { zonasDeRaster } from "../web/zonas/raster";
import { abrirJanela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";

const DONO = { nome: "Lúcia Ramos", email: "lucia@agroramos.com.br", senha: "vigor-verde-1", organizacaoNome: "Agro Ramos" };

let servico: Servico;
let catalogo: CatalogoStac;
let stub: StubMapas;
let dono: ReturnType<Servico["cliente"]>;
let contorno: unknown;
let fieldId: string;

beforeAll(async () => {
  const exemplo = await iniciarCatalogoExemplo({ atrasoArquivosMs: 500 });
  catalogo = exemplo.catalogo;
  contorno = exemplo.contorno;
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login", args: catalogo.argsServico() });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  dono = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken);
  await dono.producers.create.mutate({ nome: "Produtor" });
  const [produtor] = await dono.producers.list.query();
  await dono.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Ramos" });
  const [fazenda] = await dono.farms.list.query();
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão da Janela", geojson: contorno });
  [{ id: fieldId }] = await dono.fields.list.query();
}, 120000);

afterAll(async () => {
  await stub?.fechar();
  await servico?.parar();
  await catalogo?.parar();
});

const BOTAO_SAIR = `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair")`;
const TOAST = `[...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent).find((t) => /zonas geradas do histórico/.test(t))`;

test("zones from a composite still being made when first asked: the page asks again and draws them", async () => {
  const janela = await abrirJanela({ servico: servico.base, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem } });
  try {
    await janela.esperar(`return document.getElementById("login-senha");`);
    await janela.preencher("#login-email", DONO.email);
    await janela.preencher("#login-senha", DONO.senha);
    await janela.clicarTexto("Entrar", "button");
    await janela.esperar(`return ${BOTAO_SAIR};`);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/zonas/novo?field=${fieldId}`)};`);
    // The field's outline is on the map once the view was fitted to it (imagery tiles of zoom 14 or more).
    await janela.esperar(
      `return [...document.querySelectorAll(".leaflet-tile")].some((t) => Number(/\\/tile\\/(\\d+)\\//.exec(t.src)?.[1]) >= 14);`,
      30000,
    );
    await janela.clicarTexto("Gerar por satélite", "button");
    // Still being made two polls later.
    await new Promise((ok) => setTimeout(ok, 4500));
    expect(await janela.avaliar(`return ${TOAST} ?? null;`)).toBeNull();
    expect(await janela.avaliar(`return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Gerando…");`)).toBe(
      true,
    );
    // Saying why: the satellite history is still being assembled.
    expect(await janela.avaliar(`return document.querySelector("[data-aviso=composicao-preenchendo]")?.textContent ?? null;`)).toBe(
      MENSAGEM_COMPOSICAO_PREENCHENDO,
    );
    const texto = await janela.esperar<string>(`return ${TOAST};`, 90000);
    expect(await janela.avaliar(`return document.querySelector("[data-aviso=composicao-preenchendo]") === null;`)).toBe(true);

    const raster = await aguardarComposicao(() => dono.zones.ndviComposite.mutate({ contorno, meses: 24, fieldId }));
    const esperadas = zonasDeRaster(raster!, { nZonas: 3 }).featureCollection.features;
    expect(texto).toContain(`${esperadas.length} zonas geradas do histórico de satélite (Zona 1 = menor vigor)`);
    const rotulos = await janela.esperar<string[]>(
      `const r = [...document.querySelectorAll(".leaflet-marker-pane [data-rotulos] > div:not([hidden])")].map((e) => e.textContent);
       return r.length === ${esperadas.length} && r;`,
      30000,
    );
    expect(rotulos).toEqual(esperadas.map((_, i) => String(i + 1)));
    expect(janela.recusados).toEqual([]);
    expect(await janela.errosPagina()).toEqual([]);
  } finally {
    await janela.fechar();
  }
}, 180000);
