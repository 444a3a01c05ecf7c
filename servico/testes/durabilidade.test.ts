// Durability: kill -9 during a burst of acknowledged writes; after a restart
// every acknowledged write is there and the database passes integrity_check.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { alteracaoCrua, esperar, iniciarServico, pararEApagar, registrar, type Servico } from "./apoio";

let s: Servico | undefined;
afterAll(() => pararEApagar(s));

function integridade(dados: string): string {
  const r = spawnSync("sqlite3", [path.join(dados, "lavrinox.db"), "PRAGMA integrity_check;"], { encoding: "utf8" });
  expect(r.status, r.stderr).toBe(0);
  return r.stdout.trim();
}

describe("durability", () => {
  it("keeps every acknowledged write across kill -9", async () => {
    s = await iniciarServico();
    const c = await registrar(s.url);
    const token = c.tokens.accessToken;
    await c.api.producers.create.mutate({ nome: "Base" });
    const [base] = await c.api.producers.list.query();
    await c.api.farms.create.mutate({ producerId: base.id, nome: "Fazenda" });
    const [farm] = await c.api.farms.list.query();
    await c.api.fields.create.mutate({ farmId: farm.id, nome: "Talhão" });
    const [field] = await c.api.fields.list.query();

    const produtores: string[] = [];
    const analises = new Map<string, number>();
    let parar = false;
    const laco = async (n: number) => {
      for (let i = 0; !parar; i++) {
        const nome = `P-${n}-${i}`;
        try {
          const r = i % 2
            ? await alteracaoCrua(s!.url, "producers.create", { nome }, token)
            : await alteracaoCrua(s!.url, "analyses.save", { farmId: farm.id, fieldId: field.id, nome, laudo: { n, i, pad: "x".repeat(2000) } }, token);
          if (r.status !== 200) throw new Error(r.texto);
          if (i % 2) produtores.push(nome);
          else analises.set(r.corpo.result.data.id, i);
        } catch {
          return; // the service is gone
        }
      }
    };
    const lacos = Array.from({ length: 8 }, (_, n) => laco(n));
    while (produtores.length + analises.size < 150) await esperar(10);
    await s.matar();
    parar = true;
    await Promise.all(lacos);

    s = await iniciarServico({ dados: s.dados });
    const api = (await registrar(s.url)).api; // the service answers again
    expect(api).toBeTruthy();
    const depois = await fetch(`${s.url}/trpc/producers.list`, { headers: { authorization: "Bearer " + token } }).then((r) => r.json());
    const nomes = new Set(depois.result.data.map((p: any) => p.nome));
    expect(produtores.filter((n) => !nomes.has(n))).toEqual([]);
    const lista = await fetch(`${s.url}/trpc/analyses.listAll`, { headers: { authorization: "Bearer " + token } }).then((r) => r.json());
    const ids = new Set(lista.result.data.map((a: any) => a.id));
    expect([...analises.keys()].filter((id) => !ids.has(id))).toEqual([]);
    expect(integridade(s.dados)).toBe("ok");
  });
});
