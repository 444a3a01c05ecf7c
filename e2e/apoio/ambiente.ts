// The built page in headless Chromium against a real service and the map stubs, with an
// organisation, its members and a field made through the service: the base of the zone flows.
import { mkdir } from "node:fs/promises";
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "./navegador";
import { servirPasta, type ServidorEstatico } from "./estatico";
import { iniciarServico, type Servico } from "./servico";
import { iniciarStubMapas, type StubMapas } from "./mapas";
import { ARTEFATOS, DIST, desviarChamadas, procedimentoDoPedido } from "./pagina";
import { guardarPar, parGuardado } from "./acoes";
import { esperarShell } from "./leituras";

export { ARTEFATOS };
const PRODUTOR = "João da Silva";

export interface Usuario {
  nome: string;
  email: string;
  senha: string;
}

type Cliente = ReturnType<Servico["cliente"]>;

export interface Ambiente {
  pagina: Page;
  servico: Servico;
  stub: StubMapas;
  navegador: Navegador;
  /** The organisation owner's client. */
  dono: Cliente;
  /** Names of the procedures the page called, in order. */
  chamadas: string[];
  errosPagina: string[];
  clienteDe(u: Usuario): Promise<Cliente>;
  /** Signs the page (or another page of the same browser) in as this user and opens the route. */
  entrarComo(u: Usuario, rota: string, outra?: Page): Promise<void>;
  abrir(rota: string): Promise<void>;
  /** A field (with the producer and farm it needs, made once); returns the field's id. */
  criarTalhao(nome: string, contorno?: unknown, fazenda?: string): Promise<string>;
  fechar(): Promise<void>;
}

/**
 * Runs in the page before its scripts: Leaflet announces itself as `window.L`; every map it makes
 * is then kept in `window.mapasLeaflet`, so a test can read what a map holds.
 */
function observarMapas() {
  const w = window as unknown as { L?: unknown; mapasLeaflet: unknown[] };
  w.mapasLeaflet = [];
  let real: unknown;
  Object.defineProperty(window, "L", {
    configurable: true,
    get: () => real,
    set(valor: { Map?: { addInitHook(f: () => void): void } } | undefined) {
      real = valor;
      valor?.Map?.addInitHook(function (this: unknown) {
        w.mapasLeaflet.push(this);
      });
    },
  });
}

// The service answers a creation with no data: the new record is found by its name.
function idPeloNome(lista: { id: string; nome: string }[], nome: string): string {
  const achados = lista.filter((r) => r.nome === nome);
  if (achados.length !== 1) throw new Error(`esperava um registro "${nome}", achei ${achados.length}`);
  return achados[0].id;
}

/** `argsServico`: flags for the service (e.g. an imagery catalogue's); none keeps it off every catalogue. */
export async function iniciarAmbiente(dono: Usuario & { org: string }, argsServico?: string[]): Promise<Ambiente> {
  await mkdir(ARTEFATOS, { recursive: true });
  const estatico: ServidorEstatico = await servirPasta(DIST);
  const servico = await iniciarServico({ linkRedefinicao: estatico.origem + "/#/", args: argsServico });
  const stub = await iniciarStubMapas();
  const navegador = await abrirNavegador();
  await stub.rotear(navegador.contexto);
  await desviarChamadas(navegador.contexto, servico.base);
  await navegador.contexto.addInitScript(observarMapas);
  const pagina = await navegador.contexto.newPage();
  const chamadas: string[] = [];
  const errosPagina: string[] = [];
  pagina.on("pageerror", (e) => errosPagina.push(e.message));
  pagina.on("request", (p) => {
    const nome = procedimentoDoPedido(p);
    if (nome) chamadas.push(nome);
  });

  await servico.cliente().auth.register.mutate({ nome: dono.nome, email: dono.email, senha: dono.senha, organizacaoNome: dono.org });
  const par = async (u: Usuario) => servico.cliente().auth.login.mutate({ email: u.email, senha: u.senha });
  const clienteDe = async (u: Usuario) => servico.cliente((await par(u)).accessToken);
  const clienteDono = await clienteDe(dono);

  const abrir = async (rota: string) => {
    await pagina.goto(estatico.origem + "/#" + rota);
  };

  return {
    pagina,
    servico,
    stub,
    navegador,
    dono: clienteDono,
    chamadas,
    errosPagina,
    clienteDe,
    async entrarComo(u, rota, outra) {
      const p = outra ?? pagina;
      const tokens = await par(u);
      await guardarPar(p, estatico.origem, parGuardado(tokens));
      await p.goto(estatico.origem + "/#" + rota);
      await esperarShell(p);
    },
    abrir,
    async criarTalhao(nome, contorno, fazenda = "Fazenda Boa Vista") {
      const produtores = await clienteDono.producers.list.query();
      if (!produtores.some((p) => p.nome === PRODUTOR)) await clienteDono.producers.create.mutate({ nome: PRODUTOR });
      const producerId = idPeloNome(await clienteDono.producers.list.query(), PRODUTOR);
      if (!(await clienteDono.farms.list.query()).some((f) => f.nome === fazenda))
        await clienteDono.farms.create.mutate({ producerId, nome: fazenda, municipio: "Londrina", uf: "PR" });
      const farmId = idPeloNome(await clienteDono.farms.list.query(), fazenda);
      await clienteDono.fields.create.mutate({ farmId, nome, ...(contorno ? { geojson: contorno } : {}) });
      return idPeloNome(await clienteDono.fields.list.query(), nome);
    },
    async fechar() {
      await navegador.fechar();
      await stub.fechar();
      await servico.parar();
      await estatico.fechar();
    },
  };
}
