// Reads and writes at once: while other callers keep reading (and the shared
// answer is built again after each commit), every writer's next read shows
// its own acknowledged write, whoever reads.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { iniciarServico, pararEApagar, type Servico } from "./apoio";
import { criarOrganizacao, type Organizacao } from "./cenario";

let s: Servico;
let o: Organizacao;
beforeAll(async () => {
  s = await iniciarServico();
  o = await criarOrganizacao(s.url);
});
afterAll(() => pararEApagar(s));

describe("reads and writes of the same list at once", () => {
  it("each writer's next read, its own or another member's, shows its write", async () => {
    const { farmId } = o.registros;
    const api = o.dono.api;
    const escritores = 6;
    for (let i = 0; i < escritores; i++) await api.fields.create.mutate({ farmId, nome: `Mistura ${i}` });
    const lista = await api.fields.list.query({ farmId });
    const ids: string[] = Array.from({ length: escritores }, (_, i) => lista.find((t: any) => t.nome === `Mistura ${i}`).id);

    let fim = false;
    const leitores = [o.dono, o.membros.VISUALIZADOR, o.membros.AGRONOMO].flatMap((c) =>
      Array.from({ length: 4 }, async () => {
        while (!fim) await c.api.fields.list.query();
      }),
    );
    const erros: string[] = [];
    await Promise.all(
      ids.map(async (id, i) => {
        for (let n = 1; n <= 15; n++) {
          const nome = `Mistura ${i} v${n}`;
          await api.fields.update.mutate({ id, nome });
          for (const quem of [o.dono, o.membros.VISUALIZADOR]) {
            const visto = (await quem.api.fields.list.query()).find((t: any) => t.id === id)?.nome;
            if (visto !== nome) erros.push(`${nome}: lido ${visto}`);
          }
        }
      }),
    );
    fim = true;
    await Promise.all(leitores);
    expect(erros).toEqual([]);
  });
});
