// An analysis of n zones, each paired with its own sample, for the benchmarks.
import type { Geometria, Zona } from "../../web/geo/tipos";
import { PRODUTOS_PADRAO } from "../../web/solo/catalogo";
import type { Amostra, Laudo, Produto } from "../../web/solo/tipos";

/** n zones of about 1 ha in rows of 60, numbered and named. */
export function zonasEmGrade(n: number): Zona[] {
  const lado = 0.001;
  return Array.from({ length: n }, (_, i) => {
    const lon = -50.93 + (i % 60) * lado;
    const lat = -17.8 + Math.floor(i / 60) * lado;
    const anel = [[lon, lat], [lon + lado, lat], [lon + lado, lat + lado], [lon, lat + lado], [lon, lat]];
    return { id: `zona-${i + 1}`, nome: `Zona ${i + 1}`, geometry: { type: "Polygon", coordinates: [anel] }, propriedades: { numero: i + 1 } };
  });
}

/** n surface samples whose results vary from sample to sample. */
export function laudoDeTeste(n: number): Laudo {
  const amostras: Amostra[] = Array.from({ length: n }, (_, i) => ({
    id: `Amostra ${i + 1}`,
    talhao: "Norte",
    profundidade: { topoCm: 0, baseCm: 20 },
    parametros: {
      phCaCl2: 4.5 + (i % 15) / 10,
      pMehlich: 4 + (i % 20),
      k: 0.05 + (i % 10) / 50,
      ca: 1 + (i % 7) / 3,
      mg: 0.3 + (i % 5) / 5,
      t: 6 + (i % 8) / 2,
      vPercent: 30 + (i % 35),
      mPercent: i % 25,
      b: 0.1 + (i % 6) / 10,
      argilaPercent: 20 + (i % 40),
    },
    temCoordenadas: false,
  }));
  return { cabecalho: { proprietario: "João da Conceição", propriedade: "Fazenda São Bento", municipio: "Rio Verde - GO" }, amostras };
}

export const produtosDeTeste = (n: number): Produto[] => PRODUTOS_PADRAO.slice(0, n).map((p) => ({ ...p, params: { ...p.params } }));

/** The save input of an analysis of n zones with three products, every zone paired. */
export function analiseDeTeste(n: number, farmId: string, fieldId: string) {
  const zonas = zonasEmGrade(n);
  const geometria: Geometria = {
    zonas,
    featureCollection: { type: "FeatureCollection", features: zonas.map((z) => ({ type: "Feature", properties: z.propriedades, geometry: z.geometry })) },
    avisos: [],
  };
  return {
    farmId,
    fieldId,
    nome: `Bancada ${n} zonas`,
    status: "RASCUNHO" as const,
    laudo: laudoDeTeste(n),
    geometria,
    config: { produtos: [PRODUTOS_PADRAO[0], PRODUTOS_PADRAO[7], PRODUTOS_PADRAO[14]], formulas: [] },
    casamento: {
      pares: zonas.map((z, i) => ({ zonaId: z.id, identificacao: `Amostra ${i + 1}` })),
      zonasSemPar: [],
      amostrasSemPar: [],
      ambiguos: [],
    },
  };
}

export const mediana = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const ms = (x: number) => `${x.toFixed(1)} ms`;
