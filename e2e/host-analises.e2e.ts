// The main road inside the desktop window (WebKitGTK, the host test build): a field's wizard
// from a report PDF chosen in the native file chooser, the saved analysis, a KMZ and the report
// downloaded into the user's folder, judged by GDAL and poppler.
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { gerarLaudoPdf } from "../web/solo/fixturas/laudoCeresPdf";
import { dataUrlDe, png } from "../web/api/teste/imagens";
import { feicoesOgr, imagensPdf, lerPdfPoppler, renderizarPdf } from "./apoio/arquivos";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";
import { LAUDO_DO_TALHAO, cadastrarTalhao } from "./apoio/talhaoDeTeste";

const ARTEFATOS = new URL("../artefatos/analises/", import.meta.url).pathname;
const DONO = { nome: "Helena Conceição", email: "helena@agrosul.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Sul Consultoria" };

let servico: Servico;
let stub: StubMapas;
let janela: Janela;
let pasta: string;
let talhaoId: string;

beforeAll(async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-host-analises-"));
  await writeFile(join(pasta, "laudo.pdf"), gerarLaudoPdf({ paginas: [LAUDO_DO_TALHAO] }));
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/" });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  const { accessToken } = await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha });
  talhaoId = await cadastrarTalhao(servico.cliente(accessToken));
  janela = await abrirJanela({ servico: servico.base, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem } });
}, 120000);

afterAll(async () => {
  await janela?.fechar();
  await stub?.fechar();
  await servico?.parar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

/** Clicks, with a real pointer, the first element of the selector whose text is the given one. */
async function clicarTexto(seletor: string, texto: string) {
  await janela.esperar(`return [...document.querySelectorAll(${JSON.stringify(seletor)})].find((e) => e.textContent.trim() === ${JSON.stringify(texto)} && !e.disabled);`);
  await janela.avaliar(`
    document.querySelectorAll("[data-alvo-teste]").forEach((e) => e.removeAttribute("data-alvo-teste"));
    [...document.querySelectorAll(${JSON.stringify(seletor)})].find((e) => e.textContent.trim() === ${JSON.stringify(texto)}).setAttribute("data-alvo-teste", "");`);
  await janela.clicar("[data-alvo-teste]");
}

const esperarTexto = (texto: string, ms?: number) =>
  janela.esperar(`return document.body.innerText.includes(${JSON.stringify(texto)});`, ms);

test("in the window: a report PDF from the file chooser, pairing, save, then a KMZ and the report in the download folder", async () => {
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", DONO.email);
  await janela.preencher("#login-senha", DONO.senha);
  await clicarTexto("button", "Entrar");
  await esperarTexto("Sair");

  // Opened from the field, the wizard starts with producer, farm and field chosen.
  await janela.avaliar(`location.hash = "#/analises/nova?field=${talhaoId}";`);
  await esperarTexto("✓ 4 zonas carregadas (do talhão).");
  await janela.preencher("#analise-nome", "Safra na janela");
  await clicarTexto("button", "Continuar");

  await esperarTexto("Selecionar laudo (PDF)");
  janela.aoEscolherArquivos([join(pasta, "laudo.pdf")]);
  await janela.clicar('label:has(input[accept=".pdf"])');
  await esperarTexto("3 amostras extraídas", 30000);
  await clicarTexto("button", "Continuar");
  await esperarTexto("3 de 4 zonas ligadas");
  await clicarTexto("button", "Continuar");
  await esperarTexto("Recomendações por amostra");
  await clicarTexto("button", "Continuar");
  await esperarTexto("Tudo pronto");
  await clicarTexto("button", "Salvar e ver no mapa");
  await janela.esperar(`return /^#\\/analises\\/(?!nova)[^/]+$/.test(location.hash);`);
  const id = (await janela.avaliar<string>(`return location.hash.split("/")[2];`)) as string;
  await esperarTexto("Campos para exportar", 30000);
  // Software painting under the virtual display lags behind the page: the picture waits for it.
  await new Promise((r) => setTimeout(r, 2000));
  await janela.capturar(ARTEFATOS + "janela-editor.png");

  // A dose typed with the keyboard on the first zone: the files carry it as typed.
  await clicarTexto("button", "Editar zona a zona");
  await esperarTexto("Zona 1 de 4");
  await janela.clicar('input[aria-label="Dose de Calcário dolomítico"]');
  await janela.tecla("ctrl+a");
  await janela.digitar("1234.5");
  await janela.esperar(`return document.querySelector('input[aria-label="Dose de Calcário dolomítico"]')?.value === "1234.5";`, 30000);
  await esperarTexto("ajustado à mão");
  // The zone panel's close button.
  await janela.avaliar(`
    [...document.querySelectorAll('button[aria-label="Fechar"]')]
      .find((b) => b.parentElement.textContent.includes("Zona selecionada"))
      .setAttribute("data-fechar-zona", "");`);
  await janela.clicar("[data-fechar-zona]");
  await esperarTexto("Campos para exportar");

  const kmz = await janela.baixar(() => clicarTexto("button", "Baixar KMZ (Google\u00a0Earth)"));
  expect(kmz.nome).toBe("talhao_norte_mapas.kmz");
  const calcario = feicoesOgr(`/vsizip/${kmz.caminho}/doc.kml`, "Calcário dolomítico (kg/ha)");
  expect(calcario.map((f) => f.campos.Name)).toEqual(["Zona 1", "Zona 2", "Zona 3", "Zona 4"]);
  expect(calcario.map((f) => f.campos.dose)[0]).toBe("1234.5");
  expect(calcario.map((f) => f.campos.dose)[3]).toBe("sem dose");
  expect(calcario.slice(1, 3).every((f) => Number(f.campos.dose) > 0)).toBe(true);

  const zip = await janela.baixar(() => clicarTexto("button", "Baixar shapefile (.zip)"));
  expect(zip.nome).toBe("talhao_norte_shapefiles.zip");
  const camada = "talhao_norte_calcario_dolomitico_kg_ha";
  const shp = feicoesOgr(`/vsizip/${zip.caminho}/${camada}/${camada}.shp`);
  expect(shp.map((f) => Number(Object.values(f.campos)[0]))).toEqual([1234.5, ...calcario.slice(1, 3).map((f) => Number(f.campos.dose)), 0]);

  // The organisation's logo, 2000 × 1000 pixels, goes into the report at the size it is printed.
  const { accessToken } = await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha });
  await servico.cliente(accessToken).org.setBranding.mutate({ logoBase64: dataUrlDe("png", png(2000, 1000, { pixels: true })) });
  const pdf = await janela.baixar(() => clicarTexto("button", "Baixar relatório (PDF)"), 60000);
  expect(pdf.nome).toBe("recomendacao-Safra_na_janela.pdf");
  const logo = imagensPdf(pdf.caminho).filter((i) => i.tipo !== "jpeg");
  expect(logo.length).toBeGreaterThan(0);
  expect(logo.every((i) => i.largura === 284 && i.altura === 142)).toBe(true);
  // The satellite snapshot, made while the pages are written, is on the map's page.
  expect(imagensPdf(pdf.caminho).filter((i) => i.tipo === "jpeg").map((i) => i.pagina)).toEqual([1]);
  renderizarPdf(pdf.caminho, ARTEFATOS + "janela-relatorio");
  const texto = lerPdfPoppler(pdf.caminho).textos.join("\n");
  for (const trecho of ["Recomendação de adubação", "Fazenda: Fazenda São Bento — Rio Verde / GO", "Talhão: Talhão Norte", "Imagem: Esri World Imagery", "1.235 kg/ha"])
    expect(texto).toContain(trecho);

  const salva = await servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken).analyses.get.query({ id });
  expect((salva.casamentoJson as { pares: unknown[] }).pares).toHaveLength(3);
  expect(await janela.errosPagina()).toEqual([]);
  expect(janela.recusados).toEqual([]);
}, 240000);
