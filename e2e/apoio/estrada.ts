// Everything a browser flow of the signed-in application needs: the built page on loopback, a
// real service with one organisation owner signed in through the sign-in screen, the loopback map
// tiles, and a service client acting as that owner.
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "./navegador";
import { servirPasta, type ServidorEstatico } from "./estatico";
import { iniciarServico, type Servico } from "./servico";
import { iniciarStubMapas, type StubMapas } from "./mapas";
import { DIST, desviarChamadas } from "./pagina";

export interface Dono {
  nome: string;
  email: string;
  senha: string;
  organizacaoNome: string;
}

export interface Estrada {
  estatico: ServidorEstatico;
  servico: Servico;
  stub: StubMapas;
  navegador: Navegador;
  pagina: Page;
  api: ReturnType<Servico["cliente"]>;
  fechar(): Promise<void>;
}

export async function abrirEstrada(dono: Dono): Promise<Estrada> {
  const estatico = await servirPasta(DIST);
  const servico = await iniciarServico({ linkRedefinicao: estatico.origem + "/#/" });
  const stub = await iniciarStubMapas();
  const navegador = await abrirNavegador();
  await stub.rotear(navegador.contexto);
  await desviarChamadas(navegador.contexto, servico.base);
  await servico.cliente().auth.register.mutate(dono);
  const { accessToken } = await servico.cliente().auth.login.mutate({ email: dono.email, senha: dono.senha });

  const pagina = await navegador.contexto.newPage();
  await pagina.goto(estatico.origem + "/#/");
  await pagina.getByLabel("E-mail").fill(dono.email);
  await pagina.locator("#login-senha").fill(dono.senha);
  await pagina.getByRole("button", { name: "Entrar", exact: true }).click();
  await pagina.locator("header").getByRole("button", { name: "Sair" }).waitFor();

  return {
    estatico,
    servico,
    stub,
    navegador,
    pagina,
    api: servico.cliente(accessToken),
    async fechar() {
      await navegador.fechar();
      await stub.fechar();
      await servico.parar();
      await estatico.fechar();
    },
  };
}
