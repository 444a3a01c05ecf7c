// Inside the desktop window (the host's test build): sign in, open the registry from the menu,
// create a producer by typing into the masked fields with real key presses, and download a
// field's zones as KML through the window's own download handling.
import { afterAll, beforeAll, expect, test } from "vitest";
import { mkdir } from "node:fs/promises";
import { feicoesOgr } from "./apoio/arquivos";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarServico, type Servico } from "./apoio/servico";
import { quadradoZona } from "./cadastro-cenario";

const ARTEFATOS = new URL("../artefatos/", import.meta.url).pathname;
const DONA = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };
const botao = (texto: string, dentro = "main") =>
  `[...document.querySelectorAll(${JSON.stringify(dentro + " button")})].find((b) => b.textContent.trim() === ${JSON.stringify(texto)})`;

let servico: Servico;
let janela: Janela;

beforeAll(async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login" });
  await servico.cliente().auth.register.mutate(DONA);
  janela = await abrirJanela({ servico: servico.base });
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", DONA.email);
  await janela.preencher("#login-senha", DONA.senha);
  await janela.avaliar(`${botao("Entrar", "")}.click();`);
  await janela.esperar(`return document.querySelector('aside nav a[href="#/produtores"]');`);
});

afterAll(async () => {
  await janela?.fechar();
  await servico?.parar();
});

test("the registry inside the window: a producer typed through the CPF/CNPJ and phone masks is stored as shown", async () => {
  await janela.clicar('aside nav a[href="#/produtores"]');
  await janela.esperar(`return document.querySelector("main h1 + p")?.textContent === "0 produtores";`);
  expect(await janela.avaliar(`return document.querySelector("main")?.innerText.includes("Nenhum produtor cadastrado.");`)).toBe(true);

  await janela.avaliar(`${botao("Novo produtor")}.setAttribute("data-teste", "novo");`);
  await janela.clicar('[data-teste="novo"]');
  await janela.esperar(`return document.activeElement?.id === "produtor-nome";`);
  // Each field is left only once the window has taken all of its keys.
  const valor = (id: string, esperado: string) => janela.esperar(`return document.getElementById(${JSON.stringify(id)}).value === ${JSON.stringify(esperado)};`);
  await janela.digitar("Cooperativa Serra Azul");
  await valor("produtor-nome", "Cooperativa Serra Azul");
  await janela.clicar("#produtor-documento");
  await janela.digitar("11444777000161");
  await valor("produtor-documento", "11.444.777/0001-61");
  await janela.clicar("#produtor-telefone");
  await janela.digitar("66999123456");
  await valor("produtor-telefone", "(66) 99912-3456");
  expect(await janela.avaliar(`return ["produtor-nome", "produtor-documento", "produtor-telefone"].map((id) => document.getElementById(id).value);`)).toEqual([
    "Cooperativa Serra Azul",
    "11.444.777/0001-61",
    "(66) 99912-3456",
  ]);
  // The virtual display shows what the window last presented: let it draw before the capture.
  await janela.avaliar(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
  await new Promise((r) => setTimeout(r, 2000));
  await janela.capturar(ARTEFATOS + "janela-produtor.png");
  await janela.clicar('[role="dialog"] button[type="submit"]');
  await janela.esperar(`return document.querySelector("main h1 + p")?.textContent === "1 produtor" && !document.querySelector('[role="dialog"]');`);
  expect(await janela.avaliar(`return [...document.querySelectorAll("main tbody td")].slice(0, 3).map((td) => td.textContent);`)).toEqual([
    "Cooperativa Serra Azul",
    "11.444.777/0001-61",
    "(66) 99912-3456",
  ]);

  const dona = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONA.email, senha: DONA.senha })).accessToken);
  expect(await dona.producers.list.query()).toEqual([
    expect.objectContaining({ nome: "Cooperativa Serra Azul", documento: "11.444.777/0001-61", contato: "(66) 99912-3456" }),
  ]);
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
});

test("the fields page inside the window: a field's zones saved as KML that GDAL reads; an emptied zone set downloads nothing", async () => {
  const dona = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONA.email, senha: DONA.senha })).accessToken);
  await dona.producers.create.mutate({ nome: "Agropecuária Serra Azul" });
  const produtor = (await dona.producers.list.query()).find((p) => p.nome === "Agropecuária Serra Azul")!;
  await dona.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda Serra Azul", municipio: "Sorriso", uf: "MT" });
  const [fazenda] = await dona.farms.list.query({ producerId: produtor.id });
  for (const nome of ["Talhão 3/A", "Talhão Vazio"]) await dona.fields.create.mutate({ farmId: fazenda.id, nome });
  const talhoes = await dona.fields.list.query();
  const id = (nome: string) => talhoes.find((t) => t.nome === nome)!.id;
  const zonas = [{ numero: "3", nome: "Alta" }, { nome: "Zona 12" }, { nome: "Baixada" }].map((p, i) => quadradoZona(i, p));
  await dona.zones.create.mutate({ fieldId: id("Talhão 3/A"), nome: "Zonas 2025", origem: "UPLOAD", geojson: { type: "FeatureCollection", features: zonas }, nZonas: 3, areaHa: 12.5 });
  await dona.zones.create.mutate({ fieldId: id("Talhão Vazio"), nome: "Vazio", origem: "UPLOAD", geojson: { type: "FeatureCollection", features: [] }, nZonas: 1, areaHa: 0 });

  await janela.clicar('aside nav a[href="#/talhoes"]');
  await janela.esperar(`return document.querySelector("main h1 + p")?.textContent === "2 talhões";`);
  const botaoKml = (talhao: string) =>
    `[...document.querySelectorAll("main tbody tr")].find((tr) => tr.cells[0].textContent === ${JSON.stringify(talhao)}).querySelector('button[aria-label="Exportar KML"]')`;
  const marcar = (talhao: string) =>
    janela.avaliar(`document.querySelectorAll("[data-teste]").forEach((e) => e.removeAttribute("data-teste")); ${botaoKml(talhao)}.setAttribute("data-teste", "kml");`);

  await marcar("Talhão Vazio");
  await janela.clicar('[data-teste="kml"]');
  await janela.esperar(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes("Este talhão não tem zonas para exportar."));`);

  await marcar("Talhão 3/A");
  const baixado = janela.proximoDownload();
  await janela.clicar('[data-teste="kml"]');
  const kml = await baixado;
  expect(kml.nome).toBe("Talh_o_3_A.kml");
  expect(janela.downloads.map((d) => d.nome)).toEqual(["Talh_o_3_A.kml"]);
  const pontos = feicoesOgr(kml.caminho, "Pontos de coleta");
  expect(pontos.map((f) => [f.campos.Name, f.geometria])).toEqual([
    ["3", "POINT"],
    ["12", "POINT"],
    ["3", "POINT"],
  ]);
  const perimetros = feicoesOgr(kml.caminho, "Perímetros");
  expect(perimetros.map((f) => [f.campos.Name, f.geometria])).toEqual([
    ["Alta", "POLYGON"],
    ["Zona 12", "POLYGON"],
    ["Baixada", "POLYGON"],
  ]);
  expect(janela.recusados).toEqual([]);
  expect(await janela.errosPagina()).toEqual([]);
});
