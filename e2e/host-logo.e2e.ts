// The report logo inside the desktop window (WebKitGTK): pictures are drawn at the size the
// report prints them, a header that gives a huge picture is never decoded, and the profile
// dialog refuses such a file before sending it.
import { mkdtemp, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { dataUrlDe, gif, png } from "../web/api/teste/imagens";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarServico, type Servico } from "./apoio/servico";
import { DIST } from "./apoio/pagina";

const USUARIO = { nome: "Lúcia Andrade", email: "lucia@agrovale.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Vale" };

let servico: Servico;
let janela: Janela;
let pasta: string;

beforeAll(async () => {
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/" });
  await servico.cliente().auth.register.mutate(USUARIO);
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-host-logo-"));
  janela = await abrirJanela({ servico: servico.base });
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", USUARIO.email);
  await janela.preencher("#login-senha", USUARIO.senha);
  await janela.clicarTexto("Entrar");
  await janela.esperar(`return document.body.innerText.includes("Sair");`);
}, 120000);

afterAll(async () => {
  await janela?.fechar();
  await servico?.parar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

test("in the window the report's logo is drawn 142 pixels high at most; a huge picture's header turns it away undecoded", async () => {
  const script = (await readdir(join(DIST, "assets"))).find((n) => /^logoRelatorio-[\w-]+\.js$/.test(n));
  expect(script).toBeDefined();
  const casos = {
    largo: dataUrlDe("png", png(2000, 1000, { pixels: true })),
    pequeno: dataUrlDe("png", png(120, 60, { pixels: true })),
    enorme: dataUrlDe("png", png(20000, 20000, { pixels: true })),
    quadroAlemDaTela: dataUrlDe("gif", gif(10, 10, [{ largura: 10, altura: 10 }, { x: 9000, largura: 10, altura: 10 }])),
  };
  const lidos = await janela.avaliar<Record<string, unknown>>(`
    const m = await import("/assets/${script}");
    const casos = ${JSON.stringify(casos)};
    const lidos = {};
    for (const [nome, url] of Object.entries(casos)) {
      const inicio = performance.now();
      const i = await m.logoDeDataUrl(url);
      lidos[nome] = i && { png: i.dataUrl.startsWith("data:image/png;base64,"), w: i.w, h: i.h };
      if (nome === "enorme") lidos.msEnorme = performance.now() - inicio;
    }
    return lidos;`);
  expect(lidos).toMatchObject({
    largo: { png: true, w: 284, h: 142 },
    pequeno: { png: true, w: 120, h: 60 },
    enorme: null,
    quadroAlemDaTela: null,
  });
  // Decoding it took seconds and more than a gigabyte; its header is read in a moment.
  expect(lidos.msEnorme).toBeLessThan(500);
  expect(await janela.errosPagina()).toEqual([]);
}, 60000);

test("in the window the profile dialog refuses a logo of 5000 × 100 pixels before sending it", async () => {
  const arquivo = join(pasta, "faixa-larga.png");
  await writeFile(arquivo, png(5000, 100, { pixels: true }));
  await janela.clicar(`header button[title="Meu perfil"]`);
  await janela.clicarTexto("Empresa", "[role=tab]");
  janela.aoEscolherArquivos([arquivo]);
  await janela.clicarTexto("Enviar logo", "label");
  await janela.esperar(
    `return document.body.innerText.includes("A imagem do logo é grande demais (5000 × 100 pixels): use no máximo 4096 pixels de lado e 16 megapixels.");`,
  );
  const { accessToken } = await servico.cliente().auth.login.mutate({ email: USUARIO.email, senha: USUARIO.senha });
  expect(await servico.cliente(accessToken).org.getBranding.query()).toEqual({ logoBase64: null });
  expect(await janela.errosPagina()).toEqual([]);
}, 60000);
