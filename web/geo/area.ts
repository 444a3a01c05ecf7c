import type { Anel, GeometriaZona, Zona } from "./tipos";

const RAIO_TERRA_M = 6378137;
const rad = (graus: number) => (graus * Math.PI) / 180;

/** Signed spherical area of one ring, in square metres. */
function areaAnel(anel: Anel): number {
  const n = anel.length;
  if (n <= 2) return 0;
  let soma = 0;
  for (let i = 0; i < n; i++) {
    const inferior = anel[i];
    const meio = anel[(i + 1) % n];
    const superior = anel[(i + 2) % n];
    soma += (rad(superior[0]) - rad(inferior[0])) * Math.sin(rad(meio[1]));
  }
  return (soma * RAIO_TERRA_M * RAIO_TERRA_M) / 2;
}

function areaPoligono(aneis: Anel[]): number {
  if (aneis.length === 0) return 0;
  let area = Math.abs(areaAnel(aneis[0]));
  for (let i = 1; i < aneis.length; i++) area -= Math.abs(areaAnel(aneis[i]));
  return Math.max(0, area);
}

/** Geodesic area of a Polygon or MultiPolygon, in hectares. */
export function areaGeometriaHa(geometria: GeometriaZona): number {
  const m2 =
    geometria.type === "Polygon"
      ? areaPoligono(geometria.coordinates)
      : geometria.coordinates.reduce((total, p) => total + areaPoligono(p), 0);
  return m2 / 10000;
}

export function areaZonaHa(zona: Zona): number {
  return areaGeometriaHa(zona.geometry);
}
