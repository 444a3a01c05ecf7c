// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { api, armazemTokens, ENDERECO_SERVICO } from "./cliente";

interface Pedido {
  url: string;
  method: string;
  headers: Headers;
  body: string | undefined;
}

type Roteiro = (pedido: Pedido, todos: Pedido[]) => Response | Promise<Response>;

let pedidos: Pedido[];

function roteirizar(roteiro: Roteiro) {
  pedidos = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const pedido: Pedido = {
      url: String(url),
      method: init.method ?? "GET",
      headers: new Headers(init.headers),
      body: init.body as string | undefined,
    };
    pedidos.push(pedido);
    return roteiro(pedido, pedidos);
  });
}

const json = (status: number, corpo: unknown) =>
  new Response(JSON.stringify(corpo), { status, headers: { "content-type": "application/json" } });
const ok = (data: unknown) => json(200, { result: { data } });
const erro401 = (message = "Sessão expirada") => json(401, { error: { message, code: -32001, data: { httpStatus: 401 } } });
const procedimento = (p: Pedido) => p.url.slice(ENDERECO_SERVICO.length + 1).split("?")[0];

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe("wire form", () => {
  test("query without input: GET on the dotted path, no query string, bearer token only", async () => {
    armazemTokens.set({ access: "A1", refresh: "R1" });
    roteirizar(() => ok({ id: "u1" }));
    await expect(api.auth.me.query()).resolves.toEqual({ id: "u1" });
    expect(pedidos).toHaveLength(1);
    const [p] = pedidos;
    expect(p.method).toBe("GET");
    expect(p.url).toBe(ENDERECO_SERVICO + "/auth.me");
    expect(p.body).toBeUndefined();
    expect([...p.headers.keys()]).toEqual(["authorization"]);
    expect(p.headers.get("authorization")).toBe("Bearer A1");
  });

  test("query with input carries it as one URI-encoded JSON parameter", async () => {
    roteirizar(() => ok([]));
    await api.fields.list.query({ farmId: "f 1/ç" });
    const url = new URL(pedidos[0].url);
    expect([...url.searchParams.keys()]).toEqual(["input"]);
    expect(JSON.parse(url.searchParams.get("input")!)).toEqual({ farmId: "f 1/ç" });
    expect(pedidos[0].url).toContain("input=" + encodeURIComponent(JSON.stringify({ farmId: "f 1/ç" })));
  });

  test("mutation is a POST with a JSON body and the JSON content type; no token, no authorization", async () => {
    roteirizar(() => ok({ accessToken: "a", refreshToken: "r" }));
    await api.auth.login.mutate({ email: "a@b.com", senha: "x" });
    const [p] = pedidos;
    expect(p.method).toBe("POST");
    expect(p.url).toBe(ENDERECO_SERVICO + "/auth.login");
    expect(p.headers.get("content-type")).toBe("application/json");
    expect(p.headers.has("authorization")).toBe(false);
    expect(JSON.parse(p.body!)).toEqual({ email: "a@b.com", senha: "x" });
  });
});

describe("answer envelopes", () => {
  const casos: { nome: string; status: number; corpo: unknown; espera: { valor?: unknown; mensagem?: string } }[] = [
    { nome: "success gives data", status: 200, corpo: { result: { data: { n: 1 } } }, espera: { valor: { n: 1 } } },
    { nome: "success without data gives undefined", status: 200, corpo: { result: {} }, espera: { valor: undefined } },
    {
      nome: "error envelope gives its message whatever the status",
      status: 500,
      corpo: { error: { message: "Talhão não encontrado", code: -32004, data: {} } },
      espera: { mensagem: "Talhão não encontrado" },
    },
    {
      nome: "error envelope on 200 is still an error",
      status: 200,
      corpo: { error: { message: "Sem permissão", code: -32003, data: {} } },
      espera: { mensagem: "Sem permissão" },
    },
    {
      nome: "non-text message gives Unknown error",
      status: 400,
      corpo: { error: { message: 42, code: -32600, data: {} } },
      espera: { mensagem: "Unknown error" },
    },
    {
      nome: "message without numeric code cannot be transformed",
      status: 400,
      corpo: { error: { message: "Falhou" } },
      espera: { mensagem: "Unable to transform response from server" },
    },
    {
      nome: "error member that is not an object",
      status: 400,
      corpo: { error: "Falhou" },
      espera: { mensagem: "Unable to transform response from server" },
    },
    { nome: "neither result nor error", status: 200, corpo: { outra: 1 }, espera: { mensagem: "Unable to transform response from server" } },
  ];

  test.each(casos)("$nome", async ({ status, corpo, espera }) => {
    roteirizar(() => json(status, corpo));
    const chamada = api.producers.list.query();
    if (espera.mensagem === undefined) {
      await expect(chamada).resolves.toEqual(espera.valor);
    } else {
      const e = await chamada.catch((x: unknown) => x);
      expect(e).toBeInstanceOf(Error);
      expect((e as Error).name).toBe("TRPCClientError");
      expect((e as Error).message).toBe(espera.mensagem);
    }
  });

  test("a body that is not JSON rejects with the reader's message", async () => {
    roteirizar(() => new Response("<html>oops</html>", { status: 502 }));
    const e = (await api.producers.list.query().catch((x: unknown) => x)) as Error;
    expect(e.name).toBe("TRPCClientError");
    expect(e.message).toMatch(/JSON/);
  });
});

describe("token renewal on 401", () => {
  test("two simultaneous 401s share one auth.refresh and each replays once with the new token", async () => {
    armazemTokens.set({ access: "velho", refresh: "R-velho" });
    let liberar!: () => void;
    const renovacaoPendente = new Promise<void>((ok) => (liberar = ok));
    roteirizar(async (p) => {
      if (procedimento(p) === "auth.refresh") {
        await renovacaoPendente;
        return ok({ accessToken: "novo", refreshToken: "R-novo" });
      }
      if (p.headers.get("authorization") === "Bearer novo") return ok(procedimento(p));
      return erro401();
    });
    const a = api.producers.list.query();
    const b = api.farms.list.query();
    await vi.waitFor(() => expect(pedidos.filter((p) => procedimento(p) === "auth.refresh")).toHaveLength(1));
    liberar();
    await expect(Promise.all([a, b])).resolves.toEqual(["producers.list", "farms.list"]);

    const refresh = pedidos.filter((p) => procedimento(p) === "auth.refresh");
    expect(refresh).toHaveLength(1);
    expect(refresh[0].headers.has("authorization")).toBe(false);
    expect(JSON.parse(refresh[0].body!)).toEqual({ refreshToken: "R-velho" });
    for (const nome of ["producers.list", "farms.list"]) {
      const deste = pedidos.filter((p) => procedimento(p) === nome).map((p) => p.headers.get("authorization"));
      expect(deste).toEqual(["Bearer velho", "Bearer novo"]);
    }
    expect(armazemTokens.getAccess()).toBe("novo");
    expect(armazemTokens.getRefresh()).toBe("R-novo");
  });

  test("a later 401 starts a new renewal once the first has settled", async () => {
    armazemTokens.set({ access: "t0", refresh: "r0" });
    let geracao = 0;
    roteirizar((p) => {
      if (procedimento(p) === "auth.refresh") {
        geracao += 1;
        return ok({ accessToken: "t" + geracao, refreshToken: "r" + geracao });
      }
      return p.headers.get("authorization") === "Bearer t" + geracao && geracao > 0 ? ok(1) : erro401();
    });
    await api.producers.list.query();
    armazemTokens.set({ access: "vencido", refresh: "r1" });
    await api.producers.list.query();
    expect(pedidos.filter((p) => procedimento(p) === "auth.refresh").map((p) => JSON.parse(p.body!))).toEqual([
      { refreshToken: "r0" },
      { refreshToken: "r1" },
    ]);
  });

  test("a 401 with no refresh token sends nothing more and keeps the access token", async () => {
    localStorage.setItem("lavrinox.accessToken", "so-acesso");
    roteirizar(() => erro401("Token inválido"));
    await expect(api.auth.me.query()).rejects.toThrow("Token inválido");
    expect(pedidos.map(procedimento)).toEqual(["auth.me"]);
    expect(armazemTokens.getAccess()).toBe("so-acesso");
  });

  test("a refused renewal clears both keys and callers get their first 401 message", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    roteirizar((p) => {
      if (procedimento(p) === "auth.refresh") return json(401, { error: { message: "Renovação recusada", code: -32001, data: {} } });
      return erro401("Primeiro 401 de " + procedimento(p));
    });
    const [a, b] = await Promise.allSettled([api.producers.list.query(), api.fields.list.query()]);
    expect(a).toMatchObject({ status: "rejected", reason: { message: "Primeiro 401 de producers.list" } });
    expect(b).toMatchObject({ status: "rejected", reason: { message: "Primeiro 401 de fields.list" } });
    expect(localStorage.getItem("lavrinox.accessToken")).toBeNull();
    expect(localStorage.getItem("lavrinox.refreshToken")).toBeNull();
    expect(pedidos.filter((p) => procedimento(p) === "auth.refresh")).toHaveLength(1);
  });

  test.each([
    ["a malformed renewal answer", () => json(200, { nada: true })],
    ["a renewal answer without the refresh token", () => ok({ accessToken: "B" })],
    ["an unreachable service", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("%s also counts as a refused renewal", async (_nome, resposta) => {
    armazemTokens.set({ access: "A", refresh: "R" });
    roteirizar((p) => (procedimento(p) === "auth.refresh" ? resposta() : erro401()));
    await expect(api.producers.list.query()).rejects.toThrow("Sessão expirada");
    expect(armazemTokens.getAccess()).toBeNull();
    expect(armazemTokens.getRefresh()).toBeNull();
    expect(pedidos.map(procedimento)).toEqual(["producers.list", "auth.refresh"]);
  });

  test("a second 401 after the replay is the answer; no second renewal", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    roteirizar((p) => (procedimento(p) === "auth.refresh" ? ok({ accessToken: "B", refreshToken: "S" }) : erro401("Ainda recusado")));
    await expect(api.analyses.listAll.query()).rejects.toThrow("Ainda recusado");
    expect(pedidos.map(procedimento)).toEqual(["analyses.listAll", "auth.refresh", "analyses.listAll"]);
  });

  test("the replay repeats method and body", async () => {
    armazemTokens.set({ access: "A", refresh: "R" });
    roteirizar((p) => {
      if (procedimento(p) === "auth.refresh") return ok({ accessToken: "B", refreshToken: "S" });
      return p.headers.get("authorization") === "Bearer B" ? ok({ id: "x" }) : erro401();
    });
    await expect(api.analyses.save.mutate({ farmId: "f", fieldId: "t", nome: "Safra 25" })).resolves.toEqual({ id: "x" });
    const saves = pedidos.filter((p) => procedimento(p) === "analyses.save");
    expect(saves).toHaveLength(2);
    expect(saves[1].method).toBe("POST");
    expect(saves[1].body).toBe(saves[0].body);
    expect(saves[1].headers.get("content-type")).toBe("application/json");
  });
});
