// The stage of the registry, home, analyses-list, products and formulas flows: built page,
// real service with a seeded portfolio, headless Chromium, and the helpers the flows share.
import { afterAll, beforeAll, expect } from "vitest";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "./apoio/navegador";
import { servirPasta, type ServidorEstatico } from "./apoio/estatico";
import { iniciarServico, type Servico } from "./apoio/servico";
import { DONO, MEMBROS, montarPortfolio, token, type Cliente, type PapelMembro, type Portfolio } from "./cadastro-cenario";
import { guardarPar, parGuardado } from "./apoio/acoes";
import { esperarShell, semAnimacoes as semAnimacoesDe, toast as toastDe } from "./apoio/leituras";
import { ARTEFATOS, BASE_DA_PAGINA, DIST, desviarChamadas, procedimentoDoPedido } from "./apoio/pagina";

export { BASE_DA_PAGINA };

export let estatico: ServidorEstatico;
export let servico: Servico;
export let navegador: Navegador;
export let pagina: Page;
export let portfolio: Portfolio;
export let downloads: string;
/** Procedures the page called, in order. */
export const chamadas: string[] = [];
const errosDePagina: string[] = [];

/** Starts everything before the file's tests and stops it after them; no page error may have happened. */
export function prepararPalco() {
  beforeAll(async () => {
    await mkdir(ARTEFATOS, { recursive: true });
    downloads = await mkdtemp(join(tmpdir(), "lavrinox-downloads-"));
    estatico = await servirPasta(DIST);
    servico = await iniciarServico({ linkRedefinicao: estatico.origem + "/#/" });
    portfolio = await montarPortfolio(servico);
    navegador = await abrirNavegador();
    await desviarChamadas(navegador.contexto, servico.base);
    pagina = await navegador.contexto.newPage();
    pagina.on("pageerror", (e) => errosDePagina.push(e.message));
    pagina.on("request", (p) => {
      const nome = procedimentoDoPedido(p);
      if (nome) chamadas.push(nome);
    });
  }, 120000);

  afterAll(async () => {
    await navegador?.fechar();
    await servico?.parar();
    await estatico?.fechar();
    if (downloads) await rm(downloads, { recursive: true, force: true });
    expect(errosDePagina).toEqual([]);
  });
}

export type Quem = "OWNER" | PapelMembro;
export const credenciais = (quem: Quem) => (quem === "OWNER" ? DONO : MEMBROS[quem]);
export const clienteDe = async (quem: Quem): Promise<Cliente> => {
  const c = credenciais(quem);
  return servico.cliente(await token(servico, c.email, c.senha));
};

/** Signs in through the stored token pair and opens a route. */
export async function entrarComo(quem: Quem, rota: string) {
  const c = credenciais(quem);
  const par = await servico.cliente().auth.login.mutate({ email: c.email, senha: c.senha });
  await guardarPar(pagina, estatico.origem, parGuardado(par));
  await pagina.goto(estatico.origem + "/#" + rota);
  await esperarShell(pagina);
}

export async function irPara(rota: string) {
  await pagina.evaluate((r) => (window.location.hash = r), rota);
}

export const principal = () => pagina.locator("main");
export const tituloPagina = () => principal().locator("h1");
export const linhas = () => principal().locator("tbody tr");
export const linha = (texto: string) => principal().locator("tbody tr", { hasText: texto });
export const cabecalhos = () => principal().locator("thead th").allTextContents();
export const busca = () => principal().getByRole("textbox").first();
export const toast = (texto: string) => toastDe(pagina, texto);
export const dialogo = (nome: string) => pagina.getByRole("dialog", { name: nome });
export const semAnimacoes = () => semAnimacoesDe(pagina);

export async function escolher(gatilho: ReturnType<Page["locator"]>, opcao: string) {
  await gatilho.click();
  await pagina.getByRole("option", { name: opcao, exact: true }).click();
}

/** Closes every toast through its own close button (the toast library owns those nodes). */
export async function fecharToasts() {
  const fechar = pagina.locator("[data-sonner-toast] [data-close-button]");
  for (let i = 0; i < 20 && (await fechar.count()) > 0; i++) {
    await fechar.first().click({ force: true, timeout: 1000 }).catch(() => undefined);
    await pagina.waitForTimeout(100);
  }
  await sondar(() => pagina.locator("[data-sonner-toast]").count()).toBe(0);
}

/** `expect.poll` with room for a loaded machine. */
export const sondar = <T>(ler: () => T | Promise<T>) => expect.poll(ler, { timeout: 15000, interval: 100 });

export async function esperarLista(contagem: RegExp | string) {
  await sondar(() => principal().locator("h1 + p").innerText()).toMatch(contagem);
}

export async function fotografar(nome: string) {
  await semAnimacoes();
  await pagina.screenshot({ path: ARTEFATOS + nome, fullPage: true });
}

