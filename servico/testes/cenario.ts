// An organisation with one member of every role and one record of every kind.
import { emailUnico, entrar, registrar, type Conta } from "./apoio";

export const PAPEIS = ["VISUALIZADOR", "OPERADOR", "AGRONOMO", "ADMIN", "OWNER"] as const;
export type Papel = (typeof PAPEIS)[number];

export interface Registros {
  producerId: string;
  farmId: string;
  fieldId: string;
  zoneId: string;
  analiseId: string;
  programacaoId: string;
}

export interface Organizacao {
  orgId: string;
  dono: Conta;
  membros: Record<Papel, Conta>;
  ids: Record<Papel, string>;
  registros: Registros;
  /** Fresh records, for calls that consume them. */
  novosRegistros(): Promise<Registros>;
  /** A fresh member with that role; answers its user id. */
  novoMembro(role: Exclude<Papel, "OWNER">): Promise<string>;
}

export const FC = { type: "FeatureCollection", features: [] };

export async function criarOrganizacao(url: string, tipo = "PRESTADOR"): Promise<Organizacao> {
  const dono = await registrar(url, { organizacaoNome: "Org " + Math.random().toString(36).slice(2, 8), organizacaoTipo: tipo });
  const me = await dono.me();
  const membros = { OWNER: dono } as Record<Papel, Conta>;
  const ids = { OWNER: me.id } as Record<Papel, string>;
  for (const role of ["VISUALIZADOR", "OPERADOR", "AGRONOMO", "ADMIN"] as const) {
    const email = emailUnico(role.toLowerCase());
    await dono.api.org.createMember.mutate({ nome: "Membro " + role, email, senha: "senha-membro", role });
    membros[role] = await entrar(url, email, "senha-membro");
    ids[role] = (await membros[role].me()).id;
  }
  let n = 0;
  const novosRegistros = async (): Promise<Registros> => {
    const nome = `R${++n}-${Math.random().toString(36).slice(2, 8)}`;
    await dono.api.producers.create.mutate({ nome: "Produtor " + nome });
    const producerId = (await dono.api.producers.list.query()).find((p: any) => p.nome === "Produtor " + nome).id;
    await dono.api.farms.create.mutate({ producerId, nome: "Fazenda " + nome, uf: "MT" });
    const farmId = (await dono.api.farms.list.query({ producerId }))[0].id;
    await dono.api.fields.create.mutate({ farmId, nome: "Talhão " + nome });
    const fieldId = (await dono.api.fields.list.query({ farmId }))[0].id;
    await dono.api.zones.create.mutate({ fieldId, nome: "Zonas " + nome, geojson: FC, nZonas: 2, areaHa: 3 });
    const zoneId = (await dono.api.zones.list.query({ fieldId }))[0].id;
    const { id: analiseId } = await dono.api.analyses.save.mutate({ farmId, fieldId, nome: "Análise " + nome, laudo: { n: 1 } });
    await dono.api.programacao.create.mutate({ fieldId, dataPrevista: "2026-10-01" });
    const programacaoId = (await dono.api.programacao.list.query({ fieldId }))[0].id;
    return { producerId, farmId, fieldId, zoneId, analiseId, programacaoId };
  };
  const novoMembro = async (role: Exclude<Papel, "OWNER">) => {
    const email = emailUnico("alvo");
    await dono.api.org.createMember.mutate({ nome: "Alvo " + role, email, senha: "senha-membro", role });
    const lista = await dono.api.org.members.query();
    return lista.find((m: any) => m.email === email).userId as string;
  };
  return { orgId: me.orgAtual.id, dono, membros, ids, registros: await novosRegistros(), novosRegistros, novoMembro };
}
