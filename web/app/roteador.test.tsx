// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from "vitest";

const antecipadas = vi.hoisted(() => [] as string[]);
vi.mock("../analises/leituraAnalise", () => ({ anteciparLeitura: (id: string) => antecipadas.push(id) }));

import { criarRoteador } from "./Aplicacao";

afterEach(() => {
  antecipadas.length = 0;
  window.location.hash = "";
});

describe("a navigation starts its screen's first call", () => {
  test("typed or scripted addresses (all of key \"default\") and the app's own links each start their editor's call; other screens start none", async () => {
    const roteador = criarRoteador();
    const ir = async (hash: string) => {
      window.location.hash = hash;
      await vi.waitFor(() => expect(roteador.state.location.pathname).toBe(hash.slice(1)));
    };
    await ir("#/analises");
    await ir("#/analises/a1");
    await ir("#/analises");
    await ir("#/analises/a1");
    await ir("#/analises/b2");
    expect(roteador.state.location.key).toBe("default");
    // A link in the app: a key of its own.
    await roteador.navigate("/analises/c3");
    await roteador.navigate("/talhoes");
    expect(antecipadas).toEqual(["a1", "a1", "b2", "c3"]);
    roteador.dispose();
  });
});
