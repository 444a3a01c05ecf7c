import { beforeEach, describe, expect, test, vi } from "vitest";

const pedidas = vi.hoisted(() => [] as string[]);
vi.mock("../api/cliente", () => ({
  api: { analyses: { get: { query: ({ id }: { id: string }) => (pedidas.push(id), Promise.resolve({ id })) } } },
}));
vi.mock("../solo/configOrganizacao", () => ({ carregarConfigConta: () => (pedidas.push("config"), Promise.resolve({ faixas: {} })) }));

import { anteciparLeitura, tomarLeitura } from "./leituraAnalise";

beforeEach(() => {
  pedidas.length = 0;
  tomarLeitura("limpar");
  pedidas.length = 0;
});

describe("the editor's first calls, started by the navigation to it", () => {
  test.each([
    { caso: "the editor the navigation opened takes them", aberta: "a1", aindaNela: true, reusadas: true },
    { caso: "another analysis's editor asks anew", aberta: "b2", aindaNela: true, reusadas: false },
    { caso: "once the page left that navigation, the editor asks anew", aberta: "a1", aindaNela: false, reusadas: false },
  ])("$caso", ({ aberta, aindaNela, reusadas }) => {
    anteciparLeitura("a1", () => aindaNela);
    const antecipadas = pedidas.splice(0);
    expect(antecipadas).toEqual(["a1", "config"]);
    tomarLeitura(aberta);
    expect(pedidas).toEqual(reusadas ? [] : [aberta, "config"]);
  });

  test("taken once: a second editor of the same analysis asks anew", async () => {
    anteciparLeitura("a1", () => true);
    const primeira = tomarLeitura("a1");
    const segunda = tomarLeitura("a1");
    expect(pedidas).toEqual(["a1", "config", "a1", "config"]);
    expect(segunda.analise).not.toBe(primeira.analise);
    await expect(primeira.analise).resolves.toEqual({ id: "a1" });
  });
});
