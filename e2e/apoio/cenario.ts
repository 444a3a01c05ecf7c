// One browser page against the built page and a fresh service, with the helpers the flows share.
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page, Request } from "playwright-core";
import { expect } from "vitest";
import { abrirNavegador, type Navegador } from "./navegador";
import { servirPasta, type ServidorEstatico } from "./estatico";
import { iniciarServico, type Servico } from "./servico";
import { rotaAtual, semAnimacoes, toasts } from "./leituras";
import { ARTEFATOS, BASE_DA_PAGINA, DIST, desviarChamadas, procedimentoDoPedido } from "./pagina";

export { ARTEFATOS, BASE_DA_PAGINA };

export interface Cenario {
  estatico: ServidorEstatico;
  servico: Servico;
  navegador: Navegador;
  pagina: Page;
  /** Procedure names the page called, in order. */
  chamadas: string[];
  errosDePagina: string[];
  abrir(rota: string): Promise<void>;
  irPara(rota: string): Promise<void>;
  rotaAtual(): string;
  esperarRota(rota: string): Promise<void>;
  entrar(email: string, senha: string): Promise<void>;
  sair(): Promise<void>;
  tokenDe(email: string, senha: string): Promise<string>;
  cliente(email: string, senha: string): Promise<ReturnType<Servico["cliente"]>>;
  semAnimacoes(): Promise<void>;
  foto(nome: string): Promise<void>;
  toasts(): Promise<string[]>;
  fechar(): Promise<void>;
}

function construirPara(base: string, pasta: string) {
  execFileSync("npx", ["vite", "build", "--config", "web/vite.config.ts", "--outDir", pasta, "--emptyOutDir", "--logLevel", "error"], {
    cwd: new URL("../..", import.meta.url).pathname,
    env: { ...process.env, LAVRINOX_ENDERECO_SERVICO: base },
    stdio: ["ignore", "ignore", "inherit"],
  });
}

/**
 * `direto`: the page is built for the service's own address instead of having its calls
 * relayed by the browser, which would add the relay's cost to every answer (benchmarks).
 * `argsServico`: the service's imagery flags (a loopback catalogue's `argsServico()`).
 */
export async function abrirCenario(opcoes: { direto?: boolean; argsServico?: string[] } = {}): Promise<Cenario> {
  await mkdir(ARTEFATOS, { recursive: true });
  const pastaPropria = opcoes.direto ? await mkdtemp(join(tmpdir(), "lavrinox-dist-")) : null;
  const estatico = await servirPasta(pastaPropria ?? DIST);
  const servico = await iniciarServico({ linkRedefinicao: estatico.origem + "/#/", args: opcoes.argsServico });
  if (pastaPropria) construirPara(servico.base, pastaPropria);
  const navegador = await abrirNavegador();
  if (!pastaPropria) {
    await desviarChamadas(navegador.contexto, servico.base);
  }
  const pagina = await navegador.contexto.newPage();
  const chamadas: string[] = [];
  const errosDePagina: string[] = [];
  const base = pastaPropria ? servico.base : BASE_DA_PAGINA;
  const procedimento = (pedido: Request) => procedimentoDoPedido(pedido, base);
  pagina.on("pageerror", (e) => errosDePagina.push(e.message));
  pagina.on("request", (p) => {
    const nome = procedimento(p);
    if (nome) chamadas.push(nome);
  });
  const botaoSair = () => pagina.locator("header").getByRole("button", { name: "Sair" });
  const tokenDe = async (email: string, senha: string) => (await servico.cliente().auth.login.mutate({ email, senha })).accessToken;

  return {
    estatico,
    servico,
    navegador,
    pagina,
    chamadas,
    errosDePagina,
    abrir: async (rota) => void (await pagina.goto(estatico.origem + "/#" + rota)),
    irPara: (rota) => pagina.evaluate((r) => void (window.location.hash = r), rota),
    rotaAtual: () => rotaAtual(pagina),
    esperarRota: (rota) => expect.poll(() => rotaAtual(pagina)).toBe(rota),
    async entrar(email, senha) {
      await pagina.getByLabel("E-mail").fill(email);
      await pagina.locator("#login-senha").fill(senha);
      await pagina.getByRole("button", { name: "Entrar", exact: true }).click();
      await botaoSair().waitFor();
    },
    async sair() {
      await botaoSair().click();
      await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
    },
    tokenDe,
    cliente: async (email, senha) => servico.cliente(await tokenDe(email, senha)),
    semAnimacoes: () => semAnimacoes(pagina),
    async foto(nome) {
      await semAnimacoes(pagina);
      await pagina.screenshot({ path: ARTEFATOS + nome + ".png", fullPage: true });
    },
    toasts: () => toasts(pagina),
    async fechar() {
      await navegador?.fechar();
      await servico?.parar();
      await estatico?.fechar();
      if (pastaPropria) await rm(pastaPropria, { recursive: true, force: true });
    },
  };
}
