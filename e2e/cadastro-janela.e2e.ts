// Inside the desktop window (the host's test build): sign in, open the registry from the menu and
// create a producer by typing into the masked fields with real key presses.
import { afterAll, beforeAll, expect, test } from "vitest";
import { mkdir } from "node:fs/promises";
import { abrirJanela, type Janela } from "./apoio/host";
import { iniciarServico, type Servico } from "./apoio/servico";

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
});

afterAll(async () => {
  await janela?.fechar();
  await servico?.parar();
});

test("the registry inside the window: a producer typed through the CPF/CNPJ and phone masks is stored as shown", async () => {
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", DONA.email);
  await janela.preencher("#login-senha", DONA.senha);
  await janela.avaliar(`${botao("Entrar", "")}.click();`);
  await janela.esperar(`return document.querySelector('aside nav a[href="#/produtores"]');`);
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
