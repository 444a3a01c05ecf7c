import { pontoNaZona } from "../geo/ponto";
import type { GeometriaZona } from "../geo/tipos";
import { zonasDeRaster } from "./raster";
import type { AmostraPonto, Raster, ResultadoZoneamento } from "./tipos";
import { Falha } from "../app/comum/falha";

export interface OpcoesIdw {
  resolucao?: number;
  potencia?: number;
}

const limitar = (x: number, min: number, max: number) => Math.min(max, Math.max(min, x));

function limites(contorno: GeometriaZona): [number, number, number, number] {
  const b: [number, number, number, number] = [Infinity, Infinity, -Infinity, -Infinity];
  const poligonos = contorno?.type === "MultiPolygon" ? contorno.coordinates : contorno?.type === "Polygon" ? [contorno.coordinates] : [];
  for (const aneis of poligonos)
    for (const anel of aneis ?? [])
      for (const p of anel ?? []) {
        if (!(p[0] >= b[0])) b[0] = p[0];
        if (!(p[1] >= b[1])) b[1] = p[1];
        if (!(p[0] <= b[2])) b[2] = p[0];
        if (!(p[1] <= b[3])) b[3] = p[1];
      }
  return b;
}

/** Inverse-distance-weighted grid of sample values over an outline; cells outside it are null. */
export function rasterIdw(amostras: AmostraPonto[], contorno: GeometriaZona, opcoes: OpcoesIdw = {}): Raster {
  const validas = amostras.filter((a) => [a.lon, a.lat, a.valor].every((x) => typeof x === "number" && Number.isFinite(x)));
  if (validas.length < 3) throw new Falha("A interpolação precisa de pelo menos 3 amostras com valor numérico.");
  const [oeste, sul, leste, norte] = limites(contorno);
  const larguraG = leste - oeste;
  const alturaG = norte - sul;
  if (!(larguraG > 0) || !(alturaG > 0) || !Number.isFinite(larguraG) || !Number.isFinite(alturaG))
    throw new Falha("Contorno inválido para interpolação.");
  const pedida = Math.round(opcoes.resolucao ?? 120);
  const r = limitar(Number.isFinite(pedida) ? pedida : 120, 20, 240);
  const colunas = larguraG >= alturaG ? r : Math.max(1, Math.round((r * larguraG) / alturaG));
  const linhas = larguraG >= alturaG ? Math.max(1, Math.round((r * alturaG) / larguraG)) : r;
  const pedidaP = opcoes.potencia ?? 2;
  const meiaPotencia = limitar(Number.isFinite(pedidaP) ? pedidaP : 2, 1, 4) / 2;
  const passoX = larguraG / colunas;
  const passoY = alturaG / linhas;
  const valores: (number | null)[] = new Array(colunas * linhas).fill(null);
  for (let lin = 0; lin < linhas; lin++)
    for (let col = 0; col < colunas; col++) {
      const x = oeste + (col + 0.5) * passoX;
      const y = norte - (lin + 0.5) * passoY;
      if (!pontoNaZona([x, y], contorno)) continue;
      let somaPesos = 0;
      let soma = 0;
      let exato: number | null = null;
      for (const a of validas) {
        const s = (a.lon - x) ** 2 + (a.lat - y) ** 2;
        if (s < 1e-16) {
          exato = a.valor;
          break;
        }
        const peso = 1 / s ** meiaPotencia;
        somaPesos += peso;
        soma += peso * a.valor;
      }
      valores[lin * colunas + col] = exato ?? soma / somaPesos;
    }
  return { largura: colunas, altura: linhas, bbox: [oeste, sul, leste, norte], valores };
}

/** Zones from interpolated sample values. */
export function zonasDeAmostras(
  amostras: AmostraPonto[],
  contorno: GeometriaZona,
  opcoes: OpcoesIdw & { nZonas?: number; minAreaHa?: number } = {},
): ResultadoZoneamento {
  const raster = rasterIdw(amostras, contorno, opcoes);
  return zonasDeRaster(raster, {
    ...(opcoes.nZonas !== undefined ? { nZonas: opcoes.nZonas } : {}),
    ...(opcoes.minAreaHa !== undefined ? { minAreaHa: opcoes.minAreaHa } : {}),
    valido: (v) => typeof v === "number" && Number.isFinite(v),
  });
}
