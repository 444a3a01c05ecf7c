// Tile layers of the zone screens; the hosts come from the build settings.
import L from "leaflet";
import { URL_TILES_IMAGENS, URL_TILES_LUGARES, URL_TILES_RUAS, URL_TILES_TRANSPORTES } from "../app/servicosExternos";

export const ZOOM_MAXIMO = 19;

export const ATRIBUICAO_ESRI_COMPLETA =
  "Tiles &copy; Esri — Source: Esri, Maxar, Earthstar Geographics, and the GIS User Community";
export const ATRIBUICAO_ESRI_CURTA = "Imagem: Esri World Imagery";

export const camadaSatelite = (atribuicao: string) =>
  L.tileLayer(URL_TILES_IMAGENS, { maxZoom: ZOOM_MAXIMO, attribution: atribuicao });

export const camadaRuas = () =>
  L.tileLayer(URL_TILES_RUAS, { maxZoom: ZOOM_MAXIMO, subdomains: "abc", attribution: "© OpenStreetMap" });

export const camadaLugares = () => L.tileLayer(URL_TILES_LUGARES, { maxZoom: ZOOM_MAXIMO });

export const camadaTransportes = () => L.tileLayer(URL_TILES_TRANSPORTES, { maxZoom: ZOOM_MAXIMO });
