// The zone editor's map: base layers, the drawing toolbar, the zones group and the labels group.
import L from "leaflet";
import "leaflet/dist/leaflet.css";
import "@geoman-io/leaflet-geoman-free";
import "@geoman-io/leaflet-geoman-free/dist/leaflet-geoman.css";
import type { Feature, GeoJsonObject, MultiPolygon, Polygon } from "geojson";
import { pontoRotuloZona } from "../geo/rotulo";
import { acompanharCaixa, caixaVazia } from "./caixaMapa";
import { ATRIBUICAO_ESRI_CURTA, camadaLugares, camadaRuas, camadaSatelite, camadaTransportes } from "./camadas";
import { focarSemRolar } from "./foco";
import { CamadaRotulos, rotuloNoLugar, type LugarRotulo, type Rotulo } from "./camadaRotulos";
import { caixaDoRotulo, escalaParaCaber } from "./espacoRotulo";
import type { FeicaoZona } from "./salvarZoneamento";

// Numbers sit above the zone's yellow point.
const ELEVACAO_NUMERO = 1.65;
const ROTULOS_POR_FATIA = 300;
const ehArea = (g: { type?: string } | null | undefined) => g?.type === "Polygon" || g?.type === "MultiPolygon";

export class MapaEditor {
  readonly mapa: L.Map;
  private readonly zonas = L.featureGroup();
  private readonly pontos = L.layerGroup();
  private numeros: CamadaRotulos | null = null;
  private readonly pararCaixa: () => void;

  constructor(elemento: HTMLElement) {
    // Thousands of grid cells stay smooth on a canvas.
    this.mapa = L.map(elemento, { center: [-15, -50], zoom: 4, preferCanvas: true });
    focarSemRolar(this.mapa);
    // A fit made while the box was empty fitted nothing: it is made again once the box has a size.
    this.pararCaixa = acompanharCaixa(this.mapa, (anterior) => {
      if (caixaVazia(anterior)) this.ajustar();
    });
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

  /** Calls `aoMudar` whenever the user draws, edits, drags, cuts or removes a zone on the map. */
  aoEditar(aoMudar: () => void): void {
    this.mapa.on("pm:create pm:remove pm:cut", aoMudar);
    this.zonas.on("pm:edit pm:dragend", aoMudar);
  }

  /** Puts the area features on the zones group, numbering those without `numero` by position; their labels follow. */
  desenharZonas(colecao: { features: Feature[] }): void {
    const numerados: { geometria: Feature["geometry"]; numero: unknown }[] = [];
    colecao.features
      .filter((f) => ehArea(f.geometry))
      .forEach((f, i) => {
        const feicao = { ...f, properties: { ...f.properties } };
        if (feicao.properties.numero === undefined || feicao.properties.numero === null) feicao.properties.numero = i + 1;
        L.geoJSON(feicao as GeoJsonObject).eachLayer((l) => this.zonas.addLayer(l));
        numerados.push({ geometria: feicao.geometry, numero: feicao.properties.numero });
      });
    this.agendarRotulos(numerados);
  }

  // Label points are searched in slices after the zones are drawn (and the view fitted), so a
  // grid of thousands of cells shows at once and its labels are placed once, at the final view.
  private trabalhoRotulos = 0;

  private agendarRotulos(numerados: { geometria: Feature["geometry"]; numero: unknown }[]): void {
    const trabalho = ++this.trabalhoRotulos;
    const rotulos: Rotulo[] = [];
    const lugares: LugarRotulo[] = [];
    let proximo = 0;
    const fatia = () => {
      if (trabalho !== this.trabalhoRotulos) return;
      for (const fim = Math.min(numerados.length, proximo + ROTULOS_POR_FATIA); proximo < fim; proximo++) {
        const { geometria, numero } = numerados[proximo];
        const [lon, lat] = pontoRotuloZona(geometria);
        const texto = String(numero);
        if (!Number.isFinite(lon) || !Number.isFinite(lat)) continue;
        const lugar = { lat, lon, escala: escalaParaCaber(geometria, [lon, lat], caixaDoRotulo(texto, ELEVACAO_NUMERO)) };
        lugares.push(lugar);
        rotulos.push(rotuloNoLugar(texto, lugar));
      }
      if (proximo < numerados.length) return void setTimeout(fatia, 0);
      for (const r of lugares)
        L.circleMarker([r.lat, r.lon], { radius: 4, color: "#111", weight: 1.5, fillColor: "#fde725", fillOpacity: 1, interactive: false, pmIgnore: true }).addTo(this.pontos);
      const anteriores = this.numeros?.rotulos ?? [];
      this.numeros?.remove();
      this.numeros = new CamadaRotulos([...anteriores, ...rotulos], ELEVACAO_NUMERO).addTo(this.mapa);
    };
    setTimeout(fatia, 0);
  }

  /** One outline polygon on the zones group, without a label. */
  adicionarContorno(geometria: Polygon | MultiPolygon): void {
    L.geoJSON({ type: "Feature", properties: {}, geometry: geometria } as GeoJsonObject).eachLayer((l) => this.zonas.addLayer(l));
  }

  /** Empties the zones and labels groups (labels still being placed are dropped). */
  limpar(): void {
    this.trabalhoRotulos++;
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

  /** Fits the view to the zones (20 px) with the size the map holds (kept up by its box's observer). */
  ajustar(): void {
    const limites = this.zonas.getBounds();
    // Not animated: a zoom animation still running when the page is left would draw on a removed map.
    if (limites.isValid()) this.mapa.fitBounds(limites, { padding: [20, 20], animate: false });
  }

  voarPara(lat: number, lon: number): void {
    this.mapa.flyTo([lat, lon], 14);
  }

  remover(): void {
    this.trabalhoRotulos++;
    this.pararCaixa();
    this.mapa.remove();
  }
}
