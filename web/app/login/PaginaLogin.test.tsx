// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { HashRouter } from "react-router-dom";
import { AuthProvider } from "../../api/sessao";
import { armazemTokens, ENDERECO_SERVICO } from "../../api/cliente";
import { PaginaLogin } from "./PaginaLogin";
import { DICIONARIO_UI } from "../textos/dicionario";
import { ERRO_INESPERADO, SEM_ESPACO } from "../comum/erros";

interface Chamada {
  proc: string;
  corpo: unknown;
}

let chamadas: Chamada[];

const resposta = (status: number, corpo: unknown) => new Response(JSON.stringify(corpo), { status });
const ok = (data: unknown) => resposta(200, { result: { data } });
const falha = (message: string, status = 400) => resposta(status, { error: { message, code: -32600, data: {} } });

function servico(responder: (proc: string) => Response | Promise<Response>) {
  chamadas = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const proc = String(url).slice(ENDERECO_SERVICO.length + 1).split("?")[0];
    chamadas.push({ proc, corpo: init.body ? JSON.parse(String(init.body)) : undefined });
    return responder(proc);
  });
}

async function montar(hash = "#/") {
  window.location.hash = hash;
  render(
    <AuthProvider>
      <HashRouter>
        <PaginaLogin />
      </HashRouter>
    </AuthProvider>,
  );
  await screen.findByRole("heading", { level: 1 });
}

const campo = (id: string) => document.getElementById(id) as HTMLInputElement;
const digitar = (id: string, valor: string) => fireEvent.change(campo(id), { target: { value: valor } });
const enviar = () => fireEvent.submit(document.querySelector("form")!);
const titulo = () => screen.getByRole("heading", { level: 1 }).textContent;
const botaoEnviar = () => document.querySelector('form button[type="submit"]') as HTMLButtonElement;

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("sign-in screen", () => {
  test("the form's own checks speak pt-BR: an empty field, a malformed e-mail, then cleared by typing", async () => {
    servico(() => ok({}));
    await montar();
    const email = campo("login-email");
    const invalido = () => fireEvent.invalid(email);
    invalido();
    expect(email.validationMessage).toBe("Preencha este campo.");
    fireEvent.input(email, { target: { value: "ana" } });
    expect(email.validity.customError).toBe(false);
    invalido();
    expect(email.validationMessage).toBe("Informe um endereço de e-mail válido.");
    fireEvent.input(email, { target: { value: "ana@fazenda.com.br" } });
    expect(email.checkValidity()).toBe(true);
    fireEvent.invalid(campo("login-senha"));
    expect(campo("login-senha").validationMessage).toBe("Preencha este campo.");
  });

  test("a reset link's token opens the reset mode and is the token sent", async () => {
    servico(() => ok({ ok: true }));
    await montar("#/?token=tk-%C3%A7-1");
    expect(titulo()).toBe("Redefinir senha");
    digitar("login-nova-senha", "nova-senha-1");
    digitar("login-confirmacao", "nova-senha-1");
    enviar();
    await screen.findByText("Senha redefinida! Você já pode entrar com a nova senha.");
    expect(chamadas).toEqual([{ proc: "auth.resetPassword", corpo: { token: "tk-ç-1", novaSenha: "nova-senha-1" } }]);
    expect(titulo()).toBe("Bem-vindo de volta");
  });

  test("a reset that the service refuses keeps the reset mode and what was typed", async () => {
    servico(() => falha("Link de redefinição expirado."));
    await montar("#/?token=velho");
    digitar("login-nova-senha", "nova-senha-1");
    digitar("login-confirmacao", "nova-senha-1");
    enviar();
    expect((await screen.findByRole("alert")).textContent).toBe("Não foi possível concluir: Link de redefinição expirado.");
    expect(titulo()).toBe("Redefinir senha");
    expect(campo("login-nova-senha").value).toBe("nova-senha-1");
  });

  test("a sign-in whose session cannot be loaded shows that error, stays, and keeps the new pair", async () => {
    servico((proc) => (proc === "auth.login" ? ok({ accessToken: "A1", refreshToken: "R1" }) : falha("Serviço indisponível.", 500)));
    await montar();
    digitar("login-email", "ana@fazenda.com.br");
    digitar("login-senha", "abc");
    enviar();
    expect((await screen.findByRole("alert")).textContent).toBe("Não foi possível concluir: Serviço indisponível.");
    expect(chamadas.map((c) => c.proc)).toEqual(["auth.login", "auth.me"]);
    expect(chamadas[0].corpo).toEqual({ email: "ana@fazenda.com.br", senha: "abc" });
    expect(titulo()).toBe("Bem-vindo de volta");
    expect(armazemTokens.getAccess()).toBe("A1");
    expect(armazemTokens.getRefresh()).toBe("R1");
  });

  test.each([
    ["login", "Entrando…", () => {}],
    [
      "registro",
      "Criando…",
      () => {
        fireEvent.click(screen.getByRole("button", { name: "Criar conta" }));
        digitar("login-nome", "Ana Souza");
        digitar("login-organizacao", "Agro Um");
      },
    ],
    ["esqueci", "Aguarde...", () => fireEvent.click(screen.getByRole("button", { name: "Esqueci minha senha" }))],
  ])("while %s runs the button is disabled and reads %j", async (_modo, ocupado, preparar) => {
    let soltar!: () => void;
    const segura = new Promise<void>((ok) => (soltar = ok));
    servico(async () => {
      await segura;
      return falha("Recusado.");
    });
    await montar();
    preparar();
    digitar("login-email", "ana@fazenda.com.br");
    if (campo("login-senha")) digitar("login-senha", "segredo-forte");
    enviar();
    await waitFor(() => expect(botaoEnviar().disabled).toBe(true));
    expect(botaoEnviar().textContent).toBe(ocupado);
    soltar();
    await screen.findByRole("alert");
    expect(botaoEnviar().disabled).toBe(false);
  });
});

describe("sign-in failure text", () => {
  // The page's error box says what the one error helper says: only a call that never reached the
  // service reads as no connection, whatever another failure's text holds.
  const cheio = () =>
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("Failed to execute 'setItem' on 'Storage': Setting the value of 'lavrinox.accessToken' exceeded the quota.", "QuotaExceededError");
    });
  const defeito = () =>
    vi.spyOn(armazemTokens, "set").mockImplementation(() => {
      throw new TypeError("Failed to construct 'URL': Invalid URL");
    });
  const tokens = () => ok({ accessToken: "acesso", refreshToken: "renovacao" });
  test.each<[string, () => Response, (() => void) | null, string]>([
    [
      "the service cannot be reached",
      () => {
        throw new TypeError("Failed to fetch");
      },
      null,
      DICIONARIO_UI.auth.semConexao,
    ],
    ["the service's own refusal", () => falha("E-mail ou senha incorretos.", 401), null, "E-mail ou senha incorretos."],
    ["the web view's storage is full", tokens, cheio, SEM_ESPACO],
    ["a program fault whose text names a failure", tokens, defeito, ERRO_INESPERADO],
  ])("%s", async (_caso, responder, preparar, esperado) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    servico(responder);
    await montar();
    preparar?.();
    digitar("login-email", "ana@fazenda.com.br");
    digitar("login-senha", "segredo-forte");
    enviar();
    expect((await screen.findByRole("alert")).textContent).toBe(`${DICIONARIO_UI.auth.erro} ${esperado}`);
  });

  test("the page's own refusal reads as it is, and nothing is sent", async () => {
    servico(() => ok({ ok: true }));
    await montar("#/?token=tk-1");
    digitar("login-nova-senha", "nova-senha-1");
    digitar("login-confirmacao", "nova-senha-2");
    enviar();
    expect((await screen.findByRole("alert")).textContent).toBe(`${DICIONARIO_UI.auth.erro} As senhas não conferem.`);
    expect(chamadas).toEqual([]);
  });
});
