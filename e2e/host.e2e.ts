// The product inside the desktop host's own web view (WebKitGTK under a virtual display):
// sign-in with the embedded origin, CORS to the service, crypto.randomUUID and local
// storage that survives a restart; the window's language; the profile's logo upload
// through the native file chooser.
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarServico, type Servico } from "./apoio/servico";
import { DIST } from "./apoio/pagina";

const USUARIO = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };

// Realistic for cooperatives and Brazilian full names: 75 and 35 characters.
const LONGO = {
  nome: "Maria Aparecida dos Santos Ferreira",
  email: "maria.ferreira@coopvale.com.br",
  senha: "solo-fertil-2",
  organizacaoNome: "Cooperativa Agroindustrial de Produtores Rurais do Vale do Rio Paranapanema",
};

let servico: Servico;
let perfil: string;

beforeAll(async () => {
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login" });
  await servico.cliente().auth.register.mutate(USUARIO);
  await servico.cliente().auth.register.mutate(LONGO);
  perfil = await mkdtemp(join(tmpdir(), "lavrinox-host-perfil-"));
});

afterAll(async () => {
  await servico?.parar();
  // WebKit's helper processes may still be writing their caches for a moment after the host exits.
  if (perfil) await rm(perfil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

const BOTAO_SAIR = `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair")`;

async function entrar(janela: Janela, usuario: { email: string; senha: string }) {
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", usuario.email);
  await janela.preencher("#login-senha", usuario.senha);
  await janela.avaliar(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Entrar").click();`);
  await janela.esperar(`return ${BOTAO_SAIR};`);
}

test("a user signs in inside the host window and the session survives a restart of the host", async () => {
  const primeira = await abrirJanela({ servico: servico.base, perfil });
  try {
    await entrar(primeira, USUARIO);
    expect(
      await primeira.avaliar(`return [location.origin + location.pathname, Boolean(localStorage.getItem("lavrinox.accessToken")),
        Boolean(localStorage.getItem("lavrinox.refreshToken")), typeof crypto.randomUUID()];`),
    ).toEqual(["lavrinox://localhost/index.html", true, true, "string"]);
    expect(primeira.recusados).toEqual([]);
  } finally {
    await primeira.fechar();
  }

  const segunda = await abrirJanela({ servico: servico.base, perfil });
  try {
    await segunda.esperar(`return ${BOTAO_SAIR} || document.getElementById("login-senha");`);
    expect(await segunda.avaliar(`return [Boolean(${BOTAO_SAIR}), document.body.innerText.includes(${JSON.stringify(USUARIO.nome)})];`)).toEqual([
      true,
      true,
    ]);
  } finally {
    await segunda.fechar();
  }
}, 120000);

const ARTEFATOS = new URL("../artefatos/", import.meta.url).pathname;

test("under an English session the window speaks pt-BR: the form's checks, the engine's texts and the native file chooser", async () => {
  await mkdir(ARTEFATOS, { recursive: true });
  const png = join(perfil, "logo-cooperativa.png");
  await writeFile(png, await readFile(join(DIST, "favicon-32.png")));
  const janela = await abrirJanela({ servico: servico.base, lang: "en_US.UTF-8" });
  try {
    await janela.esperar(`return document.getElementById("login-senha");`);
    await new Promise((r) => setTimeout(r, 1000));
    await janela.clicarTexto("Entrar");
    await new Promise((r) => setTimeout(r, 1000));
    await janela.capturar(join(ARTEFATOS, "janela-campo-vazio.png"));
    expect(
      await janela.avaliar(`
        const email = document.getElementById("login-email");
        const vazio = [document.activeElement === email, email.validationMessage];
        const arquivo = Object.assign(document.createElement("input"), { type: "file", required: true });
        return [...vazio, arquivo.validationMessage, navigator.language];`),
    ).toEqual([true, "Preencha este campo.", "Selecione um arquivo", "pt-BR"]);
    await janela.preencher("#login-email", "helena");
    await janela.clicarTexto("Entrar");
    // The page sets its own text from the input's events, which a loaded machine may run after the click.
    await expect
      .poll(() => janela.avaliar(`return document.getElementById("login-email").validationMessage;`), { timeout: 15000 })
      .toBe("Informe um endereço de e-mail válido.");

    await janela.preencher("#login-email", USUARIO.email);
    await janela.preencher("#login-senha", USUARIO.senha);
    await janela.clicarTexto("Entrar");
    await janela.esperar(`return ${BOTAO_SAIR};`);
    // The name field as the dialog first appears (before any later task could fill it).
    await janela.avaliar(`new MutationObserver((_, o) => {
      const campo = document.getElementById("perfil-nome");
      if (campo) { window.__nomeAoAbrir = campo.value; o.disconnect(); }
    }).observe(document.body, { childList: true, subtree: true });`);
    await janela.clicar(`header button[title="Meu perfil"]`);
    await janela.esperar(`return [...document.querySelectorAll("[role=tab]")].some((t) => t.textContent === "Empresa");`);
    expect(await janela.avaliar(`return window.__nomeAoAbrir;`)).toBe(USUARIO.nome);
    await janela.clicarTexto("Empresa", "[role=tab]");
    janela.aoDialogo(async () => {
      await new Promise((r) => setTimeout(r, 700));
      await janela.capturar(join(ARTEFATOS, "janela-seletor-arquivos.png"));
      return [png];
    });
    await janela.clicarTexto("Enviar logo", "label");
    await janela.esperar(`return document.querySelector('[role=dialog] img[alt="Logo"]');`);
    const [seletor] = janela.dialogos;
    expect([seletor.tipo, seletor.titulo, seletor.varios]).toEqual(["arquivos", "Selecionar arquivo", false]);
    expect(seletor.textos).toEqual(expect.arrayContaining(["Cancelar", "Abrir", "Outros locais", "Nome", "Tamanho"]));
    expect(await janela.esperar(`return document.body.innerText.includes("Logo atualizado");`)).toBe(true);
    const { accessToken } = await servico.cliente().auth.login.mutate({ email: USUARIO.email, senha: USUARIO.senha });
    const { logoBase64 } = await servico.cliente(accessToken).org.getBranding.query();
    expect(logoBase64).toBe("data:image/png;base64," + (await readFile(png)).toString("base64"));
    expect(await janela.errosPagina()).toEqual([]);
  } finally {
    await janela.fechar();
  }
}, 120000);

test("the header never overflows: long names are cut with their full text as tooltip, down to the minimum size", async () => {
  expect([LONGO.nome.length, LONGO.organizacaoNome.length]).toEqual([35, 75]);
  const janela = await abrirJanela({ servico: servico.base });
  try {
    await entrar(janela, LONGO);
    await janela.avaliar(`location.hash = "#/talhoes";`);
    const medir = () =>
      janela.avaliar(`
        const h = document.querySelector("header");
        const r = (e) => e.getBoundingClientRect();
        const sair = ${BOTAO_SAIR};
        const titulo = h.querySelector("h1");
        const nome = h.querySelector("button span[title]");
        const selo = h.querySelector("button > [title]:not(span)");
        return {
          altura: r(h).height,
          transborda: h.scrollWidth > h.clientWidth,
          sairVisivel: r(sair).left >= r(h).left && r(sair).right <= innerWidth && r(sair).width > 50,
          tituloInteiro: titulo.scrollWidth <= titulo.clientWidth && r(titulo).width > 50,
          umaLinha: r(nome).height <= 24 && r(selo).height <= 24,
          cortados: [nome.scrollWidth > nome.clientWidth, selo.scrollWidth > selo.clientWidth],
          dicas: [titulo.title, nome.title, selo.title],
        };`);
    const comum = {
      altura: 64,
      transborda: false,
      sairVisivel: true,
      tituloInteiro: true,
      umaLinha: true,
      dicas: ["Talhões", LONGO.nome, LONGO.organizacaoNome],
    };
    await janela.esperar(`return document.querySelector("header h1")?.textContent === "Talhões";`);
    expect(await medir()).toEqual({ ...comum, cortados: [true, true] });
    await janela.redimensionar(960, 640);
    expect(await medir()).toEqual({ ...comum, cortados: [true, true] });
    await janela.redimensionar(1600, 1000);
    expect(await medir()).toMatchObject(comum);
  } finally {
    await janela.fechar();
  }
}, 120000);
