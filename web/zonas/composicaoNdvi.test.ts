import { describe, expect, it } from "vitest";
import type { ComposicaoServico } from "../api/tipos";
import { Falha } from "../app/comum/falha";
import { aguardarComposicao, INTERVALO_COMPOSICAO_MS, MENSAGEM_COMPOSICAO_DEMOROU } from "./composicaoNdvi";

const RASTER = { largura: 1, altura: 1, bbox: [0, 0, 1, 1] as [number, number, number, number], valores: [0.5], preenchendo: false as const };

/** A service that answers "still being made" `pendentes` times, then the raster; time passes only in the pauses. */
function servico(pendentes: number) {
  const pedidos: number[] = [];
  let espera = 0;
  return {
    pedidos,
    pedir: async (): Promise<ComposicaoServico> => {
      pedidos.push(espera);
      return pedidos.length > pendentes ? RASTER : { preenchendo: true };
    },
    esperar: async (ms: number) => {
      espera += ms;
    },
    agora: () => espera,
  };
}

describe("aguardarComposicao", () => {
  it("asks again after each pending answer, with the pause between, saying so each time, until the raster comes", async () => {
    const s = servico(3);
    let avisos = 0;
    expect(await aguardarComposicao(s.pedir, { esperar: s.esperar, agora: s.agora, aoPreencher: () => avisos++ })).toBe(RASTER);
    expect(s.pedidos).toEqual([0, 1, 2, 3].map((i) => i * INTERVALO_COMPOSICAO_MS));
    expect(avisos).toBe(3);
  });

  it("stops, without a raster, once the answer is no longer wanted", async () => {
    const s = servico(10);
    let vivo = true;
    const esperar = async (ms: number) => {
      await s.esperar(ms);
      if (s.pedidos.length === 2) vivo = false;
    };
    expect(await aguardarComposicao(s.pedir, { continuar: () => vivo, esperar, agora: s.agora })).toBeNull();
    expect(s.pedidos).toHaveLength(2);
  });

  it.each([
    { caso: "still being made at the deadline: stops with the page's own message", pendentes: Infinity, pedidos: 5 },
    { caso: "the raster by the last call before the deadline", pendentes: 4, pedidos: 5 },
  ])("$caso", async ({ pendentes, pedidos }) => {
    const s = servico(pendentes);
    const espera = aguardarComposicao(s.pedir, { esperar: s.esperar, agora: s.agora, prazoMs: 4 * INTERVALO_COMPOSICAO_MS });
    if (pendentes === Infinity) {
      const e = await espera.catch((x: unknown) => x);
      expect(e).toBeInstanceOf(Falha);
      expect((e as Falha).message).toBe(MENSAGEM_COMPOSICAO_DEMOROU);
    } else expect(await espera).toBe(RASTER);
    // No call past the deadline.
    expect(s.pedidos).toEqual([0, 1, 2, 3, 4].slice(0, pedidos).map((i) => i * INTERVALO_COMPOSICAO_MS));
  });

  it("a refusal of the service reaches the caller", async () => {
    const recusa = new Error("Não há cenas do satélite sem nuvens para este contorno nos últimos 12 meses.");
    await expect(aguardarComposicao(() => Promise.reject(recusa))).rejects.toBe(recusa);
  });
});
