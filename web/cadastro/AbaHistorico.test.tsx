// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { Role } from "../api/modelo";
import type { HistoricoTalhao, Sessao } from "../api/tipos";
import { Recusa, adiado, montar, rotaAtual, servicoFalso, textosDosToasts, type Chamada } from "../app/comum/teste/servicoFalso";
import type { Parametros } from "../solo/tipos";
import { AbaHistorico } from "./AbaHistorico";

process.env.TZ = "America/Sao_Paulo";

const sessao = (role: Role): Sessao => ({
  id: "u1",
  nome: "Ana",
  email: "ana@agro.com.br",
  isPlatformAdmin: false,
  orgAtual: { id: "o1", role },
  organizacoes: [{ id: "o1", nome: "Agro", tipo: "PRESTADOR" }],
});

// The service's order is newest first; creation dates tell which is older.
const HISTORICO: HistoricoTalhao = {
  talhao: { nome: "Talhão 1" },
  analises: [
    { id: "a3", nome: "Análise 25/26", safra: "25/26", status: "RASCUNHO", assinadoEm: null, createdAt: "2025-09-01T12:00:00Z" },
    { id: "a2", nome: "Análise 24/25", safra: "24/25", status: "CONCLUIDA", assinadoEm: "2024-10-01T12:00:00Z", createdAt: "2024-09-01T12:00:00Z" },
    { id: "a1", nome: "Levantamento inicial", safra: null, status: "CONCLUIDA", assinadoEm: null, createdAt: "2023-09-01T12:00:00Z" },
  ],
};

const superficie = (parametros: Parametros) => ({
  laudoJson: { cabecalho: {}, amostras: [{ id: "1", profundidade: { topoCm: 0, baseCm: 20 }, parametros, temCoordenadas: false }] },
  geometriaJson: { zonas: [] },
  configJson: {},
  casamentoJson: null,
});

const DOCUMENTOS: Record<string, ReturnType<typeof superficie>> = {
  a1: superficie({ phCaCl2: 4.8, mPercent: 20 }),
  a2: superficie({ phCaCl2: 5.2, mPercent: 12, vPercent: 48 }),
  a3: superficie({ phCaCl2: 5.5, mPercent: 15, vPercent: 52 }),
};

let chamadas: Chamada[];
const gets = () => chamadas.filter((c) => c.proc === "analyses.get").map((c) => (c.input as { id: string }).id);
const caixa = (nome: string) => screen.getByRole("checkbox", { name: "Selecionar " + nome });
const comparar = () => screen.getByRole("button", { name: /Comparar safras|Comparando…/ });

function abrir(role: Role, responder: (proc: string, input: any) => unknown = padrao) {
  chamadas = servicoFalso(sessao(role), responder);
  return montar(<AbaHistorico fieldId="t1" />);
}
function padrao(proc: string, input: any) {
  if (proc === "analyses.historico") return HISTORICO;
  if (proc === "analyses.get") return DOCUMENTOS[input.id];
  return null;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("history tab", () => {
  test("the table in the service's order; the chart only once every summary was tried", async () => {
    const segura = adiado<void>();
    await abrir("AGRONOMO", async (proc, input) => {
      if (proc === "analyses.get") await segura.promessa;
      return padrao(proc, input);
    });
    await screen.findByText("Levantamento inicial");
    const linhas = screen.getAllByRole("row").slice(1).map((l) => within(l).getAllByRole("cell").slice(1).map((c) => c.textContent));
    expect(linhas).toEqual([
      ["25/26", "Análise 25/26", "Rascunho", "01/09/2025"],
      ["24/25", "Análise 24/25", "Assinada", "01/09/2024"],
      ["—", "Levantamento inicial", "Concluída", "01/09/2023"],
    ]);
    expect(screen.getByText("Dados insuficientes de pH CaCl₂ para traçar a evolução.")).toBeTruthy();
    await act(async () => segura.resolver());
    const grafico = await waitFor(() => document.querySelector("[data-grafico-linha]") as SVGElement);
    // Oldest first; an analysis without a safra is labelled with its creation date.
    expect([...grafico.querySelectorAll("[data-rotulo]")].map((t) => t.textContent)).toEqual(["01/09/2023", "24/25", "25/26"]);
    expect([...grafico.querySelectorAll("[data-valor]")].map((t) => t.textContent)).toEqual(["4,8", "5,2", "5,5"]);
    fireEvent.click(screen.getByRole("button", { name: "V%" }));
    expect([...document.querySelectorAll("[data-valor]")].map((t) => t.textContent)).toEqual(["48", "52"]);
    fireEvent.click(screen.getByRole("button", { name: "Argila %" }));
    expect(screen.getByText("Dados insuficientes de Argila % para traçar a evolução.")).toBeTruthy();
  });

  test("selection: compare needs two; a third drops the first picked; the older analysis goes in the first column", async () => {
    await abrir("VISUALIZADOR");
    await screen.findByText("Levantamento inicial");
    expect(screen.queryByRole("button", { name: "Nova análise" })).toBeNull();
    fireEvent.click(caixa("Análise 25/26"));
    expect(comparar().hasAttribute("disabled")).toBe(true);
    fireEvent.click(caixa("Levantamento inicial"));
    fireEvent.click(caixa("Análise 24/25"));
    expect([caixa("Análise 25/26"), caixa("Levantamento inicial"), caixa("Análise 24/25")].map((c) => c.getAttribute("data-state"))).toEqual([
      "unchecked",
      "checked",
      "checked",
    ]);
    await waitFor(() => expect(gets()).toHaveLength(3));
    fireEvent.click(comparar());
    const titulo = await screen.findByText((_t, e) => e?.tagName === "H3" && e.textContent === "Levantamento inicialSafra 24/25");
    const card = titulo.closest(".rounded-xl") as HTMLElement;
    const linha = (rotulo: string) => within(card).getByText(rotulo).closest("tr") as HTMLElement;
    expect(within(card).getAllByRole("columnheader").slice(0, 4).map((c) => c.textContent)).toEqual([
      "Métrica",
      "Levantamento inicial",
      "Safra 24/25",
      "Variação",
    ]);
    expect(linha("pH CaCl₂").textContent).toBe("pH CaCl₂4,85,20,4");
    expect(linha("V%").textContent).toBe("V%—48—");
    expect(within(card).getByText("Nenhum insumo recomendado nas análises selecionadas.")).toBeTruthy();
    // Summaries already loaded are not fetched again.
    expect(gets()).toHaveLength(3);
  });

  test("rises of pH are green; rises of m% are red and its falls green", async () => {
    await abrir("AGRONOMO");
    await screen.findByText("Levantamento inicial");
    fireEvent.click(caixa("Análise 24/25"));
    fireEvent.click(caixa("Análise 25/26"));
    fireEvent.click(comparar());
    const marca = (rotulo: string) =>
      screen
        .getAllByRole("row")
        .find((r) => r.firstElementChild?.textContent === rotulo)!
        .querySelector("[data-variacao]")!;
    await waitFor(() => expect(marca("m%").getAttribute("data-variacao")).toBe("piora"));
    expect(marca("m%").className).toContain("text-red-600");
    expect(marca("pH CaCl₂").className).toContain("text-emerald-600");

    fireEvent.click(caixa("Levantamento inicial"));
    fireEvent.click(comparar());
    // Picking a third dropped 24/25: the pair is 23 → 25/26, m% fell from 20 to 15.
    await waitFor(() => expect(marca("m%").getAttribute("data-variacao")).toBe("melhora"));
    expect(marca("m%").className).toContain("text-emerald-600");
  });

  test("a summary that failed is fetched again when compared; a second failure is a toast with the message", async () => {
    let falhas = 0;
    await abrir("AGRONOMO", (proc, input) =>
      proc === "analyses.get" && input.id === "a3" && falhas++ < 2 ? new Recusa("Análise indisponível.") : padrao(proc, input),
    );
    await screen.findByText("Levantamento inicial");
    await waitFor(() => expect(gets()).toHaveLength(3));
    fireEvent.click(caixa("Análise 24/25"));
    fireEvent.click(caixa("Análise 25/26"));
    fireEvent.click(comparar());
    await waitFor(() => expect(textosDosToasts()).toContain("Análise indisponível."));
    expect(comparar().hasAttribute("disabled")).toBe(false);
    fireEvent.click(comparar());
    await waitFor(() => expect(screen.getAllByText("Variação", { selector: "th" })).toHaveLength(2));
    expect(gets().filter((id) => id === "a3")).toHaveLength(3);
  });

  test("a failed history load is a toast with the error's text form; the skeleton stays", async () => {
    await abrir("AGRONOMO", () => new Recusa("Talhão não encontrado."));
    await waitFor(() => expect(textosDosToasts()).toContain("TRPCClientError: Talhão não encontrado."));
    expect(screen.queryByText("Nenhuma análise para este talhão ainda.")).toBeNull();
  });

  test("no analysis: the empty line, and Nova análise for an agronomist opens the wizard with the field", async () => {
    await abrir("AGRONOMO", (proc) => (proc === "analyses.historico" ? { talhao: { nome: "T" }, analises: [] } : null));
    await screen.findByText("Nenhuma análise para este talhão ainda.");
    const botoes = screen.getAllByRole("button", { name: "Nova análise" });
    expect(botoes).toHaveLength(2);
    fireEvent.click(botoes[1]);
    expect(rotaAtual()).toBe("/analises/nova?field=t1");
    expect(screen.queryByText("Evolução ao longo das safras")).toBeNull();
  });
});
