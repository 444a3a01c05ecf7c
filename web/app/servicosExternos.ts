// Outside map services. The hosts are build settings (Vite variables); the paths are fixed.
import { enderecosBuild } from "./enderecosBuild";

const enderecos = enderecosBuild(import.meta.env as Record<string, string | undefined>);

/** Esri tile service: World Imagery and the reference overlays. */
export const SERVIDOR_IMAGENS = enderecos.imagens;
/** OpenStreetMap standard tiles; `{s}` is the lettered sub-domain. */
export const SERVIDOR_RUAS = enderecos.ruas;
/** Nominatim place search. */
export const SERVIDOR_BUSCA_LUGARES = enderecos.buscaLugares;

export const URL_TILES_IMAGENS = SERVIDOR_IMAGENS + "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";
export const URL_TILES_LUGARES = SERVIDOR_IMAGENS + "/ArcGIS/rest/services/Reference/World_Boundaries_and_Places/MapServer/tile/{z}/{y}/{x}";
export const URL_TILES_TRANSPORTES = SERVIDOR_IMAGENS + "/ArcGIS/rest/services/Reference/World_Transportation/MapServer/tile/{z}/{y}/{x}";
export const URL_TILES_RUAS = SERVIDOR_RUAS + "/{z}/{x}/{y}.png";
export const URL_BUSCA_LUGARES = SERVIDOR_BUSCA_LUGARES + "/search";
