// Saved analyses of one field over several seasons, as the wizard would store them: zones,
// a soil report with a surface and a subsurface layer per zone, the pairing and the products.
import { PRODUTOS_PADRAO } from "../../web/solo/catalogo";
import type { Parametros } from "../../web/solo/tipos";
import type { Servico } from "./servico";

type Cliente = ReturnType<Servico["cliente"]>;

export interface Safra {
  nome: string;
  safra?: string;
  /** Surface values of every zone; zone i adds i × `passo` to each, so the means are known. */
  superficie: Parametros;
  passo?: number;
  /** Product ids of the season, from the default catalogue. */
  produtos?: string[];
}

const LADO = 0.003;

export function documentosSafra(s: Safra, nZonas: number) {
  const zonas = Array.from({ length: nZonas }, (_, i) => {
    const lon = -51.17 + (i % 5) * LADO;
    const lat = -23.3 + Math.floor(i / 5) * LADO;
    return {
      id: `zona-${i + 1}`,
      nome: `Zona ${i + 1}`,
      geometry: { type: "Polygon", coordinates: [[[lon, lat], [lon + LADO, lat], [lon + LADO, lat + LADO], [lon, lat + LADO], [lon, lat]]] },
      propriedades: { numero: i + 1 },
    };
  });
  const camada = (i: number, topoCm: number, baseCm: number, parametros: Parametros) => ({
    id: `A${i + 1}`,
    identificacao: `A${i + 1}`,
    profundidade: { topoCm, baseCm },
    parametros,
    temCoordenadas: false,
  });
  const deslocar = (i: number) =>
    Object.fromEntries(Object.entries(s.superficie).map(([k, v]) => [k, (v as number) + i * (s.passo ?? 0)])) as Parametros;
  const amostras = zonas.flatMap((_, i) => [
    camada(i, 0, 20, deslocar(i)),
    camada(i, 20, 40, { ca: 0.3, mPercent: 25, argilaPercent: s.superficie.argilaPercent ?? 40 }),
  ]);
  const produtos = PRODUTOS_PADRAO.filter((p) => (s.produtos ?? ["calcario", "gesso"]).includes(p.id));
  return {
    laudo: { cabecalho: { proprietario: "Produtor Um", propriedade: "Fazenda Boa Vista" }, amostras },
    geometria: { zonas },
    config: { produtos, overrides: {}, formulas: [] },
    casamento: {
      pares: zonas.map((z, i) => ({ zonaId: z.id, identificacao: `A${i + 1}` })),
      zonasSemPar: [],
      amostrasSemPar: [],
      ambiguos: [],
    },
  };
}

/** Saves the seasons in order (oldest first) for the field; answers their ids. */
export async function salvarSafras(cliente: Cliente, ids: { farmId: string; fieldId: string }, safras: Safra[], nZonas = 4): Promise<string[]> {
  const criadas: string[] = [];
  for (const s of safras) {
    const { id } = await cliente.analyses.save.mutate({
      ...ids,
      nome: s.nome,
      ...(s.safra ? { safra: s.safra } : {}),
      status: "CONCLUIDA",
      ...documentosSafra(s, nZonas),
    });
    criadas.push(id);
  }
  return criadas;
}
