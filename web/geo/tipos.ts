// GeoJSON shapes used across the page (RFC 7946, WGS84 lon/lat).
export type Posicao = number[];
export type Anel = Posicao[];

export interface Poligono {
  type: "Polygon";
  coordinates: Anel[];
}

export interface MultiPoligono {
  type: "MultiPolygon";
  coordinates: Anel[][];
}

export type GeometriaZona = Poligono | MultiPoligono;

export interface GeometriaGeoJson {
  type: string;
  coordinates?: unknown;
  geometries?: GeometriaGeoJson[];
}

export type Propriedades = Record<string, string | number | boolean | null>;

export interface FeatureGeoJson {
  type: "Feature";
  id?: string | number;
  geometry: GeometriaGeoJson | null;
  properties: Record<string, unknown> | null;
}

export interface FeatureCollection {
  type: "FeatureCollection";
  features: FeatureGeoJson[];
}

/** One management zone in memory. */
export interface Zona {
  id: string;
  nome?: string;
  geometry: GeometriaZona;
  propriedades: Propriedades;
}
