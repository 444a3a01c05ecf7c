import { describe, expect, test } from "vitest";
import type { Role } from "../../api/modelo";
import type { Sessao } from "../../api/tipos";
import { menuDaSessao, tituloDaRota } from "./menus";

const sessao = (role: Role | null, extra: Partial<Sessao> = {}): Sessao => ({
  id: "u",
  nome: "Ana",
  email: "ana@x.com",
  isPlatformAdmin: false,
  orgAtual: role ? { id: "o1", role } : null,
  organizacoes: role ? [{ id: "o1", nome: "Agro", tipo: "PRESTADOR" }] : [],
  ...extra,
});

const MEMBRO = ["/", "/analises", "/produtores", "/fazendas", "/talhoes", "/insumos", "/formulas"];

describe("menu by role", () => {
  test.each([
    ["VISUALIZADOR", MEMBRO],
    ["OPERADOR", MEMBRO],
    ["AGRONOMO", MEMBRO],
    ["ADMIN", [...MEMBRO, "/equipe"]],
    ["OWNER", [...MEMBRO, "/equipe"]],
  ] as const)("%s", (role, rotas) => {
    expect(menuDaSessao(sessao(role)).map((e) => e.to)).toEqual(rotas);
  });

  test("a platform administrator gets only the platform menu, even with an organisation", () => {
    const menu = menuDaSessao(sessao("OWNER", { isPlatformAdmin: true }));
    expect(menu.map((e) => [e.to, e.label])).toEqual([
      ["/admin", "Dashboard"],
      ["/admin/usuarios", "Usuários"],
      ["/admin/orgs", "Organizações"],
    ]);
  });

  test("no current organisation: empty menu", () => {
    expect(menuDaSessao(sessao(null))).toEqual([]);
  });

  test("labels of the member menu", () => {
    expect(menuDaSessao(sessao("ADMIN")).map((e) => e.label)).toEqual([
      "Início",
      "Análises",
      "Produtores",
      "Fazendas",
      "Talhões",
      "Insumos",
      "Fórmulas",
      "Equipe",
    ]);
  });
});

describe("header title", () => {
  test.each([
    ["/", "Início"],
    ["/talhoes", "Talhões"],
    ["/talhoes/abc", ""],
    ["/analises", "Análises"],
    ["/analises/abc123", "Análises"],
    ["/analises/nova", ""],
    ["/analises/abc/x", ""],
    ["/equipe", "Equipe"],
    ["/admin/orgs", "Organizações"],
    ["/zonas/novo", ""],
  ])("%s → %j", (rota, titulo) => {
    expect(tituloDaRota(rota)).toBe(titulo);
  });
});
