/** A grid of values over a WGS84 rectangle; row 0 is the northern row. */
export interface Raster {
  largura: number;
  altura: number;
  bbox: [number, number, number, number];
  valores: (number | null)[];
}

export interface ResumoZona {
  numero: number;
  ndviMedio: number;
  areaHa: number;
}

export interface FeicaoZonaRaster {
  type: "Feature";
  properties: { id: string; nome: string; numero: number; ndviMedio: number; areaHa: number };
  geometry: { type: "MultiPolygon"; coordinates: number[][][][] };
}

export interface ResultadoZoneamento {
  featureCollection: { type: "FeatureCollection"; features: FeicaoZonaRaster[] };
  zonas: ResumoZona[];
}

/** Class per cell (0 = no class), row-major like the raster. */
export interface GradeClasses {
  largura: number;
  altura: number;
  classes: Uint8Array;
}

export interface AmostraPonto {
  lon: number;
  lat: number;
  valor: number;
}
