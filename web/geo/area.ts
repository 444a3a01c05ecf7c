import type { Anel, GeometriaZona, Zona } from "./tipos";

// Turf's earth radius: every area the program stores or shows is the one Turf's `area` gives.
const RAIO_TERRA_M = 6371008.8;
/** Metres in one degree along a meridian or the equator, as the generated grids step. */
export const METROS_POR_GRAU = 111320;
/** Metres in one degree of latitude, as the raster classes measure their cells. */
export const METROS_POR_GRAU_LATITUDE = 110540;
const rad = (graus: number) => (graus * Math.PI) / 180;

/** Signed spherical area of one ring, in square metres; 0 for a malformed ring. */
function areaAnel(anel: Anel): number {
  if (!Array.isArray(anel)) return 0;
  const n = anel.length;
  if (n <= 2) return 0;
  let soma = 0;
  for (let i = 0; i < n; i++) {
    const inferior = anel[i];
    const meio = anel[(i + 1) % n];
    const superior = anel[(i + 2) % n];
    if (!Array.isArray(inferior) || !Array.isArray(meio) || !Array.isArray(superior)) return 0;
    soma += (rad(superior[0]) - rad(inferior[0])) * Math.sin(rad(meio[1]));
  }
  const area = (soma * RAIO_TERRA_M * RAIO_TERRA_M) / 2;
  return Number.isFinite(area) ? area : 0;
}

function areaPoligono(aneis: Anel[]): number {
  if (!Array.isArray(aneis) || aneis.length === 0) return 0;
  let area = Math.abs(areaAnel(aneis[0]));
  for (let i = 1; i < aneis.length; i++) area -= Math.abs(areaAnel(aneis[i]));
  return Math.max(0, area);
}

/** Geodesic area of a Polygon or MultiPolygon, in hectares. */
export function areaGeometriaHa(geometria: GeometriaZona): number {
  if (!geometria || !Array.isArray(geometria.coordinates)) return 0;
  const m2 =
    geometria.type === "Polygon"
      ? areaPoligono(geometria.coordinates)
      : geometria.type === "MultiPolygon"
        ? geometria.coordinates.reduce((total, p) => total + areaPoligono(p), 0)
        : 0;
  return m2 / 10000;
}

export function areaZonaHa(zona: Zona): number {
  return areaGeometriaHa(zona.geometry);
}
