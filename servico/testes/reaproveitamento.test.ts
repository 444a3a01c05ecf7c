// Answers kept for every caller: after each write, the next read shows it,
// also through cascades and for callers whose view a write changes; and one
// caller's kept answer never reaches another who sees less.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { iniciarServico, pararEApagar, type Servico } from "./apoio";
import { FC, criarOrganizacao, type Organizacao, type Registros } from "./cenario";

let s: Servico;
let o: Organizacao;
let coop: Organizacao;
beforeAll(async () => {
  s = await iniciarServico();
  [o, coop] = await Promise.all([criarOrganizacao(s.url), criarOrganizacao(s.url, "COOPERATIVA")]);
});
afterAll(() => pararEApagar(s));

const api = () => o.dono.api;
const nomes = (l: any[]) => l.map((x) => x.nome).sort();

type Caso = [string, (r: Registros) => Promise<unknown>, (r: Registros) => Promise<unknown>];
const CASOS: Caso[] = [
  ["fields.list after fields.update", () => api().fields.list.query(),
    (r) => api().fields.update.mutate({ id: r.fieldId, nome: "Renomeado" })],
  ["fields.list after zones.create (zone count)", () => api().fields.list.query(),
    (r) => api().zones.create.mutate({ fieldId: r.fieldId, nome: "Nova", geojson: FC, nZonas: 7, areaHa: 1 })],
  ["fields.list after zones.update (zone count)", () => api().fields.list.query(),
    (r) => api().zones.update.mutate({ id: r.zoneId, nZonas: 9 })],
  ["fields.get after zones.remove (zone count)", (r) => api().fields.get.query({ id: r.fieldId }),
    (r) => api().zones.remove.mutate({ id: r.zoneId })],
  ["fields.list after farms.update (farm name)", () => api().fields.list.query(),
    (r) => api().farms.update.mutate({ id: r.farmId, nome: "Fazenda Nova" })],
  ["fields.list after farms.remove (cascade)", () => api().fields.list.query(),
    (r) => api().farms.remove.mutate({ id: r.farmId })],
  ["zones.list after zones.update", (r) => api().zones.list.query({ fieldId: r.fieldId }),
    (r) => api().zones.update.mutate({ id: r.zoneId, nome: "Zonas Novas" })],
  ["analyses.listAll after analyses.save", () => api().analyses.listAll.query(),
    (r) => api().analyses.save.mutate({ id: r.analiseId, farmId: r.farmId, fieldId: r.fieldId, nome: "Salva de novo" })],
  ["analyses.listAll after fields.remove (field set to null)", () => api().analyses.listAll.query(),
    (r) => api().fields.remove.mutate({ id: r.fieldId })],
  ["analyses.listAll after producers.update (producer name)", () => api().analyses.listAll.query(),
    (r) => api().producers.update.mutate({ id: r.producerId, nome: "Produtor Novo" })],
  ["analyses.get after analyses.assinar", (r) => api().analyses.get.query({ id: r.analiseId }),
    (r) => api().analyses.assinar.mutate({ id: r.analiseId })],
  ["org.members after auth.updateProfile", () => api().org.members.query(),
    () => o.membros.VISUALIZADOR.api.auth.updateProfile.mutate({ nome: "Outro Nome" })],
  ["auth.me after auth.updateProfile", () => api().auth.me.query(), () => api().auth.updateProfile.mutate({ nome: "Dono Renomeado" })],
  ["auth.me after org.rename", () => api().auth.me.query(), () => api().org.rename.mutate({ nome: "Razão Nova" })],
];

describe("a kept answer is never served after a write that changes it", () => {
  it.each(CASOS)("%s", async (_, ler, escrever) => {
    const r = await o.novosRegistros();
    const antes = await ler(r);
    expect(await ler(r)).toEqual(antes);
    await escrever(r);
    expect(await ler(r)).not.toEqual(antes);
  });
});

describe("answers follow who asks", () => {
  it("a technician's list changes with their portfolio, and the administrator's answer never reaches them", async () => {
    const a = await coop.novosRegistros();
    const b = await coop.novosRegistros();
    const agro = coop.membros.AGRONOMO.api;
    await coop.dono.api.org.carteiraSet.mutate({ userId: coop.ids.AGRONOMO, producerIds: [a.producerId] });
    // The administrator sees both; the technician only their portfolio's, before and after.
    const todos = nomes(await coop.dono.api.fields.list.query());
    expect(todos.length).toBeGreaterThan(nomes(await agro.fields.list.query()).length);
    const dele = (await agro.fields.list.query()).map((t: any) => t.id);
    expect(dele).toContain(a.fieldId);
    expect(dele).not.toContain(b.fieldId);
    await coop.dono.api.org.carteiraSet.mutate({ userId: coop.ids.AGRONOMO, producerIds: [b.producerId] });
    const depois = (await agro.fields.list.query()).map((t: any) => t.id);
    expect(depois).toContain(b.fieldId);
    expect(depois).not.toContain(a.fieldId);
    expect(nomes(await coop.dono.api.fields.list.query())).toEqual(todos);
  });

  it("a role change takes effect on the next call", async () => {
    const id = await o.novoMembro("AGRONOMO");
    const lista = await api().org.members.query();
    expect(lista.find((m: any) => m.userId === id).role).toBe("AGRONOMO");
    await api().org.updateMemberRole.mutate({ userId: id, role: "OPERADOR" });
    expect((await api().org.members.query()).find((m: any) => m.userId === id).role).toBe("OPERADOR");
  });
});
