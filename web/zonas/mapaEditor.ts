// The zone editor's map: base layers, the drawing toolbar, the zones group and the labels group.
import L from "leaflet";
import "leaflet/dist/leaflet.css";
import "@geoman-io/leaflet-geoman-free";
import "@geoman-io/leaflet-geoman-free/dist/leaflet-geoman.css";
import type { Feature, GeoJsonObject, MultiPolygon, Polygon } from "geojson";
import { pontoRotuloZona } from "../geo/rotulo";
import { ATRIBUICAO_ESRI_CURTA, camadaLugares, camadaRuas, camadaSatelite, camadaTransportes } from "./camadas";
import { focarSemRolar } from "./foco";
import { CamadaRotulos, estiloRotulo, type Rotulo } from "./camadaRotulos";
import type { FeicaoZona } from "./salvarZoneamento";

const ESTILO_NUMERO = estiloRotulo("-165%");
const ehArea = (g: { type?: string } | null | undefined) => g?.type === "Polygon" || g?.type === "MultiPolygon";

export class MapaEditor {
  readonly mapa: L.Map;
  private readonly zonas = L.featureGroup();
  private readonly pontos = L.layerGroup();
  private numeros: CamadaRotulos | null = null;

  constructor(elemento: HTMLElement) {
    // Thousands of grid cells stay smooth on a canvas.
    this.mapa = L.map(elemento, { center: [-15, -50], zoom: 4, preferCanvas: true });
    focarSemRolar(this.mapa);
    const satelite = camadaSatelite(ATRIBUICAO_ESRI_CURTA).addTo(this.mapa);
    const nomes = L.layerGroup([camadaLugares(), camadaTransportes()]).addTo(this.mapa);
    L.control.layers({ Satélite: satelite, "Mapa (ruas)": camadaRuas() }, { "Nomes e estradas": nomes }).addTo(this.mapa);
    this.zonas.addTo(this.mapa);
    this.pontos.addTo(this.mapa);
    this.mapa.pm.setLang("pt_br");
    this.mapa.pm.setGlobalOptions({ layerGroup: this.zonas });
    this.mapa.pm.addControls({
      position: "topleft",
      drawMarker: false,
      drawCircleMarker: false,
      drawPolyline: false,
      drawRectangle: false,
      drawCircle: false,
      drawText: false,
      rotateMode: false,
      drawPolygon: true,
      editMode: true,
      dragMode: true,
      cutPolygon: true,
      removalMode: true,
    });
  }

  /** Puts the area features on the zones group, numbering those without `numero` by position, with their labels. */
  desenharZonas(colecao: { features: Feature[] }): void {
    const areas = colecao.features.filter((f) => ehArea(f.geometry));
    const rotulos: Rotulo[] = [];
    areas.forEach((f, i) => {
      const feicao = { ...f, properties: { ...f.properties } };
      if (feicao.properties.numero === undefined || feicao.properties.numero === null) feicao.properties.numero = i + 1;
      L.geoJSON(feicao as GeoJsonObject).eachLayer((l) => this.zonas.addLayer(l));
      const [lon, lat] = pontoRotuloZona(feicao.geometry);
      if (!Number.isFinite(lon) || !Number.isFinite(lat)) return;
      L.circleMarker([lat, lon], { radius: 4, color: "#111", weight: 1.5, fillColor: "#fde725", fillOpacity: 1, interactive: false, pmIgnore: true }).addTo(this.pontos);
      rotulos.push({ lat, lon, texto: String(feicao.properties.numero) });
    });
    if (rotulos.length > 0) {
      this.numeros?.remove();
      this.numeros = new CamadaRotulos([...(this.numeros?.rotulos ?? []), ...rotulos], ESTILO_NUMERO).addTo(this.mapa);
    }
  }

  /** One outline polygon on the zones group, without a label. */
  adicionarContorno(geometria: Polygon | MultiPolygon): void {
    L.geoJSON({ type: "Feature", properties: {}, geometry: geometria } as GeoJsonObject).eachLayer((l) => this.zonas.addLayer(l));
  }

  /** Empties the zones and labels groups. */
  limpar(): void {
    this.zonas.clearLayers();
    this.pontos.clearLayers();
    this.numeros?.remove();
    this.numeros = null;
  }

  /** The zones group's polygons as the map library writes them, in the group's order. */
  feicoes(): FeicaoZona[] {
    const saida: FeicaoZona[] = [];
    const visitar = (camada: L.Layer) => {
      if (camada instanceof L.LayerGroup) camada.eachLayer(visitar);
      else if (camada instanceof L.Polygon) {
        const f = camada.toGeoJSON(6) as Feature<Polygon | MultiPolygon, Record<string, unknown> | null>;
        if (ehArea(f.geometry)) saida.push({ type: "Feature", geometry: f.geometry, properties: { ...(f.properties ?? {}) } });
      }
    };
    this.zonas.eachLayer(visitar);
    return saida;
  }

  temZonas(): boolean {
    return this.feicoes().length > 0;
  }

  /** Fits the view to the zones (20 px) after re-measuring the map's box. */
  ajustar(): void {
    this.mapa.invalidateSize();
    const limites = this.zonas.getBounds();
    if (limites.isValid()) this.mapa.fitBounds(limites, { padding: [20, 20] });
  }

  voarPara(lat: number, lon: number): void {
    this.mapa.flyTo([lat, lon], 14);
  }

  remover(): void {
    this.mapa.remove();
  }
}
