import { centrosKMeans } from "../../web/zonas/kmeans";
import { absorverRegioesPequenas, filtroMaioria } from "../../web/zonas/filtros";
import { contornoDaClasse } from "../../web/zonas/contorno";
import { zonasDeRaster } from "../../web/zonas/raster";
import type { Raster } from "../../web/zonas/tipos";
import { medir, picoRss } from "./apoio";

/** NDVI-like field: smooth waves plus deterministic noise, a cloud hole of nulls. */
export function rasterSintetico(lado: number): Raster {
  const valores: (number | null)[] = new Array(lado * lado);
  let s = 12345;
  for (let y = 0; y < lado; y++)
    for (let x = 0; x < lado; x++) {
      s = (s * 1103515245 + 12345) & 0x7fffffff;
      const ruido = (s / 0x7fffffff - 0.5) * 0.08;
      const nuvem = (x - lado * 0.7) ** 2 + (y - lado * 0.3) ** 2 < (lado * 0.08) ** 2;
      valores[y * lado + x] = nuvem ? null : 0.5 + 0.25 * Math.sin(x / (lado / 7)) * Math.cos(y / (lado / 5)) + ruido;
    }
  // About 5 m cells.
  return { largura: lado, altura: lado, bbox: [-47, -23.5, -47 + lado * 0.00005, -23.5 + lado * 0.00005], valores };
}

export function medirRaster(lado: number): void {
  const rssInicial = process.resourceUsage().maxRSS;
  const r = rasterSintetico(lado);
  const celulas = lado * lado;
  console.log(`zonasDeRaster, ${celulas.toLocaleString("pt-BR")} células:`);
  for (const k of [3, 7]) {
    const validos = r.valores.filter((v): v is number => v !== null);
    const { resultado: centros } = medir(`k=${k} k-means`, () => centrosKMeans(validos, k), 1);
    const classes = new Uint8Array(celulas);
    r.valores.forEach((v, i) => {
      if (v === null) return;
      let m = 0;
      for (let c = 1; c < centros.length; c++) if (Math.abs(v - centros[c]) < Math.abs(v - centros[m])) m = c;
      classes[i] = m + 1;
    });
    const { resultado: filtrada } = medir(`k=${k} filtro 3×3 (2 passes)`, () => filtroMaioria({ largura: lado, altura: lado, classes }, 2), 1);
    const minCelulas = Math.round(0.5 / ((5.1 * 5.53) / 10000));
    const { resultado: limpa } = medir(`k=${k} absorção (mín. ${minCelulas} células)`, () => absorverRegioesPequenas(filtrada, minCelulas), 1);
    medir(`k=${k} contornos de ${centros.length} classes`, () => centros.map((_, c) => contornoDaClasse(limpa, c + 1)), 1);
    const { resultado } = medir(`k=${k} zonasDeRaster inteiro`, () => zonasDeRaster(r, { nZonas: k }), 1);
    console.log(`  k=${k}: ${resultado.zonas.length} zonas`);
  }
  picoRss(`${celulas} células`, rssInicial);
}
