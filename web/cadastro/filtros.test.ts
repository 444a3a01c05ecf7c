import { describe, expect, test } from "vitest";
import type { Farm, FieldResumo, Producer } from "../api/tipos";
import { paginar } from "../app/comum/paginacao";
import { buscarFazenda, buscarProdutor, buscarTalhao, fazendasDoFiltro, talhoesDoFiltro } from "./filtros";
import { donoInicial, TODAS_FAZENDAS, TODOS_PRODUTORES } from "./formularios";

const produtores: Producer[] = [
  { id: "p1", nome: "João Bortolini", documento: "529.982.247-25" },
  { id: "p2", nome: "Agropecuária Três Irmãos", documento: "11.222.333/0001-81", contato: "(65) 99876-5432" },
  { id: "p3", nome: "Maria Schmidt" },
];
const fazendas: Farm[] = [
  { id: "f1", nome: "Santa Rita", producerId: "p1", municipio: "Sorriso", uf: "MT", producer: { nome: "João Bortolini" } },
  { id: "f2", nome: "Boa Vista", producerId: "p2", municipio: "Rio Verde", uf: "GO", producer: { nome: "Agropecuária Três Irmãos" } },
  { id: "f3", nome: "Sede", producerId: "p2", producer: { nome: "Agropecuária Três Irmãos" } },
];
const talhoes: FieldResumo[] = [
  { id: "t1", nome: "Talhão 1", farmId: "f1", nZonas: 4, farm: { nome: "Santa Rita", producer: { nome: "João Bortolini" } } },
  { id: "t2", nome: "Pivô Norte", farmId: "f2", nZonas: 0, farm: { nome: "Boa Vista", producer: { nome: "Agropecuária Três Irmãos" } } },
];

// The list trims and lower-cases the typed text before the predicate sees it.
const achados = <T extends { id: string }>(itens: T[], busca: (i: T, q: string) => boolean, texto: string) =>
  paginar(itens, texto, busca, 1).filtrados.map((i) => i.id);

describe("registry searches", () => {
  test.each([
    ["a producer by part of the name, any case", "BORTOL", ["p1"]],
    ["a producer by the masked document", "0001-81", ["p2"]],
    ["a producer without document is not matched by digits", "247", ["p1"]],
    ["accents are compared as typed", "tres", []],
    ["blanks only match every producer", "   ", ["p1", "p2", "p3"]],
  ])("%s", (_caso, texto, esperado) => {
    expect(achados(produtores, buscarProdutor, texto)).toEqual(esperado);
  });

  test.each([
    ["a farm by its producer", "três irmãos", ["f2", "f3"]],
    ["a farm by its municipality", "sorriso", ["f1"]],
    ["a farm by its name", "vista", ["f2"]],
  ])("%s", (_caso, texto, esperado) => {
    expect(achados(fazendas, buscarFazenda, texto)).toEqual(esperado);
  });

  test.each([
    ["a field by its farm", "santa", ["t1"]],
    ["a field by its farm's producer", "irmãos", ["t2"]],
    ["a query never spans two texts", "rita joão", []],
  ])("%s", (_caso, texto, esperado) => {
    expect(achados(talhoes, buscarTalhao, texto)).toEqual(esperado);
  });

  test("a record changed by a reload is searched by its new texts", () => {
    const renomeado = { ...produtores[2], nome: "Maria Bortolini" };
    expect(achados([...produtores.slice(0, 2), renomeado], buscarProdutor, "bortolini")).toEqual(["p1", "p3"]);
  });
});

describe("owner filters", () => {
  test("the producer filter keeps that producer's farms; a producer without farms gives an empty list, not a search miss", () => {
    expect(fazendasDoFiltro(fazendas, TODOS_PRODUTORES)).toBe(fazendas);
    expect(fazendasDoFiltro(fazendas, "p2")?.map((f) => f.id)).toEqual(["f2", "f3"]);
    expect(fazendasDoFiltro(fazendas, "p3")).toEqual([]);
    expect(fazendasDoFiltro(null, "p2")).toBeNull();
  });

  test("the farm filter keeps that farm's fields", () => {
    expect(talhoesDoFiltro(talhoes, "f2")?.map((t) => t.id)).toEqual(["t2"]);
    expect(talhoesDoFiltro(talhoes, TODAS_FAZENDAS)).toBe(talhoes);
  });

  test.each([
    ["the filtered owner", "p2", "p2"],
    ["the first owner when no filter is set", TODOS_PRODUTORES, "p1"],
    ["the first owner when the filtered one is gone", "removido", "p1"],
  ])("a new record starts with %s", (_caso, filtro, esperado) => {
    expect(donoInicial(filtro, TODOS_PRODUTORES, produtores)).toBe(esperado);
  });

  test("no owner loaded gives no owner", () => {
    expect(donoInicial(TODOS_PRODUTORES, TODOS_PRODUTORES, [])).toBe("");
  });
});
