// A realistic service-provider portfolio for the registry, home, analyses, products and formulas flows.
import type { Servico } from "./apoio/servico";

export const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", org: "Agro Sul Consultoria" };

export const MEMBROS = {
  VISUALIZADOR: { nome: "Caio Viana", email: "caio@agrosul.com.br", senha: "so-leitura-1" },
  OPERADOR: { nome: "Rafael Nunes", email: "rafael@agrosul.com.br", senha: "operador-22" },
  AGRONOMO: { nome: "Beatriz Lima", email: "bia@agrosul.com.br", senha: "agronoma-22" },
  ADMIN: { nome: "Sérgio Prado", email: "sergio@agrosul.com.br", senha: "administra-3" },
} as const;
export type PapelMembro = keyof typeof MEMBROS;

const PRODUTORES = [
  { nome: "João Carlos Bortolini", documento: "529.982.247-25", contato: "(66) 99912-3456" },
  { nome: "Agropecuária Três Irmãos Ltda", documento: "11.222.333/0001-81", contato: "(64) 3621-4455" },
  { nome: "Maria Helena Schmidt", documento: "390.533.447-05" },
  { nome: "Fazendas Reunidas Vale do Araguaia S/A", documento: "04.252.011/0001-10", contato: "(66) 3544-1200" },
  { nome: "Pedro Henrique Oliveira", contato: "(67) 99655-0101" },
  { nome: "Luiz Fernando Tonello", documento: "111.444.777-35" },
  { nome: "Sementes Chapadão Ltda", documento: "60.701.190/0001-04", contato: "(67) 3562-7788" },
  { nome: "Ana Paula Rezende" },
];

// Farm name, producer index, municipality, state.
const FAZENDAS: [string, number, string | null, string | null][] = [
  ["Santa Rita", 0, "Sorriso", "MT"],
  ["Boa Esperança", 0, "Lucas do Rio Verde", "MT"],
  ["Três Irmãos", 1, "Rio Verde", "GO"],
  ["Sede", 1, null, null],
  ["Recanto Schmidt", 2, "Cascavel", "PR"],
  ["Vale do Araguaia", 3, "Barra do Garças", "MT"],
  ["Água Limpa", 4, "Maracaju", "MS"],
  ["São Judas", 5, "Luís Eduardo Magalhães", "BA"],
  ["Chapadão", 6, "Chapadão do Sul", "MS"],
];

// Field name, farm index, area.
const TALHOES: [string, number, number | null][] = [
  ["Talhão 01", 0, 48.35],
  ["Talhão 02", 0, 52.1],
  ["Pivô Central 1", 1, 98.765],
  ["Baixada", 2, 31.2],
  ["Talhão 3/A", 2, 12.5],
  ["Encosta Norte", 4, null],
  ["Gleba 7", 5, 250],
  ["Talhão Sede", 3, 18],
  ["Pivô 2", 6, 110.4],
  ["Talhão 12", 7, 72.25],
  ["Área Nova", 8, null],
  ["Talhão 05", 8, 64],
];

/** A square zone of about 1 km² near Sorriso (MT), the i-th one to the east of the first. */
export function quadradoZona(i: number, props: Record<string, unknown>) {
  const x = -55.72 + i * 0.0105;
  const y = -12.55;
  return {
    type: "Feature",
    properties: props,
    geometry: {
      type: "Polygon",
      coordinates: [
        [
          [x, y],
          [x + 0.01, y],
          [x + 0.01, y - 0.01],
          [x, y - 0.01],
          [x, y],
        ],
      ],
    },
  };
}

const ANALISES: [string, number, string, "assinar" | "CONCLUIDA" | "RASCUNHO"][] = [
  ["Soja 24/25 — Talhão 01", 0, "2024/25", "assinar"],
  ["Milho safrinha — Talhão 02", 1, "2025", "CONCLUIDA"],
  ["Calagem Pivô Central 1", 2, "2024/25", "RASCUNHO"],
  ["Soja 24/25 — Baixada", 3, "2024/25", "assinar"],
  ["Correção Talhão 3/A", 4, "2025/26", "RASCUNHO"],
  ["Algodão — Gleba 7", 6, "2024/25", "CONCLUIDA"],
  ["Soja 25/26 — Pivô 2", 8, "2025/26", "RASCUNHO"],
  ["Cana — Talhão 12", 9, "2025", "RASCUNHO"],
];

export type Cliente = ReturnType<Servico["cliente"]>;

export interface Portfolio {
  dono: Cliente;
  produtores: { id: string; nome: string }[];
  fazendas: { id: string; nome: string; producerId: string }[];
  talhoes: { id: string; nome: string; farmId: string }[];
  analises: { id: string; nome: string }[];
}

export async function token(servico: Servico, email: string, senha: string): Promise<string> {
  return (await servico.cliente().auth.login.mutate({ email, senha })).accessToken;
}

/** The owner's organisation with one member per role and a portfolio of producers, farms, fields, zones and analyses. */
export async function montarPortfolio(servico: Servico): Promise<Portfolio> {
  const registro = await servico.cliente().auth.register.mutate({
    nome: DONO.nome,
    email: DONO.email,
    senha: DONO.senha,
    organizacaoNome: DONO.org,
  });
  const dono = servico.cliente(registro.accessToken);
  for (const [role, m] of Object.entries(MEMBROS)) {
    await dono.org.createMember.mutate({ nome: m.nome, email: m.email, senha: m.senha, role: role as PapelMembro });
  }
  for (const p of PRODUTORES) await dono.producers.create.mutate(p);
  const produtores = await dono.producers.list.query();
  const produtor = (i: number) => produtores.find((p) => p.nome === PRODUTORES[i].nome)!;
  for (const [nome, i, municipio, uf] of FAZENDAS) {
    await dono.farms.create.mutate({
      producerId: produtor(i).id,
      nome,
      ...(municipio ? { municipio } : {}),
      ...(uf ? { uf } : {}),
    });
  }
  const fazendas = await dono.farms.list.query();
  const fazenda = (i: number) => fazendas.find((f) => f.nome === FAZENDAS[i][0])!;
  for (const [nome, i, areaHa] of TALHOES) {
    await dono.fields.create.mutate({ farmId: fazenda(i).id, nome, ...(areaHa ? { areaHa } : {}) });
  }
  const talhoes = await dono.fields.list.query();
  const talhao = (nome: string) => talhoes.find((t) => t.nome === nome)!;

  // Zones: Talhão 01 has four, Talhão 3/A three (an older set first, so the export must take the newest).
  const zonas = (n: number, props: (i: number) => Record<string, unknown>) => ({
    type: "FeatureCollection",
    features: Array.from({ length: n }, (_, i) => quadradoZona(i, props(i))),
  });
  await dono.zones.create.mutate({ fieldId: talhao("Talhão 01").id, nome: "Zonas 2025", origem: "GRADE", geojson: zonas(4, (i) => ({ nome: `Zona ${i + 1}`, numero: i + 1 })), nZonas: 4, areaHa: 48.35 });
  await dono.zones.create.mutate({ fieldId: talhao("Talhão 3/A").id, nome: "Zonas 2023", origem: "UPLOAD", geojson: zonas(2, (i) => ({ nome: `Antiga ${i + 1}` })), nZonas: 2, areaHa: 12.5 });
  await dono.zones.create.mutate({
    fieldId: talhao("Talhão 3/A").id,
    nome: "Zonas 2025",
    origem: "DESENHADO",
    geojson: zonas(3, (i) => [{ numero: "3", nome: "Alta" }, { nome: "Zona 12" }, { nome: "Baixada" }][i]),
    nZonas: 3,
    areaHa: 12.5,
  });

  for (const [nome, i, safra, estado] of ANALISES) {
    const t = talhao(TALHOES[i][0]);
    const { id } = await dono.analyses.save.mutate({ farmId: t.farmId, fieldId: t.id, nome, safra, status: estado === "CONCLUIDA" ? "CONCLUIDA" : "RASCUNHO" });
    if (estado === "assinar") await dono.analyses.assinar.mutate({ id });
  }
  const analises = await dono.analyses.listAll.query();
  return { dono, produtores, fazendas, talhoes: await dono.fields.list.query(), analises };
}
