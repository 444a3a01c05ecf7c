import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { mkdir, readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "./apoio/navegador";
import { servirPasta, type ServidorEstatico } from "./apoio/estatico";
import { iniciarServico, type Servico } from "./apoio/servico";
import { BYTES_MAXIMOS_LOGO } from "../web/api/logo";
import type { RespostaConfig } from "../web/api/tipos";
import { FORMULAS_EXEMPLO, PRODUTOS_PADRAO } from "../web/solo/catalogo";
import type { OrgConfig } from "../web/solo/tipos";
import { guardarPar } from "./apoio/acoes";
import { esperarShell, rotaAtual, semAnimacoes } from "./apoio/leituras";
import { ARTEFATOS, BASE_DA_PAGINA, DIST, desviarChamadas, procedimentoDoPedido as procedimento } from "./apoio/pagina";

const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", org: "Agro Sul Consultoria" };
const VISUALIZADOR = { nome: "Caio Viana", email: "caio@agrosul.com.br", senha: "so-leitura-1" };
const AGRONOMO = { nome: "Beatriz Lima", email: "bia@agrosul.com.br", senha: "agronoma-22" };
const ADMIN_PLATAFORMA = { email: "plataforma@lavrinox.local", senha: "painel-geral-9" };
const SEM_ORG = { nome: "Rui Sem Equipe", email: "rui@agrosul.com.br", senha: "sem-equipe-7" };

let estatico: ServidorEstatico;
let servico: Servico;
let navegador: Navegador;
let pagina: Page;
const chamadas: string[] = [];
const errosDePagina: string[] = [];

beforeAll(async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  estatico = await servirPasta(DIST);
  servico = await iniciarServico({ linkRedefinicao: estatico.origem + "/#/" });
  navegador = await abrirNavegador();
  await desviarChamadas(navegador.contexto, servico.base);
  pagina = await navegador.contexto.newPage();
  pagina.on("pageerror", (e) => errosDePagina.push(e.message));
  pagina.on("request", (p) => {
    const nome = procedimento(p);
    if (nome) chamadas.push(nome);
  });
});

afterAll(async () => {
  await navegador?.fechar();
  await servico?.parar();
  await estatico?.fechar();
});

const esperarRota = (rota: string) => expect.poll(() => rotaAtual(pagina)).toBe(rota);
const menu = () => pagina.locator("aside nav a").allInnerTexts();
const titulo = () => pagina.locator("header h1").innerText();
const botaoSair = () => pagina.locator("header").getByRole("button", { name: "Sair" });
const caixaDeErro = () => pagina.getByRole("alert");

async function abrir(rota: string) {
  await pagina.goto(estatico.origem + "/#" + rota);
}

async function irPara(rota: string) {
  await pagina.evaluate((r) => (window.location.hash = r), rota);
}

async function entrar(email: string, senha: string) {
  await pagina.getByLabel("E-mail").fill(email);
  await pagina.locator("#login-senha").fill(senha);
  await pagina.getByRole("button", { name: "Entrar", exact: true }).click();
  await esperarShell(pagina, 30000);
}

async function sair() {
  await botaoSair().click();
  await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
}

async function tokenDe(email: string, senha: string) {
  return (await servico.cliente().auth.login.mutate({ email, senha })).accessToken;
}

const MENU_DONO = ["Início", "Análises", "Produtores", "Fazendas", "Talhões", "Insumos", "Fórmulas", "Equipe"];

describe("sign-in, shell and session", () => {
  test("registration: a short password is refused before any call; then the owner lands in the seeded shell", async () => {
    await abrir("/");
    await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
    await semAnimacoes(pagina);
    await pagina.screenshot({ path: ARTEFATOS + "login.png" });

    await pagina.getByRole("button", { name: "Criar conta" }).click();
    await pagina.getByRole("heading", { name: "Crie sua conta" }).waitFor();
    await pagina.getByLabel("Seu nome").fill(DONO.nome);
    await pagina.getByLabel("Nome da conta/organização").fill(DONO.org);
    await pagina.getByLabel("E-mail").fill(DONO.email);
    await pagina.locator("#login-senha").fill("1234567");
    const antes = chamadas.length;
    await pagina.getByRole("button", { name: "Criar conta" }).click();
    await expect.poll(() => caixaDeErro().innerText()).toBe("Não foi possível concluir: A senha deve ter ao menos 8 caracteres.");
    expect(chamadas.length).toBe(antes);

    await pagina.locator("#login-senha").fill(DONO.senha);
    await pagina.getByRole("button", { name: "Criar conta" }).click();
    await botaoSair().waitFor();
    await esperarRota("/");
    expect(await menu()).toEqual(MENU_DONO);
    expect(await titulo()).toBe("Início");
    await expect.poll(() => pagina.locator("header").innerText()).toContain(DONO.org);
    await semAnimacoes(pagina);
    await pagina.screenshot({ path: ARTEFATOS + "shell.png" });

    const dono = servico.cliente(await tokenDe(DONO.email, DONO.senha));
    await expect.poll(async () => (await dono.org.getConfig.query()).config !== null).toBe(true);
    const { config } = (await dono.org.getConfig.query()) as RespostaConfig<OrgConfig>;
    expect(config?.produtos?.map((p) => p.id)).toEqual(PRODUTOS_PADRAO.map((p) => p.id));
    expect(config?.formulas).toEqual(JSON.parse(JSON.stringify(FORMULAS_EXEMPLO)));
  });

  test("theme: colours with an opacity, the default border colour, and the body's font and fixed glow", async () => {
    const estilo = await pagina.evaluate(() => {
      const ativo = document.querySelector("aside nav a[aria-current=page]")!;
      const cabecalho = document.querySelector("header")!;
      const corpo = getComputedStyle(document.body);
      return {
        ativo: getComputedStyle(ativo).backgroundColor,
        borda: getComputedStyle(cabecalho).borderBottomColor,
        fonte: corpo.fontFamily,
        fundo: corpo.backgroundImage,
        fixo: corpo.backgroundAttachment,
      };
    });
    const canais = (cor: string) => cor.match(/[\d.]+/g)!.map(Number);
    const perto = (cor: string, esperado: number[]) =>
      expect(canais(cor).every((v, i) => Math.abs(v - esperado[i]) <= (i < 3 ? 1 : 0.01)), cor).toBe(true);
    perto(estilo.ativo, [27, 157, 74, 0.1]);
    perto(estilo.borda, [222, 231, 227]);
    expect(estilo.fonte.startsWith("Inter,")).toBe(true);
    expect(estilo.fundo).toContain("radial-gradient(1100px 520px at 50% -12%");
    expect(estilo.fixo).toBe("fixed");
  });

  test("sign-out forgets the tokens; signing in from another address lands on /; reload keeps the session", async () => {
    await sair();
    expect(await pagina.evaluate(() => [localStorage.getItem("lavrinox.accessToken"), localStorage.getItem("lavrinox.refreshToken")])).toEqual([
      null,
      null,
    ]);
    await irPara("/fazendas");
    await entrar(DONO.email, DONO.senha);
    await esperarRota("/");
    await pagina.reload();
    await botaoSair().waitFor();
    expect(await pagina.locator("header").innerText()).toContain(DONO.nome);
    // The side menu's link: the home page has a "Talhões" shortcut card too.
    await pagina.locator("aside").getByRole("link", { name: "Talhões" }).click();
    await esperarRota("/talhoes");
    expect(await titulo()).toBe("Talhões");

    const lateral = pagina.locator("aside");
    await pagina.getByRole("button", { name: "Recolher" }).click();
    await expect.poll(() => lateral.evaluate((e) => e.getBoundingClientRect().width)).toBe(64);
    expect(await menu()).toEqual(["", "", "", "", "", "", "", ""]);
    expect(await lateral.getByRole("link", { name: "Talhões" }).getAttribute("title")).toBe("Talhões");
    await pagina.reload();
    await expect.poll(() => lateral.evaluate((e) => e.getBoundingClientRect().width)).toBe(240);
  });

  test("an access token that the service refuses is renewed once, transparently", async () => {
    const refreshAntes = await pagina.evaluate(() => localStorage.getItem("lavrinox.refreshToken"));
    await guardarPar(pagina, estatico.origem, { "lavrinox.accessToken": "v1.token-vencido.assinatura" });
    const antes = chamadas.length;
    await abrir("/");
    await botaoSair().waitFor();
    expect(chamadas.slice(antes).filter((c) => c === "auth.refresh")).toHaveLength(1);
    // A list the page left asking before the reload may be logged among them.
    expect(chamadas.slice(antes).filter((c) => c.startsWith("auth.")).slice(0, 3)).toEqual(["auth.me", "auth.refresh", "auth.me"]);
    const [acesso, renovacao] = await pagina.evaluate(() => [
      localStorage.getItem("lavrinox.accessToken"),
      localStorage.getItem("lavrinox.refreshToken"),
    ]);
    expect(acesso).not.toBe("v1.token-vencido.assinatura");
    expect(renovacao).not.toBe(refreshAntes);
  });

  test("a stored pair that the service refuses shows Carregando…, then the sign-in screen, and is removed", async () => {
    await guardarPar(pagina, estatico.origem, { "lavrinox.accessToken": "v1.recusado.x", "lavrinox.refreshToken": "renovacao-desconhecida" });
    // Hold the session check so the start-up view can be seen.
    let soltar!: () => void;
    const segura = new Promise<void>((ok) => (soltar = ok));
    const esperar = async (rota: import("playwright-core").Route) => {
      await segura;
      await rota.fallback();
    };
    await navegador.contexto.route(BASE_DA_PAGINA + "/trpc/auth.me", esperar);
    try {
      await abrir("/");
      await pagina.getByText("Carregando…").waitFor();
    } finally {
      soltar();
    }
    await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
    await navegador.contexto.unroute(BASE_DA_PAGINA + "/trpc/auth.me", esperar);
    expect(await pagina.evaluate(() => localStorage.length)).toBe(0);
    await entrar(DONO.email, DONO.senha);
  });

  test("organisation switch gives new tokens, the other role's menu and the home route", async () => {
    const outro = await servico.cliente().auth.register.mutate({
      nome: "Otávio Reis",
      email: "otavio@coopvale.com.br",
      senha: "cooperado-1",
      organizacaoNome: "Cooperativa Vale Verde",
    });
    const orgNova = (await servico.cliente(outro.accessToken).auth.me.query()).orgAtual!.id;
    const donoId = (await servico.cliente(await tokenDe(DONO.email, DONO.senha)).auth.me.query()).id;
    servico.sql(`INSERT INTO membros (org_id, usuario_id, papel, criado_em) VALUES ('${orgNova}', '${donoId}', 'VISUALIZADOR', '2026-01-01T00:00:00Z')`);

    await abrir("/talhoes");
    await pagina.reload();
    const troca = pagina.getByRole("combobox", { name: "Organização" });
    await expect.poll(() => troca.innerText()).toBe(DONO.org);
    const tokenAntes = await pagina.evaluate(() => localStorage.getItem("lavrinox.accessToken"));

    // A refused switch changes nothing and says nothing.
    const recusar = (rota: import("playwright-core").Route) =>
      rota.fulfill({
        status: 403,
        headers: { "access-control-allow-origin": estatico.origem },
        json: { error: { message: "Você não pertence a esta organização.", code: -32003, data: {} } },
      });
    await pagina.route(BASE_DA_PAGINA + "/trpc/auth.switchOrg", recusar);
    await troca.click();
    await pagina.getByRole("option", { name: "Cooperativa Vale Verde" }).click();
    await expect.poll(() => chamadas.filter((c) => c === "auth.switchOrg").length).toBe(1);
    await expect.poll(() => troca.innerText()).toBe(DONO.org);
    expect(rotaAtual(pagina)).toBe("/talhoes");
    expect(await pagina.locator("[data-sonner-toast]").count()).toBe(0);
    expect(await pagina.evaluate(() => localStorage.getItem("lavrinox.accessToken"))).toBe(tokenAntes);
    await pagina.unroute(BASE_DA_PAGINA + "/trpc/auth.switchOrg", recusar);

    await troca.click();
    await pagina.getByRole("option", { name: "Cooperativa Vale Verde" }).click();
    await esperarRota("/");
    await expect.poll(() => troca.innerText()).toBe("Cooperativa Vale Verde");
    await expect.poll(menu).toEqual(MENU_DONO.slice(0, 7));
    expect(await pagina.evaluate(() => localStorage.getItem("lavrinox.accessToken"))).not.toBe(tokenAntes);

    await troca.click();
    await pagina.getByRole("option", { name: DONO.org }).click();
    await expect.poll(menu).toEqual(MENU_DONO);
  });

  test("the owner's profile dialog: organisation tab, logo checks, upload and removal", async () => {
    const antes = chamadas.length;
    await pagina.locator("header").getByRole("button", { name: DONO.nome }).click();
    const dialogo = pagina.getByRole("dialog", { name: "Meu perfil" });
    await dialogo.waitFor();
    expect(await dialogo.getByRole("tab").allInnerTexts()).toEqual(["Perfil", "Senha", "Empresa"]);
    await expect.poll(() => chamadas.slice(antes)).toContain("org.getBranding");

    await dialogo.getByRole("tab", { name: "Empresa" }).click();
    const empresa = dialogo.getByLabel("Nome da empresa");
    expect(await empresa.inputValue()).toBe(DONO.org);
    await empresa.fill("  Agro Sul Consultoria Ltda  ");
    await dialogo.getByRole("button", { name: "Salvar" }).click();
    await pagina.getByText("Empresa atualizada").waitFor();
    await expect.poll(() => pagina.locator("header").innerText()).toContain("Agro Sul Consultoria Ltda");
    expect(await empresa.inputValue()).toBe("Agro Sul Consultoria Ltda");

    const arquivo = dialogo.locator("input[type=file]");
    const enviosDeLogo = () => chamadas.filter((c) => c === "org.setBranding").length;
    await arquivo.setInputFiles({ name: "grande.png", mimeType: "image/png", buffer: Buffer.alloc(BYTES_MAXIMOS_LOGO + 1, 1) });
    await pagina.getByText("Imagem muito grande (máximo 512 KB).").waitFor();
    await arquivo.setInputFiles({ name: "laudo.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4") });
    await pagina.getByText("Selecione um arquivo de imagem (PNG, JPEG, GIF ou WebP).").waitFor();
    expect(enviosDeLogo()).toBe(0);

    const png = await readFile(DIST + "/favicon-32.png");
    await arquivo.setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: png });
    await dialogo.getByRole("img", { name: "Logo" }).waitFor();
    await dialogo.locator("input[type=file]").setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: png });
    await expect.poll(enviosDeLogo).toBe(2);
    const dono = servico.cliente(await tokenDe(DONO.email, DONO.senha));
    expect((await dono.org.getBranding.query()).logoBase64).toBe("data:image/png;base64," + png.toString("base64"));

    await dialogo.getByRole("button", { name: "Remover" }).click();
    await pagina.getByText("Logo removido").waitFor();
    expect((await dono.org.getBranding.query()).logoBase64).toBeNull();
    await pagina.keyboard.press("Escape");
    await dialogo.waitFor({ state: "detached" });
  });
});

describe("role guards", () => {
  beforeAll(async () => {
    const dono = servico.cliente(await tokenDe(DONO.email, DONO.senha));
    await dono.org.createMember.mutate({ ...VISUALIZADOR, role: "VISUALIZADOR" });
    await dono.org.createMember.mutate({ ...AGRONOMO, role: "AGRONOMO" });
    servico.adminPlataforma(ADMIN_PLATAFORMA.email, ADMIN_PLATAFORMA.senha);
  });

  async function conferir(casos: [string, string][]) {
    for (const [pedida, esperada] of casos) {
      const historico = await pagina.evaluate(() => history.length);
      await irPara(pedida);
      await esperarRota(esperada);
      // A redirect replaces the entry it was asked from.
      expect(await pagina.evaluate(() => history.length), pedida).toBe(historico + 1);
    }
  }

  test("VISUALIZADOR: member menu, no configuration calls, redirects away from editing and admin routes", async () => {
    await sair();
    const antes = chamadas.length;
    await entrar(VISUALIZADOR.email, VISUALIZADOR.senha);
    expect(await menu()).toEqual(MENU_DONO.slice(0, 7));
    await conferir([
      ["/analises/nova", "/analises"],
      ["/zonas/novo", "/talhoes"],
      ["/zonas/z9/editar", "/talhoes"],
      ["/zonas/z9", "/zonas/z9"],
      ["/equipe", "/"],
      ["/admin/orgs", "/"],
      ["/endereco/que/nao/existe", "/"],
      ["/talhoes/t1/amostragem", "/talhoes/t1/amostragem"],
    ]);
    expect(await titulo()).toBe("");
    expect(chamadas.slice(antes).filter((c) => c.startsWith("org."))).toEqual([]);
  });

  test("AGRONOMO: may open the editors but not the team page", async () => {
    await sair();
    await entrar(AGRONOMO.email, AGRONOMO.senha);
    await conferir([
      ["/analises/nova", "/analises/nova"],
      ["/zonas/novo", "/zonas/novo"],
      ["/zonas/z9/editar", "/zonas/z9/editar"],
      ["/equipe", "/"],
      ["/admin", "/"],
    ]);

    // The analysis editor lays itself out over the whole area; the wizard sits in the page column.
    const area = () =>
      pagina.evaluate(() => {
        const principal = document.querySelector("header + main") as HTMLElement;
        const coluna = principal.firstElementChild as HTMLElement;
        return [getComputedStyle(principal).padding, getComputedStyle(principal).overflowY, getComputedStyle(coluna).maxWidth];
      });
    await irPara("/analises/nova");
    await esperarRota("/analises/nova");
    expect(await titulo()).toBe("");
    expect(await area()).toEqual(["24px", "auto", "1100px"]);
    await irPara("/analises/a1");
    await esperarRota("/analises/a1");
    expect(await titulo()).toBe("Análises");
    expect(await area()).toEqual(["0px", "hidden", "none"]);
  });

  test("platform administrator: only the platform menu, and / sends to /admin", async () => {
    await sair();
    await entrar(ADMIN_PLATAFORMA.email, ADMIN_PLATAFORMA.senha);
    await esperarRota("/admin");
    expect(await menu()).toEqual(["Dashboard", "Usuários", "Organizações"]);
    expect(await titulo()).toBe("Dashboard");
    expect(await pagina.locator("header").innerText()).toContain("Plataforma");
    await conferir([
      ["/admin/orgs", "/admin/orgs"],
      ["/", "/admin"],
      ["/equipe", "/admin"],
      ["/analises/nova", "/analises"],
    ]);
  });

  test("a user with no organisation sees a page in the shell that says so, without bouncing", async () => {
    const dono = servico.cliente(await tokenDe(DONO.email, DONO.senha));
    await dono.org.createMember.mutate({ ...SEM_ORG, role: "OPERADOR" });
    const membro = (await dono.org.members.query()).find((m) => m.email === SEM_ORG.email)!;
    await dono.org.removeMember.mutate({ userId: membro.userId });

    await sair();
    await entrar(SEM_ORG.email, SEM_ORG.senha);
    const aviso = pagina.getByRole("heading", { name: "Sua conta ainda não pertence a nenhuma organização" });
    await aviso.waitFor();
    await irPara("/admin");
    await esperarRota("/");
    await aviso.waitFor();
    expect(await menu()).toEqual([]);
    await pagina.getByRole("main").getByRole("button", { name: "Sair" }).click();
    await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
  });
});

describe("passwords and profile", () => {
  test("password reset through the link the service sent", async () => {
    await pagina.getByRole("button", { name: "Esqueci minha senha" }).click();
    await pagina.getByLabel("E-mail").fill(VISUALIZADOR.email);
    await pagina.getByRole("button", { name: "Enviar link" }).click();
    await pagina.getByText("Se o e-mail estiver cadastrado, enviamos um link").waitFor();

    const mensagem = await servico.mensagemPara(VISUALIZADOR.email);
    const link = /(http:\/\/\S+token=\S+)/.exec(mensagem)![1];
    expect(link.startsWith(estatico.origem + "/#/")).toBe(true);
    await pagina.goto(link);
    await pagina.getByRole("heading", { name: "Redefinir senha" }).waitFor();

    await pagina.locator("#login-nova-senha").fill("nova-senha-1");
    await pagina.locator("#login-confirmacao").fill("nova-senha-2");
    await pagina.getByRole("button", { name: "Redefinir senha" }).click();
    await expect.poll(() => caixaDeErro().innerText()).toBe("Não foi possível concluir: As senhas não conferem.");

    await pagina.locator("#login-confirmacao").fill("nova-senha-1");
    await pagina.getByRole("button", { name: "Redefinir senha" }).click();
    await pagina.getByText("Senha redefinida! Você já pode entrar com a nova senha.").waitFor();
    await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
    expect(await pagina.getByLabel("E-mail").inputValue()).toBe(VISUALIZADOR.email);
    expect(await pagina.locator("#login-senha").inputValue()).toBe("");

    await pagina.locator("#login-senha").fill(VISUALIZADOR.senha);
    await pagina.getByRole("button", { name: "Entrar", exact: true }).click();
    await expect.poll(() => caixaDeErro().count()).toBe(1);
    await entrar(VISUALIZADOR.email, "nova-senha-1");
    VISUALIZADOR.senha = "nova-senha-1";
  });

  test("profile dialog: opened from the organisation badge; name and password changes", async () => {
    const dialogo = pagina.getByRole("dialog", { name: "Meu perfil" });
    const cabecalho = pagina.locator("header");
    await cabecalho.getByRole("button", { name: "Agro Sul Consultoria Ltda" }).click();
    await dialogo.waitFor();
    await pagina.keyboard.press("Escape");
    await dialogo.waitFor({ state: "detached" });
    const antes = chamadas.length;
    await cabecalho.getByRole("button", { name: VISUALIZADOR.nome }).click();
    expect(await dialogo.getByRole("tab").allInnerTexts()).toEqual(["Perfil", "Senha"]);
    expect(await dialogo.getByLabel("E-mail").inputValue()).toBe(VISUALIZADOR.email);

    const nome = dialogo.getByLabel("Seu nome");
    const salvar = dialogo.getByRole("button", { name: "Salvar" });
    await nome.fill("   ");
    expect(await salvar.isDisabled()).toBe(true);
    await nome.fill("  Caio V. Viana  ");
    await salvar.click();
    await pagina.getByText("Perfil atualizado").waitFor();
    expect(chamadas.slice(antes)).toEqual(["auth.updateProfile", "auth.me"]);
    await expect.poll(() => pagina.locator("header").innerText()).toContain("Caio V. Viana");
    expect(await nome.inputValue()).toBe("Caio V. Viana");

    await dialogo.getByRole("tab", { name: "Senha" }).click();
    await dialogo.getByLabel("Senha atual").fill("senha-errada");
    await dialogo.getByLabel("Nova senha").fill("trocada-123");
    await dialogo.getByRole("button", { name: "Salvar" }).click();
    await expect.poll(() => pagina.locator("[data-sonner-toast][data-type=error]").count()).toBeGreaterThan(0);
    expect(await dialogo.getByLabel("Nova senha").inputValue()).toBe("trocada-123");

    await dialogo.getByLabel("Senha atual").fill(VISUALIZADOR.senha);
    await dialogo.getByRole("button", { name: "Salvar" }).click();
    await pagina.getByText("Senha alterada").waitFor();
    expect(await dialogo.getByLabel("Senha atual").inputValue()).toBe("");
    await pagina.keyboard.press("Escape");

    await sair();
    await entrar(VISUALIZADOR.email, "trocada-123");
  });
});

describe("sign-in screen without the service", () => {
  test("an unreachable service shows the no-connection text; changing mode clears it and keeps what was typed", async () => {
    const sozinha = await navegador.contexto.newPage();
    await sozinha.route(BASE_DA_PAGINA + "/trpc/**", (rota) => rota.abort("connectionrefused"));
    await sozinha.goto(estatico.origem + "/#/");
    await sozinha.getByLabel("E-mail").fill("alguem@fazenda.com.br");
    await sozinha.locator("#login-senha").fill("abc");
    await sozinha.getByRole("button", { name: "Entrar", exact: true }).click();
    const erro = sozinha.getByRole("alert");
    await expect.poll(() => erro.innerText()).toMatch(/^Não foi possível concluir: Sem conexão com o servidor\. \S/);

    await sozinha.getByRole("button", { name: "Criar conta" }).click();
    await sozinha.getByRole("heading", { name: "Crie sua conta" }).waitFor();
    expect(await erro.count()).toBe(0);
    expect(await sozinha.getByLabel("E-mail").inputValue()).toBe("alguem@fazenda.com.br");
    expect(await sozinha.locator("#login-senha").inputValue()).toBe("abc");
    await sozinha.close();
  });
});

describe("error panel", () => {
  test("a screen that fails shows the panel inside the working shell; Recarregar recovers", async () => {
    await sair();
    // The session answer is altered so that the no-organisation page cannot render the e-mail.
    const alterar = async (rota: import("playwright-core").Route) => {
      const resposta = await rota.fetch({ url: servico.base + rota.request().url().slice(BASE_DA_PAGINA.length) });
      const corpo = await resposta.json();
      corpo.result.data.email = { endereco: corpo.result.data.email };
      await rota.fulfill({ response: resposta, json: corpo });
    };
    await navegador.contexto.route(BASE_DA_PAGINA + "/trpc/auth.me", alterar);
    try {
      await entrar(SEM_ORG.email, SEM_ORG.senha);
      const painel = pagina.getByRole("heading", { name: "Algo deu errado nesta tela" });
      await painel.waitFor();
      // React's own English text of the fault stays on the console.
      expect(await pagina.getByRole("main").locator("p").innerText()).toBe("Erro inesperado.");
      await pagina.getByRole("button", { name: "Tentar de novo" }).click();
      await painel.waitFor();

      await pagina.locator("header").getByRole("button", { name: SEM_ORG.nome }).click();
      await pagina.getByRole("dialog", { name: "Meu perfil" }).waitFor();
      await pagina.keyboard.press("Escape");
      await painel.waitFor();
    } finally {
      await navegador.contexto.unroute(BASE_DA_PAGINA + "/trpc/auth.me", alterar);
    }
    await pagina.getByRole("button", { name: "Recarregar" }).click();
    await pagina.getByRole("heading", { name: "Sua conta ainda não pertence a nenhuma organização" }).waitFor();
    expect(errosDePagina).toEqual([]);
  });
});
