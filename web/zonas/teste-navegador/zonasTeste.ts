import type { Zona } from "../../geo/tipos";

export const CAMPO = "Calcário (t/ha)";

/** n zones of about 1 ha in rows of 60 near Londrina, numbered and with a dose each. */
export function zonasDeTeste(n: number): Zona[] {
  const lado = 0.001;
  return Array.from({ length: n }, (_, i) => {
    const lon = -51.2 + (i % 60) * lado;
    const lat = -23.3 + Math.floor(i / 60) * lado;
    const m = lado * 0.15;
    const anel = [[lon, lat], [lon + lado, lat + m], [lon + lado - m, lat + lado], [lon + m, lat + lado - m], [lon, lat]];
    return { id: `zona-${i + 1}`, nome: `Zona ${i + 1}`, geometry: { type: "Polygon", coordinates: [anel] }, propriedades: { numero: i + 1, [CAMPO]: (i * 7) % 23 } };
  });
}

export const mediana = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const ms = (x: number) => `${x.toFixed(1)} ms`;
