import { afterEach, describe, expect, test, vi } from "vitest";
import type { ResumoAnalise } from "../solo/motor";
import { MENSAGEM_PRAZO, carregarResumos, comPrazo } from "./resumos";

const resumo = (n: number): ResumoAnalise => ({ areaHa: n, nZonas: 0, nAmostras: 0, laudo: {}, insumos: [] });

afterEach(() => vi.useRealTimers());

describe("summaries of the history", () => {
  test("at most the given number run at once; failures and late ones are left out; the rest arrive", async () => {
    vi.useFakeTimers();
    let emCurso = 0;
    let maximo = 0;
    const carregar = (id: string) => {
      emCurso += 1;
      maximo = Math.max(maximo, emCurso);
      const fim = () => (emCurso -= 1);
      if (id === "lenta") return new Promise<ResumoAnalise>(() => {});
      if (id === "quebrada") return Promise.reject(new Error("documento inválido")).finally(fim);
      return new Promise<ResumoAnalise>((ok) => setTimeout(() => (fim(), ok(resumo(Number(id)))), 100));
    };
    const ids = ["lenta", "1", "quebrada", "2", "3", "4", "5"];
    const pronto = carregarResumos(ids, carregar, { limite: 3, prazoMs: 1000 });
    await vi.advanceTimersByTimeAsync(1000);
    const mapa = await pronto;
    expect([...mapa.keys()].sort()).toEqual(["1", "2", "3", "4", "5"]);
    expect(mapa.get("4")?.areaHa).toBe(4);
    expect(maximo).toBe(3);
  });

  test("the slow one does not hold the others beyond its time limit", async () => {
    vi.useFakeTimers();
    let terminou = false;
    const pronto = carregarResumos(["lenta", "1"], (id) => (id === "lenta" ? new Promise(() => {}) : Promise.resolve(resumo(1))), {
      prazoMs: 500,
    }).then((m) => ((terminou = true), m));
    await vi.advanceTimersByTimeAsync(499);
    expect(terminou).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect([...(await pronto).keys()]).toEqual(["1"]);
  });

  test("an empty history loads nothing", async () => {
    expect((await carregarResumos([], () => Promise.reject(new Error("não chamado")))).size).toBe(0);
  });

  test("comPrazo: the answer within the limit, the pt-BR time-limit message after it", async () => {
    vi.useFakeTimers();
    await expect(comPrazo(Promise.resolve(3), 10)).resolves.toBe(3);
    const tarde = comPrazo(new Promise(() => {}), 10);
    const erro = expect(tarde).rejects.toThrow(MENSAGEM_PRAZO);
    await vi.advanceTimersByTimeAsync(10);
    await erro;
  });
});
