// Text labels at map points in one layer. Leaflet markers are placed with 3D transforms, which
// makes every label its own compositing layer; thousands of them slow every frame of the map.
// Here the labels are plain blocks placed with left/top, hidden while a zoom animates. The black
// halo is a stroke painted under the glyphs: text shadows made 3,000 labels take seconds to paint
// in the desktop window's engine. A label shows only at the scales where it fits inside its zone:
// at a field's fitted view thousands of numbers would cover the zones' colours. Its point is
// searched only once it could fit and its zone is near the view, and its block is made the first
// time it shows: a field of thousands of zones opens without searching any.
import L from "leaflet";

/** Where a label sits and from which scale it fits. */
export interface LugarRotulo {
  lat: number;
  lon: number;
  /** Smallest map scale (pixels per degree of longitude) at which the label fits in its zone. */
  escala: number;
}

export interface Rotulo {
  texto: string;
  /** [west, south, east, north] of the label's zone. */
  limites: readonly number[];
  /** A scale below which the label cannot fit, whatever its point (never above its `escala`). */
  escalaMinima: number;
  /** Its point and scale; asked once, the first time the label could show near the view. */
  lugar(): LugarRotulo;
}

/** A label whose point and scale are already known. */
export const rotuloNoLugar = (texto: string, lugar: LugarRotulo): Rotulo => ({
  texto,
  limites: [lugar.lon, lugar.lat, lugar.lon, lugar.lat],
  escalaMinima: lugar.escala,
  lugar: () => lugar,
});

// Points are searched for the zones within half a view of it on each side.
const MARGEM_VISTA = 0.5;

/** Style of the label blocks: bold white text with a black halo, centred across, raised by `elevacao` of its height. */
function estiloRotulo(elevacao: number): string {
  return (
    `position:absolute;transform:translate(-50%,${-100 * elevacao}%);white-space:nowrap;pointer-events:none;` +
    "font-weight:700;font-size:13px;line-height:1;color:#fff;-webkit-text-stroke:3px #000;paint-order:stroke fill"
  );
}

export class CamadaRotulos extends L.Layer {
  private caixa: HTMLDivElement | null = null;
  private blocos: (HTMLDivElement | undefined)[] = [];
  private readonly lugares: (LugarRotulo | undefined)[] = [];
  /** The area whose points the last update searched, while some fitting label lay outside it. */
  private buscada: L.LatLngBounds | null = null;
  private readonly estilo: string;

  /** `elevacao`: 0.5 centres each label on its point; the map's `caixaDoRotulo` takes the same. */
  constructor(
    readonly rotulos: readonly Rotulo[],
    elevacao: number,
  ) {
    super();
    this.estilo = estiloRotulo(elevacao);
    L.setOptions(this, { pane: "markerPane" });
  }

  onAdd(mapa: L.Map): this {
    const caixa = L.DomUtil.create("div", "leaflet-zoom-hide");
    caixa.dataset.rotulos = "";
    this.caixa = caixa;
    this.blocos = [];
    this.atualizar();
    this.getPane()!.appendChild(caixa);
    mapa.on("zoomend viewreset", this.atualizar, this);
    mapa.on("moveend", this.aoMover, this);
    return this;
  }

  onRemove(mapa: L.Map): this {
    mapa.off("zoomend viewreset", this.atualizar, this);
    mapa.off("moveend", this.aoMover, this);
    this.caixa?.remove();
    this.caixa = null;
    this.blocos = [];
    return this;
  }

  /** A move out of the searched area brings in the labels left there. */
  private aoMover(): void {
    if (this._map && this.buscada && !this.buscada.contains(this._map.getBounds())) this.atualizar();
  }

  /** Shows and places the labels that fit at the map's scale, hides the others. */
  private atualizar(): void {
    const caixa = this.caixa;
    const mapa = this._map;
    if (!mapa || !caixa) return;
    const escala = mapa.options.crs!.scale(mapa.getZoom()) / 360;
    const perto = mapa.getBounds().pad(MARGEM_VISTA);
    const [oeste, sul, leste, norte] = [perto.getWest(), perto.getSouth(), perto.getEast(), perto.getNorth()];
    this.buscada = null;
    // Blocks stay in the labels' order: a new one goes after the last block before it.
    let anterior: HTMLDivElement | null = null;
    this.rotulos.forEach((r, i) => {
      let bloco = this.blocos[i];
      let lugar = this.lugares[i];
      if (!lugar && escala >= r.escalaMinima) {
        const [o, s, l, n] = r.limites;
        if (o <= leste && l >= oeste && s <= norte && n >= sul) lugar = this.lugares[i] = r.lugar();
        else this.buscada = perto;
      }
      if (!lugar || escala < lugar.escala) {
        if (bloco) bloco.hidden = true;
      } else {
        if (!bloco) {
          bloco = document.createElement("div");
          bloco.style.cssText = this.estilo;
          bloco.textContent = r.texto;
          if (anterior) anterior.after(bloco);
          else caixa.prepend(bloco);
          this.blocos[i] = bloco;
        }
        bloco.hidden = false;
        const p = mapa.latLngToLayerPoint([lugar.lat, lugar.lon]);
        bloco.style.left = `${p.x}px`;
        bloco.style.top = `${p.y}px`;
      }
      if (bloco) anterior = bloco;
    });
  }
}
