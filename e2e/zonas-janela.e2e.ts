// The zones inside the desktop window: a field's zones tab draws its zone set over imagery
// tiles that the window fetches from the loopback map stub (its outside hosts rewritten there).
import { afterAll, beforeAll, expect, test } from "vitest";
import { mkdir } from "node:fs/promises";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { abrirJanela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";

const ARTEFATOS = new URL("../artefatos/", import.meta.url).pathname;
const DONO = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };

let servico: Servico;
let stub: StubMapas;
let fieldId: string;

const quadrado = (lon: number) => [[[lon, -23.31], [lon + 0.004, -23.31], [lon + 0.004, -23.306], [lon, -23.306], [lon, -23.31]]];

beforeAll(async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login" });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  const dono = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken);
  await dono.producers.create.mutate({ nome: "Produtor" });
  const [produtor] = await dono.producers.list.query();
  await dono.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Prado" });
  const [fazenda] = await dono.farms.list.query();
  await dono.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão da Janela" });
  [{ id: fieldId }] = await dono.fields.list.query();
  const geojson = {
    type: "FeatureCollection",
    features: [0, 1].map((i) => ({ type: "Feature", properties: { nome: `Zona ${i + 1}` }, geometry: { type: "Polygon", coordinates: quadrado(-51.17 + i * 0.004) } })),
  };
  await dono.zones.create.mutate({ fieldId, nome: "Zonas", origem: "UPLOAD", geojson, nZonas: 2, areaHa: 36 });
}, 120000);

afterAll(async () => {
  await stub?.fechar();
  await servico?.parar();
});

const BOTAO_SAIR = `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair")`;

test("a field's zones tab inside the window: the zones drawn with their numbers over the stub's imagery", async () => {
  const janela = await abrirJanela({ servico: servico.base, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem } });
  try {
    await janela.esperar(`return document.getElementById("login-senha");`);
    await janela.preencher("#login-email", DONO.email);
    await janela.preencher("#login-senha", DONO.senha);
    await janela.avaliar(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Entrar").click();`);
    await janela.esperar(`return ${BOTAO_SAIR};`);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/talhoes/${fieldId}`)};`);
    const rotulos = await janela.esperar<string[]>(
      `const r = [...document.querySelectorAll(".leaflet-marker-pane [data-rotulos] > div")].map((e) => e.textContent);
       return r.length === 2 && r;`,
      30000,
    );
    expect(rotulos).toEqual(["1", "2"]);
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
  } finally {
    await janela.fechar();
  }
}, 180000);
