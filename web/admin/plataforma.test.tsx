// @vitest-environment jsdom
import { describe, expect, test } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { Membro, UsuarioPlataforma } from "../api/tipos";
import { ehUltimoGestor, gestoresUnicos } from "./gestores";
import { fatiarPagina, rotuloMes, usePaginacao } from "./plataforma";

const lista = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

describe("platform pagination", () => {
  test.each([
    [null, 1, { pagina: 1, totalPaginas: 1, total: 0, paginados: [] }],
    [lista(10), 1, { pagina: 1, totalPaginas: 1, total: 10, paginados: lista(10) }],
    [lista(11), 2, { pagina: 2, totalPaginas: 2, total: 11, paginados: [11] }],
    [lista(11), 7, { pagina: 2, totalPaginas: 2, total: 11, paginados: [11] }],
  ])("list %j, page %i asked", (itens, pedida, esperado) => {
    expect(fatiarPagina(itens, pedida)).toEqual(esperado);
  });

  test("a reload of the same length keeps the page; a change of length goes back to page 1, also when it returns", () => {
    const { result, rerender } = renderHook(({ itens }) => usePaginacao(itens), { initialProps: { itens: lista(25) } });
    act(() => result.current.setPagina(3));
    expect(result.current.pagina).toBe(3);
    rerender({ itens: lista(25).reverse() });
    expect(result.current.pagina).toBe(3);
    rerender({ itens: lista(12) });
    expect(result.current.pagina).toBe(1);
    act(() => result.current.setPagina(2));
    rerender({ itens: lista(25) });
    expect(result.current.pagina).toBe(1);
  });

  test.each([
    ["2025-11", "11/25"],
    ["2026-03-01T00:00:00Z", "03/26"],
  ])("month %s is labelled %s", (mes, rotulo) => expect(rotuloMes(mes)).toBe(rotulo));
});

describe("the organisation's last manager", () => {
  const membro = (userId: string, role: Membro["role"]): Membro => ({
    userId,
    nome: userId,
    email: userId + "@x.br",
    role,
    tecnicoUserId: null,
    carteiraProdutores: 0,
  });

  test.each([
    [["OWNER", "AGRONOMO"], 0, true],
    [["ADMIN", "VISUALIZADOR"], 0, true],
    [["ADMIN", "OWNER"], 0, false],
    [["ADMIN", "ADMIN"], 1, false],
    [["AGRONOMO", "ADMIN"], 0, false],
  ] as const)("members %j: member %i is the last manager: %s", (papeis, i, esperado) => {
    const membros = papeis.map((p, j) => membro("m" + j, p));
    expect(ehUltimoGestor(membros[i], membros)).toBe(esperado);
  });

  test("across the platform: only active managers count, and one user may be the last one of several organisations", () => {
    const u = (id: string, ativo: boolean, orgs: [string, string][]): UsuarioPlataforma => ({
      id,
      nome: id,
      email: id,
      ativo,
      isPlatformAdmin: false,
      criadoEm: "",
      organizacoes: orgs.map(([oid, role]) => ({ id: oid, nome: "Org " + oid, role: role as Membro["role"] })),
    });
    const unicos = gestoresUnicos([
      u("a", true, [["1", "OWNER"], ["2", "ADMIN"], ["3", "ADMIN"]]),
      u("b", true, [["3", "OWNER"], ["4", "AGRONOMO"]]),
      u("c", false, [["2", "ADMIN"], ["4", "ADMIN"]]),
    ]);
    expect(Object.fromEntries(unicos)).toEqual({ a: ["Org 1", "Org 2"] });
  });
});
