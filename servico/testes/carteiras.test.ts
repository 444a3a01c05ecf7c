// Cooperative portfolios: a technician sees only the producers of their
// portfolio, a collector sees what its technician sees, administrators see all.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { codigo, falha, iniciarServico, pararEApagar, type Servico } from "./apoio";
import { criarOrganizacao, type Organizacao, type Registros } from "./cenario";

let s: Servico;
let o: Organizacao;
let dentro: Registros;
let fora: Registros;
beforeAll(async () => {
  s = await iniciarServico();
  o = await criarOrganizacao(s.url, "COOPERATIVA");
  dentro = o.registros;
  fora = await o.novosRegistros();
  await o.dono.api.org.carteiraSet.mutate({ userId: o.ids.AGRONOMO, producerIds: [dentro.producerId] });
});
afterAll(() => pararEApagar(s));

async function visto(api: any) {
  return {
    producers: (await api.producers.list.query()).map((p: any) => p.id).sort(),
    farms: (await api.farms.list.query()).map((f: any) => f.id).sort(),
    fields: (await api.fields.list.query()).map((f: any) => f.id).sort(),
    analyses: (await api.analyses.listAll.query()).map((a: any) => a.id).sort(),
  };
}
const de = (...r: Registros[]) => ({
  producers: r.map((x) => x.producerId).sort(),
  farms: r.map((x) => x.farmId).sort(),
  fields: r.map((x) => x.fieldId).sort(),
  analyses: r.map((x) => x.analiseId).sort(),
});

describe("portfolios", () => {
  it("the portfolio counts and reads back", async () => {
    expect(await o.dono.api.org.carteiraGet.query({ userId: o.ids.AGRONOMO })).toEqual({ producerIds: [dentro.producerId] });
    const m = (await o.dono.api.org.members.query()).find((x: any) => x.userId === o.ids.AGRONOMO);
    expect(m.carteiraProdutores).toBe(1);
  });

  it("a technician sees only the portfolio; administrators see everything", async () => {
    expect(await visto(o.membros.AGRONOMO.api)).toEqual(de(dentro));
    expect(await visto(o.membros.ADMIN.api)).toEqual(de(dentro, fora));
  });

  it("a record outside the portfolio is not found for the technician", async () => {
    const api = o.membros.AGRONOMO.api;
    expect(codigo(await falha(api.fields.get.query({ id: fora.fieldId })))).toBe("NOT_FOUND");
    expect(codigo(await falha(api.analyses.get.query({ id: fora.analiseId })))).toBe("NOT_FOUND");
    expect(codigo(await falha(api.zones.get.query({ id: fora.zoneId })))).toBe("NOT_FOUND");
    await expect(api.fields.get.query({ id: dentro.fieldId })).resolves.toMatchObject({ id: dentro.fieldId });
  });

  it("a collector without technician sees nothing; linked, it sees the technician's portfolio", async () => {
    const api = o.membros.OPERADOR.api;
    expect(await visto(api)).toEqual(de());
    await o.dono.api.org.setTecnico.mutate({ userId: o.ids.OPERADOR, tecnicoUserId: o.ids.AGRONOMO });
    expect(await visto(api)).toEqual(de(dentro));
    await o.dono.api.org.setTecnico.mutate({ userId: o.ids.OPERADOR, tecnicoUserId: null });
    expect(await visto(api)).toEqual(de());
  });

  it("a producer the technician registers joins their portfolio", async () => {
    const api = o.membros.AGRONOMO.api;
    await api.producers.create.mutate({ nome: "Cadastrado pelo técnico" });
    expect((await api.producers.list.query()).map((p: any) => p.nome)).toContain("Cadastrado pelo técnico");
  });

  it("an empty list empties the portfolio; more than 5000 ids are refused", async () => {
    const agro = await o.novoMembro("AGRONOMO");
    await o.dono.api.org.carteiraSet.mutate({ userId: agro, producerIds: [dentro.producerId] });
    expect(await o.dono.api.org.carteiraSet.mutate({ userId: agro, producerIds: [] })).toEqual({ produtores: 0 });
    const demais = Array.from({ length: 5001 }, (_, i) => "p" + i);
    expect(codigo(await falha(o.dono.api.org.carteiraSet.mutate({ userId: agro, producerIds: demais })))).toBe("BAD_REQUEST");
  });

  it("outside a cooperative every member sees everything", async () => {
    const p = await criarOrganizacao(s.url, "PRESTADOR");
    const extra = await p.novosRegistros();
    expect(await visto(p.membros.OPERADOR.api)).toEqual(de(p.registros, extra));
  });
});
