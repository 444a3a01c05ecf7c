import { absorverRegioesPequenas, filtroMaioria } from "./filtros";
import { areaAnelPlana, contornoDaClasse, simplificarAnel } from "./contorno";
import { centrosKMeans } from "./kmeans";
import { ndviValido } from "./ndvi";
import type { FeicaoZonaRaster, GradeClasses, Raster, ResultadoZoneamento } from "./tipos";
import { Falha } from "../app/comum/falha";
import { METROS_POR_GRAU, METROS_POR_GRAU_LATITUDE } from "../geo/area";

/** Largest grid accepted, in cells. */
export const MAX_CELULAS_RASTER = 4_000_000;

export interface OpcoesZoneamento {
  nZonas?: number;
  minAreaHa?: number;
  valido?: (v: unknown) => boolean;
}

const ERRO_RASTER = "Raster NDVI inválido.";
const inteiroPositivo = (n: unknown) => typeof n === "number" && Number.isInteger(n) && n > 0;
const arred = (x: number, casas: number) => Math.round(x * 10 ** casas) / 10 ** casas;

function conferirRaster(r: Raster): void {
  if (!r || !inteiroPositivo(r.largura) || !inteiroPositivo(r.altura) || !Array.isArray(r.valores))
    throw new Falha(ERRO_RASTER);
  if (r.largura * r.altura > MAX_CELULAS_RASTER)
    throw new Falha("Raster grande demais para gerar zonas (limite de 4.000.000 células).");
  if (r.valores.length !== r.largura * r.altura) throw new Falha(ERRO_RASTER);
  const b = r.bbox;
  if (!Array.isArray(b) || b.length !== 4 || !b.every(Number.isFinite) || !(b[0] < b[2]) || !(b[1] < b[3]))
    throw new Falha(ERRO_RASTER);
}

/** Management zones from a grid of values: k-means classes, cleaned up, traced and numbered by mean. */
export function zonasDeRaster(raster: Raster, opcoes: OpcoesZoneamento = {}): ResultadoZoneamento {
  const pedido = Math.round(opcoes.nZonas ?? 3);
  const k = Math.min(7, Math.max(2, Number.isFinite(pedido) ? pedido : 3));
  const minAreaHa = opcoes.minAreaHa ?? 0.5;
  const valido = opcoes.valido ?? ndviValido;
  conferirRaster(raster);
  const { largura, altura, valores } = raster;
  const [oeste, sul, leste, norte] = raster.bbox;

  const validos: number[] = [];
  for (const v of valores) if (valido(v)) validos.push(v as number);
  if (validos.length < k * 20)
    throw new Falha(
      "Poucos dados de satélite válidos para este talhão (nuvens demais ou área muito pequena). Tente um período maior.",
    );
  const centros = centrosKMeans(validos, k);

  const classes = new Uint8Array(largura * altura);
  for (let i = 0; i < classes.length; i++) {
    const v = valores[i];
    if (!valido(v)) continue;
    let melhor = 0;
    for (let c = 1; c < centros.length; c++)
      if (Math.abs((v as number) - centros[c]) < Math.abs((v as number) - centros[melhor])) melhor = c;
    classes[i] = melhor + 1;
  }

  const phi = (((sul + norte) / 2) * Math.PI) / 180;
  const larguraM = ((leste - oeste) / largura) * METROS_POR_GRAU * Math.cos(phi);
  const alturaM = ((norte - sul) / altura) * METROS_POR_GRAU_LATITUDE;
  const areaCelulaHa = Math.abs(larguraM * alturaM) / 10000;
  const minCelulas = Math.max(1, Math.round(minAreaHa / Math.max(areaCelulaHa, 1e-9)));

  const grade: GradeClasses = absorverRegioesPequenas(filtroMaioria({ largura, altura, classes }, 2), minCelulas);

  const conta = new Float64Array(centros.length + 1);
  const soma = new Float64Array(centros.length + 1);
  for (let i = 0; i < grade.classes.length; i++) {
    const c = grade.classes[i];
    if (c === 0 || !valido(valores[i])) continue;
    conta[c]++;
    soma[c] += valores[i] as number;
  }

  const passoX = (leste - oeste) / largura;
  const passoY = (norte - sul) / altura;
  const paraGraus = (p: number[]) => [oeste + p[0] * passoX, norte - p[1] * passoY];
  const zonas: { media: number; area: number; poligonos: number[][][][] }[] = [];
  for (let c = 1; c <= centros.length; c++) {
    if (conta[c] === 0) continue;
    const poligonos: number[][][][] = [];
    for (const [externo, ...furos] of contornoDaClasse(grade, c)) {
      const anel = simplificarAnel(externo, 0.4);
      if (areaAnelPlana(anel) < 1.5) continue;
      const aneis = [anel];
      for (const furo of furos) {
        const f = simplificarAnel(furo, 0.4);
        if (areaAnelPlana(f) >= 1.5) aneis.push(f);
      }
      poligonos.push(aneis.map((a) => a.map(paraGraus)));
    }
    if (poligonos.length > 0) zonas.push({ media: soma[c] / conta[c], area: conta[c] * areaCelulaHa, poligonos });
  }
  if (zonas.length === 0) throw new Falha("Não foi possível formar zonas com estes dados de satélite.");

  zonas.sort((a, b) => a.media - b.media);
  const features: FeicaoZonaRaster[] = zonas.map((z, i) => ({
    type: "Feature",
    properties: {
      id: `zona-${i + 1}`,
      nome: `Zona ${i + 1}`,
      numero: i + 1,
      ndviMedio: arred(z.media, 3),
      areaHa: arred(z.area, 2),
    },
    geometry: { type: "MultiPolygon", coordinates: z.poligonos },
  }));
  return {
    featureCollection: { type: "FeatureCollection", features },
    zonas: features.map((f) => ({ numero: f.properties.numero, ndviMedio: f.properties.ndviMedio, areaHa: f.properties.areaHa })),
  };
}
