// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useState } from "react";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { AuthProvider } from "../../api/sessao";
import { armazemTokens, ENDERECO_SERVICO } from "../../api/cliente";
import type { Role } from "../../api/modelo";
import type { Sessao } from "../../api/tipos";
import { msgLogoDimensoes } from "../../api/logo";
import { png } from "../../api/teste/imagens";
import { ConfirmProvider } from "../comum/Confirmacao";
import { DialogoPerfil } from "./DialogoPerfil";

const erros: string[] = [];
vi.mock("sonner", () => ({ toast: { error: (m: string) => erros.push(m), success: () => {}, loading: () => "", warning: () => {} } }));

const LOGO = "data:image/png;base64,iVBORw0KGgo=";

const sessao = (role: Role): Sessao => ({
  id: "u1",
  nome: "Ana Souza",
  email: "ana@agro.com.br",
  isPlatformAdmin: false,
  orgAtual: { id: "o1", role },
  organizacoes: [{ id: "o1", nome: "Agro Um", tipo: "PRESTADOR" }],
});

const ok = (data: unknown) => new Response(JSON.stringify({ result: { data } }), { status: 200 });
let chamadas: string[];

function servico(responder: (proc: string) => Response | Promise<Response>) {
  chamadas = [];
  vi.stubGlobal("fetch", async (url: string) => {
    const proc = String(url).slice(ENDERECO_SERVICO.length + 1).split("?")[0];
    chamadas.push(proc);
    return responder(proc);
  });
}

let abrir!: (aberto: boolean) => void;
function Palco() {
  const [aberto, setAberto] = useState(false);
  abrir = setAberto;
  return <DialogoPerfil aberto={aberto} onOpenChange={setAberto} />;
}

async function montar() {
  armazemTokens.set({ access: "A", refresh: "R" });
  render(
    <AuthProvider>
      <ConfirmProvider>
        <Palco />
      </ConfirmProvider>
    </AuthProvider>,
  );
  await waitFor(() => expect(chamadas).toContain("auth.me"));
}

beforeEach(() => {
  localStorage.clear();
  erros.length = 0;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("profile dialog", () => {
  test.each([
    ["VISUALIZADOR", ["Perfil", "Senha"], false],
    ["AGRONOMO", ["Perfil", "Senha"], false],
    ["ADMIN", ["Perfil", "Senha", "Empresa"], true],
  ] as const)("%s sees the tabs %j; logo asked: %s", async (role, abas, pedeLogo) => {
    servico((proc) => (proc === "auth.me" ? ok(sessao(role)) : ok({ logoBase64: null })));
    await montar();
    act(() => abrir(true));
    await screen.findByRole("dialog");
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(abas);
    await waitFor(() => expect(chamadas.includes("org.getBranding")).toBe(pedeLogo));
  });

  test("a logo answer that arrives after the dialog was closed is dropped", async () => {
    let soltar!: () => void;
    const segura = new Promise<void>((ok) => (soltar = ok));
    let pedidos = 0;
    servico(async (proc) => {
      if (proc === "auth.me") return ok(sessao("OWNER"));
      pedidos += 1;
      if (pedidos === 1) {
        await segura;
        return ok({ logoBase64: LOGO });
      }
      return new Response(JSON.stringify({ error: { message: "Fora do ar", code: -32603, data: {} } }), { status: 500 });
    });
    await montar();
    act(() => abrir(true));
    await waitFor(() => expect(pedidos).toBe(1));
    act(() => abrir(false));
    await act(async () => soltar());

    act(() => abrir(true));
    await waitFor(() => expect(pedidos).toBe(2));
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Empresa" }));
    await screen.findByText("Enviar logo");
    expect(screen.queryByRole("img", { name: "Logo" })).toBeNull();
  });

  /** An administrator's dialog on its "Empresa" tab; answers the logo's file input. */
  async function abrirEmpresa(): Promise<HTMLInputElement> {
    servico((proc) => (proc === "auth.me" ? ok(sessao("ADMIN")) : ok({ logoBase64: null })));
    await montar();
    act(() => abrir(true));
    fireEvent.mouseDown(await screen.findByRole("tab", { name: "Empresa" }));
    await screen.findByText("Enviar logo");
    return document.querySelector<HTMLInputElement>('input[type="file"]')!;
  }

  // What the service would refuse is refused before upload.
  test.each([
    ["an SVG", new File(["<svg xmlns='http://www.w3.org/2000/svg' width='90000' height='90000'/>"], "logo.svg", { type: "image/svg+xml" }), "Selecione um arquivo de imagem (PNG, JPEG, GIF ou WebP)."],
    ["a PNG of 20000 × 20000 pixels", new File([new Uint8Array(png(20000, 20000))], "logo.png", { type: "image/png" }), msgLogoDimensoes({ largura: 20000, altura: 20000 })],
  ])("%s is refused before upload", async (_rotulo, arquivo, mensagem) => {
    const entrada = await abrirEmpresa();
    fireEvent.change(entrada, { target: { files: [arquivo] } });
    await waitFor(() => expect(erros).toEqual([mensagem]));
    expect(chamadas).not.toContain("org.setBranding");
  });

  test("a PNG within the limits is sent as read", async () => {
    const entrada = await abrirEmpresa();
    fireEvent.change(entrada, { target: { files: [new File([new Uint8Array(png(120, 60))], "logo.png", { type: "image/png" })] } });
    await waitFor(() => expect(chamadas).toContain("org.setBranding"));
    expect(erros).toEqual([]);
  });

  test("closing with a changed name asks first; Cancelar keeps the name, Sair sem salvar closes", async () => {
    servico((proc) => (proc === "auth.me" ? ok(sessao("AGRONOMO")) : ok(null)));
    await montar();
    act(() => abrir(true));
    const nome = () => screen.getByLabelText("Seu nome") as HTMLInputElement;
    const esc = () => act(async () => void fireEvent.keyDown(nome(), { key: "Escape" }));
    fireEvent.change(await screen.findByLabelText("Seu nome"), { target: { value: "Ana Souza Lima" } });
    await esc();
    const pergunta = screen.getByRole("dialog", { name: "Sair sem salvar?" });
    await act(async () => void fireEvent.click(within(pergunta).getByRole("button", { name: "Cancelar" })));
    expect(nome().value).toBe("Ana Souza Lima");
    await esc();
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Sair sem salvar" })));
    expect(screen.queryByRole("dialog")).toBeNull();

    // Back as it was: closes at once.
    act(() => abrir(true));
    await screen.findByLabelText("Seu nome");
    await esc();
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
