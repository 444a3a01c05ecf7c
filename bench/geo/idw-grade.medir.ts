import { area, destination, point, polygon, simplify } from "@turf/turf";
import { it } from "vitest";
import { rasterIdw } from "../../web/zonas/idw";
import { anguloGrade, gerarGrade } from "../../web/zonas/grade";
import type { GeometriaZona } from "../../web/geo/tipos";
import { medir, picoRss } from "./apoio";

/** Wavy, slightly rotated outline of `n` vertices around -23.5°, about `ha` hectares. */
function contorno(n: number, ha: number) {
  const raio = Math.sqrt((ha * 10000) / Math.PI) / 1000;
  const centro = point([-47.3, -23.5]);
  const anel = Array.from({ length: n }, (_, i) => {
    const t = (360 * i) / n;
    return destination(centro, raio * (1 + 0.04 * Math.sin((t * Math.PI) / 18)) * (i % 2 ? 1 : 1.003), t - 180).geometry.coordinates;
  });
  anel.push(anel[0]);
  return polygon([anel]);
}

it("IDW de 500 pontos e gerarGrade perto do limite de 3.000 células", () => {
  const rssInicial = process.resourceUsage().maxRSS;
  const fora = contorno(400, 800);
  const [o, s, l, n] = [-47.32, -23.52, -47.28, -23.48];
  let sem = 7;
  const amostras = Array.from({ length: 500 }, () => {
    sem = (sem * 16807) % 2147483647;
    const u = sem / 2147483647;
    sem = (sem * 16807) % 2147483647;
    const v = sem / 2147483647;
    return { lon: o + u * (l - o), lat: s + v * (n - s), valor: 4 + 3 * u * v };
  });
  console.log("rasterIdw, 500 amostras:");
  for (const resolucao of [60, 120, 240]) medir(`resolução ${resolucao}`, () => rasterIdw(amostras, fora.geometry as GeometriaZona, { resolucao }));

  console.log("gerarGrade:");
  // The larger outline's bounds hold just under the 3,000 cells a grid may have (the estimate is
  // taken over the bounds, which a wavy round field fills less than a square).
  for (const [vertices, ha] of [[500, 750], [2000, 2000]] as const) {
    const c = contorno(vertices, ha);
    const restantes = simplify(c, { tolerance: 0.00003, highQuality: true }).geometry.coordinates[0].length - 1;
    console.log(`  ${vertices} vértices (${restantes} depois da simplificação)`);
    medir(`${vertices} vértices: anguloGrade`, () => anguloGrade(c), 1);
    const { resultado } = medir(`${vertices} vértices, ${ha} ha em células de 1 ha: gerarGrade`, () => gerarGrade(c, 1), 1);
    console.log(`  ${resultado.length} células; área do contorno ${(area(c) / 10000).toFixed(0)} ha`);
  }
  picoRss("IDW e grade", rssInicial);
});
