// The sampling tab's map: zones over the imagery and one draggable numbered marker per point.
import L from "leaflet";
import "leaflet/dist/leaflet.css";
import type { GeoJsonObject } from "geojson";
import type { Zona } from "../geo/tipos";
import type { PontoAmostragem } from "./amostragem";
import { ATRIBUICAO_ESRI_CURTA, camadaLugares, camadaSatelite } from "./camadas";

/** The point's round badge: green when collected, amber otherwise; the id as plain text. */
export function iconePonto(id: string, coletado: boolean): L.DivIcon {
  const bloco = document.createElement("div");
  bloco.textContent = id;
  bloco.style.cssText =
    "width:24px;height:24px;box-sizing:border-box;border-radius:50%;display:flex;align-items:center;justify-content:center;" +
    "font:700 11px sans-serif;border:2px solid #fff;box-shadow:0 1px 3px rgba(0,0,0,.5);" +
    (coletado ? "background:#16a34a;color:#fff" : "background:#f59e0b;color:#111");
  return L.divIcon({ html: bloco, className: "", iconSize: [24, 24], iconAnchor: [12, 12] });
}

export class MapaAmostragem {
  private readonly mapa: L.Map;
  private readonly camadaPontos = L.layerGroup();
  private marcadores: { id: string; marcador: L.Marker }[] = [];

  constructor(
    elemento: HTMLElement,
    zonas: readonly Zona[],
    private readonly aoArrastar: () => void,
  ) {
    this.mapa = L.map(elemento, { center: [-15, -50], zoom: 4, preferCanvas: true });
    camadaSatelite(ATRIBUICAO_ESRI_CURTA).addTo(this.mapa);
    camadaLugares().addTo(this.mapa);
    const camadaZonas = L.geoJSON(
      { type: "FeatureCollection", features: zonas.map((z) => ({ type: "Feature", properties: {}, geometry: z.geometry })) } as GeoJsonObject,
      { style: { color: "#22c55e", weight: 2, fillColor: "#22c55e", fillOpacity: 0.12 }, interactive: false },
    ).addTo(this.mapa);
    this.camadaPontos.addTo(this.mapa);
    const limites = camadaZonas.getBounds();
    if (limites.isValid()) this.mapa.fitBounds(limites, { padding: [24, 24] });
  }

  /** Replaces every marker by the given points. */
  definirPontos(pontos: readonly PontoAmostragem[], coletados: ReadonlySet<string>): void {
    this.camadaPontos.clearLayers();
    this.marcadores = pontos.map((p) => {
      const marcador = L.marker([p.lat, p.lon], { draggable: true, icon: iconePonto(p.id, coletados.has(p.id)) });
      marcador.on("dragend", this.aoArrastar);
      marcador.addTo(this.camadaPontos);
      return { id: p.id, marcador };
    });
  }

  /** The points at the markers' current positions, in marker order. */
  pontos(): PontoAmostragem[] {
    return this.marcadores.map(({ id, marcador }) => {
      const { lat, lng } = marcador.getLatLng();
      return { id, lat, lon: lng };
    });
  }

  remover(): void {
    this.mapa.remove();
  }
}
