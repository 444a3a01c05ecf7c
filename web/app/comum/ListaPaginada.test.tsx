// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ListaPaginada } from "./ListaPaginada";
import { paginar } from "./paginacao";

interface Item {
  id: string;
  nome: string;
}

const itens = (n: number): Item[] => Array.from({ length: n }, (_, i) => ({ id: "p" + (i + 1), nome: `Produtor ${i + 1}` }));
const buscar = (item: Item, q: string) => item.nome.toLowerCase().includes(q);

afterEach(cleanup);

describe("paginar", () => {
  test.each([
    [0, 1, 1, 0],
    [1, 1, 1, 1],
    [10, 1, 1, 10],
    [11, 2, 2, 1],
    [25, 9, 3, 5],
  ])("%i records, page %i asked: page %i of the list with %i rows", (n, pedida, atual, linhas) => {
    const r = paginar(itens(n), "", buscar, pedida);
    expect(r.paginaAtual).toBe(atual);
    expect(r.linhas).toHaveLength(linhas);
    expect(r.totalPaginas).toBe(Math.max(1, Math.ceil(n / 10)));
  });

  test("search is trimmed and lower-cased before it reaches buscar; blanks match all", () => {
    const vistos: string[] = [];
    paginar(itens(3), "  PRODUTOR 2 ", (i, q) => (vistos.push(q), buscar(i, q)), 1);
    expect(new Set(vistos)).toEqual(new Set(["produtor 2"]));
    expect(paginar(itens(3), "   ", () => false, 1).filtrados).toHaveLength(3);
  });

  test("keeps the caller's order and cuts the second page from index 10", () => {
    const r = paginar(itens(12).reverse(), "", buscar, 2);
    expect(r.linhas.map((i) => i.id)).toEqual(["p2", "p1"]);
  });
});

function lista(dados: Item[] | null, acoes = false) {
  return (
    <ListaPaginada
      itens={dados}
      colunas={[{ titulo: "Nome", render: (i: Item) => i.nome }]}
      buscar={buscar}
      buscaPlaceholder="Buscar produtor…"
      renderAcoes={acoes ? (i: Item) => <button>editar {i.id}</button> : undefined}
      vazio="Nenhum produtor cadastrado."
    />
  );
}

const botao = (nome: string) => screen.getByRole("button", { name: nome }) as HTMLButtonElement;
const nomesVisiveis = () => screen.queryAllByRole("row").slice(1).map((r) => r.textContent);

describe("ListaPaginada", () => {
  test("skeleton rows while loading, then the empty text without table or counter", () => {
    const { container, rerender } = render(lista(null));
    expect(container.querySelectorAll(".animate-pulse")).toHaveLength(4);
    rerender(lista([]));
    expect(screen.getByText("Nenhum produtor cadastrado.")).toBeTruthy();
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.queryByText(/registro/)).toBeNull();
  });

  test.each([
    [1, "1 registro · Página 1 de 1", true],
    [10, "10 registros · Página 1 de 1", true],
    [12, "12 registros · Página 1 de 2", false],
  ])("%i records: counter %s", (n, contador, proximaDesabilitada) => {
    render(lista(itens(n)));
    expect(screen.getByText(contador)).toBeTruthy();
    expect(botao("Anterior").disabled).toBe(true);
    expect(botao("Próxima").disabled).toBe(proximaDesabilitada);
  });

  test("paging forward shows the rest; typing returns to page 1; no match shows the filter text", () => {
    render(lista(itens(25), true));
    fireEvent.click(botao("Próxima"));
    fireEvent.click(botao("Próxima"));
    expect(screen.getByText("25 registros · Página 3 de 3")).toBeTruthy();
    expect(nomesVisiveis()).toHaveLength(5);
    expect(botao("Próxima").disabled).toBe(true);
    expect(screen.getByRole("columnheader", { name: "Ações" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "editar p21" })).toBeTruthy();

    const campo = screen.getByPlaceholderText("Buscar produtor…");
    fireEvent.change(campo, { target: { value: "produtor 1" } });
    expect(screen.getByText("11 registros · Página 1 de 2")).toBeTruthy();

    fireEvent.change(campo, { target: { value: "ninguém" } });
    expect(screen.getByText("Nada encontrado para o filtro.")).toBeTruthy();
    fireEvent.change(campo, { target: { value: "" } });
    expect(screen.getByText("25 registros · Página 1 de 3")).toBeTruthy();
  });

  test("a new list of records returns to page 1", () => {
    const { rerender } = render(lista(itens(15)));
    fireEvent.click(botao("Próxima"));
    expect(screen.getByText("15 registros · Página 2 de 2")).toBeTruthy();
    rerender(lista(itens(15)));
    expect(screen.getByText("15 registros · Página 1 de 2")).toBeTruthy();
  });
});
