// @vitest-environment jsdom
// Failure states of the registry, home, products and formulas pages against a stubbed service.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router-dom";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { armazemTokens, ENDERECO_SERVICO } from "../api/cliente";
import { AuthProvider } from "../api/sessao";
import type { Sessao } from "../api/tipos";
import { ConfirmProvider } from "../app/comum/Confirmacao";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import { PRODUTOS_PADRAO } from "../solo/catalogo";
import { faixasPadrao } from "../solo/faixas";
import type { OrgConfig } from "../solo/tipos";
import { PaginaFormulas } from "../solo/PaginaFormulas";
import { PaginaInsumos } from "../solo/PaginaInsumos";
import { PaginaInicio } from "./PaginaInicio";
import { PaginaProdutores } from "./PaginaProdutores";
import { PaginaTalhoes } from "./PaginaTalhoes";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

const SESSAO: Sessao = {
  id: "u1",
  nome: "Beatriz Lima",
  email: "bia@agrosul.com.br",
  isPlatformAdmin: false,
  orgAtual: { id: "o1", role: "AGRONOMO" },
  organizacoes: [{ id: "o1", nome: "Agro Sul", tipo: "PRESTADOR" }],
};

type Resposta = unknown | Error | ((corpo: unknown) => unknown);
const ok = (data: unknown) => new Response(JSON.stringify({ result: { data } }), { status: 200 });
const recusa = (message: string) =>
  new Response(JSON.stringify({ error: { message, code: -32600, data: { code: "BAD_REQUEST", httpStatus: 400 } } }), { status: 400 });
class Recusa extends Error {}

let chamadas: string[];
/** The service: each procedure answers data, a refusal (Recusa) or a network failure (TypeError). */
function servico(respostas: Record<string, Resposta>) {
  chamadas = [];
  vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
    const proc = String(url).slice(ENDERECO_SERVICO.length + 1).split("?")[0];
    chamadas.push(proc);
    const r = proc === "auth.me" ? SESSAO : respostas[proc];
    const valor = typeof r === "function" ? r(init?.body ? JSON.parse(String(init.body)) : undefined) : r;
    if (valor instanceof Recusa) return recusa(valor.message);
    if (valor instanceof TypeError) throw valor;
    return ok(valor ?? null);
  });
}

function montar(pagina: ReactNode) {
  armazemTokens.set({ access: "A", refresh: "R" });
  render(
    <MemoryRouter>
      <AuthProvider>
        <ConfirmProvider>{pagina}</ConfirmProvider>
      </AuthProvider>
    </MemoryRouter>,
  );
}

const erros = () => vi.mocked(toast.error).mock.calls.map((c) => c[0]);

beforeEach(() => {
  localStorage.clear();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("registry pages", () => {
  test.each([
    ["a refusal", new Recusa("Sessão sem organização."), "TRPCClientError: Sessão sem organização."],
    ["no connection", new TypeError("Failed to fetch"), "TRPCClientError: " + DICIONARIO_UI.auth.semConexao],
  ])("a failed first load after %s: one toast with the text form, the list keeps loading", async (_caso, falha, texto) => {
    servico({ "producers.list": falha });
    montar(<PaginaProdutores />);
    await waitFor(() => expect(erros()).toEqual([texto]));
    expect(screen.getByText("…")).toBeTruthy();
    expect(screen.queryByText("Nenhum produtor cadastrado.")).toBeNull();
  });
});

describe("fields page", () => {
  test("areas in pt-BR with up to three decimals; a negative that rounds to zero reads 0, no area a dash", async () => {
    const farm = { id: "f1", nome: "Fazenda Boa Vista", producer: { nome: "João" } };
    const talhao = (id: string, areaHa?: number) => ({ id, nome: id, farmId: "f1", farm, nZonas: 0, ...(areaHa === undefined ? {} : { areaHa }) });
    servico({
      "fields.list": [talhao("T1", 1234.5678), talhao("T2", 12.5), talhao("T3", -0.0001), talhao("T4")],
      "farms.list": [farm],
    });
    montar(<PaginaTalhoes />);
    await screen.findByText("T4");
    // Columns: name, farm, producer, zones, area.
    const areas = ["T1", "T2", "T3", "T4"].map((nome) => screen.getByText(nome).closest("tr")!.children[4].textContent);
    expect(areas).toEqual(["1.234,568", "12,5", "0", "—"]);
  });
});

describe("home page", () => {
  test("a failed load shows the retry state, never the first steps; retrying shows the counts", async () => {
    let falhar = true;
    servico({
      "producers.list": [{ id: "p", nome: "P" }],
      "farms.list": [],
      "fields.list": [],
      "analyses.listAll": () => (falhar ? new TypeError("Failed to fetch") : [{ id: "a", nome: "Soja", status: "RASCUNHO", assinadoEm: null, updatedAt: "2025-03-14T15:00:00Z", farm: { nome: "F", producer: { nome: "P" } } }]),
    });
    montar(<PaginaInicio />);
    await screen.findByText("Tentar novamente");
    expect(screen.queryByText("Primeiros passos")).toBeNull();
    expect(erros()).toEqual([]);
    falhar = false;
    fireEvent.click(screen.getByText("Tentar novamente"));
    await screen.findByText("Análises recentes");
    expect(screen.getByText("Olá, Beatriz")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("configuration pages", () => {
  test.each([
    ["products", <PaginaInsumos key="i" />, "Novo insumo"],
    ["formulas", <PaginaFormulas key="f" />, "Nova fórmula"],
  ])("%s: a configuration that could not be read gives one toast and nothing to save with", async (_caso, pagina, botao) => {
    servico({ "org.getConfig": new Recusa("Falha ao ler a configuração.") });
    montar(pagina);
    await waitFor(() => expect(erros()).toEqual(["TRPCClientError: Falha ao ler a configuração."]));
    expect((screen.getByRole("button", { name: botao }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText(PRODUTOS_PADRAO[0].nome)).toBeNull();
    expect(chamadas).not.toContain("org.setConfig");
  });

  test("a refused product save: one toast, the dialog keeps the name, the list as it was", async () => {
    servico({
      "org.getConfig": { config: { produtos: [PRODUTOS_PADRAO[0]], formulas: [] } },
      "org.setConfig": new Recusa("Sem permissão para alterar a configuração."),
    });
    montar(<PaginaInsumos />);
    await screen.findByText("1 insumo");
    fireEvent.click(screen.getByRole("button", { name: "Novo insumo" }));
    fireEvent.change(screen.getByLabelText("Nome do insumo"), { target: { value: "Boro extra" } });
    fireEvent.click(screen.getByRole("button", { name: "Salvar" }));
    await waitFor(() => expect(erros()).toEqual(["Sem permissão para alterar a configuração."]));
    await waitFor(() => expect((screen.getByRole("button", { name: "Salvar" }) as HTMLButtonElement).disabled).toBe(false));
    expect((screen.getByLabelText("Nome do insumo") as HTMLInputElement).value).toBe("Boro extra");
    expect(screen.getByText("1 insumo")).toBeTruthy();
    expect(toast.success).not.toHaveBeenCalled();
  });

  test("a refused restore: the previous list comes back with one toast and no success", async () => {
    servico({
      "org.getConfig": { config: { produtos: [PRODUTOS_PADRAO[0]], formulas: [] } },
      "org.setConfig": new Recusa("Serviço indisponível."),
    });
    montar(<PaginaInsumos />);
    await screen.findByText("1 insumo");
    fireEvent.click(screen.getByRole("button", { name: "Restaurar padrão" }));
    fireEvent.click(await screen.findByRole("button", { name: "Restaurar padrão" }));
    await waitFor(() => expect(erros()).toEqual(["Serviço indisponível."]));
    await screen.findByText("1 insumo");
    expect(chamadas).toContain("org.setConfig");
    expect(toast.success).not.toHaveBeenCalled();
  });

  test("saving bands writes the parameter edited on screen over the stored bands: a colleague's edit of another one stays", async () => {
    let guardada: OrgConfig = { produtos: [PRODUTOS_PADRAO[0]], formulas: [], faixas: faixasPadrao() };
    let versao = 1;
    servico({
      "org.getConfig": () => ({ config: guardada, versao: String(versao) }),
      "org.setConfig": (corpo: unknown) => {
        guardada = (corpo as { config: OrgConfig }).config;
        versao++;
        return null;
      },
    });
    montar(<PaginaInsumos />);
    await screen.findByText("1 insumo");
    const faixasDoColega = faixasPadrao();
    faixasDoColega.k[0].classe = "do colega";
    guardada = { ...guardada, faixas: faixasDoColega };
    versao++;

    fireEvent.click(screen.getByRole("button", { name: /Faixas de interpretação/ }));
    fireEvent.change(screen.getAllByLabelText("Mg: classe")[0], { target: { value: "minha" } });
    fireEvent.click(screen.getByRole("button", { name: "Salvar faixas" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Faixas salvas"));
    expect([guardada.faixas?.k[0].classe, guardada.faixas?.mg[0].classe]).toEqual(["do colega", "minha"]);
    // The page now shows what was written.
    expect((screen.getAllByLabelText("K: classe")[0] as HTMLInputElement).value).toBe("do colega");
  });
});
