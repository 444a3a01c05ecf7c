// The field every analysis flow starts from: a producer, a farm in Rio Verde, "Talhão Norte" with
// four zones, and a laboratory report of three of their samples.
import type { PaginaFicticia } from "../../web/solo/fixturas/laudoCeresPdf";
import type { Servico } from "./servico";

const LADO = 0.005;

const quadrado = (i: number) => {
  const lon = -50.93 + i * LADO;
  const lat = -17.8;
  return { type: "Polygon", coordinates: [[[lon, lat], [lon + LADO, lat], [lon + LADO, lat + LADO], [lon, lat + LADO], [lon, lat]]] };
};

/** The centre of zone i, as [longitude, latitude]. */
export const centroDaZona = (i: number): [number, number] => [-50.93 + i * LADO + LADO / 2, -17.8 + LADO / 2];

// Three zones name their sample in an attribute (in another case), the fourth one the report lacks.
export const ZONAS_DO_TALHAO = {
  type: "FeatureCollection",
  features: ["AMOSTRA 1", "amostra 2", "Amostra  3", "Amostra 9"].map((codLab, i) => ({
    type: "Feature",
    properties: { numero: i + 1, nome: `Zona ${i + 1}`, cod_lab: codLab },
    geometry: quadrado(i),
  })),
};

export const LAUDO_DO_TALHAO: PaginaFicticia = {
  titulo: "Ceres One — Laudo de Análise de Solo",
  cabecalho: [
    ["Proprietário:", "João da Conceição"],
    ["Propriedade:", "Fazenda São Bento"],
    ["Município:", "Rio Verde - GO"],
  ],
  amostras: [
    { numero: "2001/2026", talhao: "Norte", identificacao: "Amostra 1", profundidade: "0-20" },
    { numero: "2002/2026", talhao: "Norte", identificacao: "Amostra 2", profundidade: "0-20" },
    { numero: "2003/2026", talhao: "Norte", identificacao: "Amostra 3", profundidade: "0-20" },
  ],
  colunas: ["2001", "2002", "2003"],
  resultados: [
    { rotulo: "pH CaCl2", unidade: "-", valores: ["4,8", "5,2", "5,6"] },
    { rotulo: "P Mehlich", unidade: "mg/dm³", valores: ["6,5", "12", "20"] },
    { rotulo: "K", unidade: "cmolc/dm³", valores: ["0,08", "0,12", "0,2"] },
    { rotulo: "Ca", unidade: "cmolc/dm³", valores: ["1,8", "2,4", "3,1"] },
    { rotulo: "Mg", unidade: "cmolc/dm³", valores: ["0,6", "0,9", "1,1"] },
    { rotulo: "T", unidade: "cmolc/dm³", valores: ["7,2", "7,6", "8"] },
    { rotulo: "V", unidade: "%", valores: ["35", "45", "58"] },
    { rotulo: "m", unidade: "%", valores: ["12", "6", "0"] },
  ],
};

/** Registers the producer, farm, field and zone set; answers the field's id. */
export async function cadastrarTalhao(api: ReturnType<Servico["cliente"]>): Promise<string> {
  await api.producers.create.mutate({ nome: "João da Conceição", documento: "123.456.789-09" });
  const [produtor] = await api.producers.list.query();
  await api.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda São Bento", municipio: "Rio Verde", uf: "GO" });
  const [fazenda] = await api.farms.list.query({ producerId: produtor.id });
  await api.fields.create.mutate({ farmId: fazenda.id, nome: "Talhão Norte" });
  const talhaoId = (await api.fields.list.query({ farmId: fazenda.id }))[0].id;
  await api.zones.create.mutate({ fieldId: talhaoId, nome: "Zonas 2026", origem: "UPLOAD", geojson: ZONAS_DO_TALHAO, nZonas: 4, areaHa: 100 });
  return talhaoId;
}
