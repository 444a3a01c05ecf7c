// @vitest-environment jsdom
// Owner selects whose options arrive after they are shown, change, and are chosen.
import { afterEach, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { FiltroDono, SeletorDono } from "./SeletorDono";

afterEach(cleanup);

const donos = (...nomes: string[]) => nomes.map((nome, i) => ({ id: `d${i + 1}`, nome }));
const opcoes = (select: HTMLSelectElement) => [...select.options].map((o) => [o.value, o.text, o.selected]);

test("the filter keeps its value as its owners arrive and are replaced, with no option twice", () => {
  const onValor = vi.fn();
  const filtro = (lista: ReturnType<typeof donos>, valor = "todos") => (
    <FiltroDono valor={valor} onValor={onValor} donos={lista} todos="todos" rotuloTodos="Todos os produtores" />
  );
  const { rerender } = render(filtro([]));
  const select = screen.getByRole("combobox", { name: "Todos os produtores" }) as HTMLSelectElement;
  expect(opcoes(select)).toEqual([["todos", "Todos os produtores", true]]);

  rerender(filtro(donos("Ana", "Bruno"), "d2"));
  expect(opcoes(select)).toEqual([
    ["todos", "Todos os produtores", false],
    ["d1", "Ana", false],
    ["d2", "Bruno", true],
  ]);

  // A reload: same value, one owner more.
  rerender(filtro(donos("Ana", "Bruno", "Carla"), "d2"));
  expect(opcoes(select).map(([v]) => v)).toEqual(["todos", "d1", "d2", "d3"]);
  expect(select.value).toBe("d2");

  rerender(filtro(donos("Ana", "Bruno", "Carla"), "todos"));
  expect(select.value).toBe("todos");

  fireEvent.change(select, { target: { value: "d3" } });
  expect(onValor).toHaveBeenCalledWith("d3");
});

test("the form picker shows its placeholder until an owner is chosen, then that owner", () => {
  const picker = (valor: string) => (
    <SeletorDono id="dono" valor={valor} onValor={() => {}} donos={donos("Ana", "Bruno")} placeholder="Selecione o produtor" />
  );
  const { container, rerender } = render(picker(""));
  const select = container.querySelector("select")!;
  expect(select.value).toBe("");
  expect(select.options[select.selectedIndex].text).toBe("Selecione o produtor");
  rerender(picker("d1"));
  expect(select.options[select.selectedIndex].text).toBe("Ana");
});
