// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, render, waitFor } from "@testing-library/react";
import { AuthProvider, useAuth, type ValorAuth } from "./sessao";
import { armazemTokens, ENDERECO_SERVICO } from "./cliente";
import type { Sessao } from "./tipos";

const SESSAO: Sessao = {
  id: "u1",
  nome: "Ana Souza",
  email: "ana@x.com",
  isPlatformAdmin: false,
  orgAtual: { id: "o1", role: "OWNER" },
  organizacoes: [
    { id: "o1", nome: "Agro Um", tipo: "PRESTADOR" },
    { id: "o2", nome: "Agro Dois", tipo: "COOPERATIVA" },
  ],
};

const ok = (data: unknown) => new Response(JSON.stringify({ result: { data } }), { status: 200 });
let chamadas: { proc: string; auth: string | null; body?: string }[];

function servico(responder: (proc: string, auth: string | null) => Response | Promise<Response>) {
  chamadas = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const proc = String(url).slice(ENDERECO_SERVICO.length + 1).split("?")[0];
    const auth = new Headers(init.headers).get("authorization");
    chamadas.push({ proc, auth, body: init.body as string | undefined });
    return responder(proc, auth);
  });
}

function montar() {
  const atual: { valor: ValorAuth | null } = { valor: null };
  function Espia() {
    atual.valor = useAuth();
    return null;
  }
  render(
    <AuthProvider>
      <Espia />
    </AuthProvider>,
  );
  return atual;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("start-up check", () => {
  test("no stored token: no request, not loading, no session", async () => {
    servico(() => ok(SESSAO));
    const a = montar();
    await waitFor(() => expect(a.valor?.carregando).toBe(false));
    expect(a.valor?.sessao).toBeNull();
    expect(chamadas).toEqual([]);
  });

  test("a stored token loads the session with auth.me", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    servico(() => ok(SESSAO));
    const a = montar();
    expect(a.valor?.carregando).toBe(true);
    await waitFor(() => expect(a.valor?.carregando).toBe(false));
    expect(a.valor?.sessao).toEqual(SESSAO);
    expect(chamadas).toEqual([{ proc: "auth.me", auth: "Bearer A", body: undefined }]);
  });

  test("unreachable service: both tokens removed, no session", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    servico(() => Promise.reject(new TypeError("Failed to fetch")));
    const a = montar();
    await waitFor(() => expect(a.valor?.carregando).toBe(false));
    expect(a.valor?.sessao).toBeNull();
    expect(localStorage.length).toBe(0);
  });
});

describe("operations", () => {
  test("login stores the pair, then loads the session with the new token", async () => {
    servico((proc) => (proc === "auth.login" ? ok({ accessToken: "A1", refreshToken: "R1" }) : ok(SESSAO)));
    const a = montar();
    await waitFor(() => expect(a.valor?.carregando).toBe(false));
    await act(() => a.valor!.login("Ana@X.com", "segredo123"));
    expect(a.valor?.sessao?.nome).toBe("Ana Souza");
    expect(chamadas.map((c) => [c.proc, c.auth])).toEqual([
      ["auth.login", null],
      ["auth.me", "Bearer A1"],
    ]);
    expect(JSON.parse(chamadas[0].body!)).toEqual({ email: "Ana@X.com", senha: "segredo123" });
  });

  test("switchOrg replaces the token pair before reloading the session", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    servico((proc, auth) => {
      if (proc === "auth.switchOrg") return ok({ accessToken: "B", refreshToken: "S" });
      return ok(auth === "Bearer B" ? { ...SESSAO, orgAtual: { id: "o2", role: "AGRONOMO" } } : SESSAO);
    });
    const a = montar();
    await waitFor(() => expect(a.valor?.sessao).not.toBeNull());
    await act(() => a.valor!.switchOrg("o2"));
    expect(a.valor?.sessao?.orgAtual).toEqual({ id: "o2", role: "AGRONOMO" });
    expect(armazemTokens.getRefresh()).toBe("S");
    expect(chamadas.map((c) => c.proc)).toEqual(["auth.me", "auth.switchOrg", "auth.me"]);
  });

  test("a failed reload keeps the previous session and reaches the caller", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    let falhar = false;
    servico(() =>
      falhar ? new Response(JSON.stringify({ error: { message: "Serviço indisponível", code: -32603, data: {} } }), { status: 500 }) : ok(SESSAO),
    );
    const a = montar();
    await waitFor(() => expect(a.valor?.sessao).not.toBeNull());
    falhar = true;
    await act(async () => {
      await expect(a.valor!.recarregar()).rejects.toThrow("Serviço indisponível");
    });
    expect(a.valor?.sessao).toEqual(SESSAO);
  });

  test("logout sends nothing and removes both keys", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    servico(() => ok(SESSAO));
    const a = montar();
    await waitFor(() => expect(a.valor?.sessao).not.toBeNull());
    act(() => a.valor!.logout());
    expect(a.valor?.sessao).toBeNull();
    expect(localStorage.getItem("lavrinox.accessToken")).toBeNull();
    expect(localStorage.getItem("lavrinox.refreshToken")).toBeNull();
    expect(chamadas).toHaveLength(1);
  });

  test("useAuth outside the provider throws", () => {
    function Solto() {
      useAuth();
      return null;
    }
    const erro = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Solto />)).toThrow("useAuth deve ser usado dentro de <AuthProvider>");
    } finally {
      console.error = erro;
    }
  });
});
