// Text labels at map points in one layer. Leaflet markers are placed with 3D transforms, which
// makes every label its own compositing layer; thousands of them slow every frame of the map.
// Here the labels are plain blocks placed with left/top, hidden while a zoom animates. The black
// halo is a stroke painted under the glyphs: text shadows made 3,000 labels take seconds to paint
// in the desktop window's engine.
import L from "leaflet";

export interface Rotulo {
  lat: number;
  lon: number;
  texto: string;
}

/** Style of the label blocks: bold white text with a black halo, centred (or raised) on its point. */
export function estiloRotulo(deslocamentoY: string): string {
  return (
    `position:absolute;transform:translate(-50%,${deslocamentoY});white-space:nowrap;pointer-events:none;` +
    "font-weight:700;font-size:13px;line-height:1;color:#fff;-webkit-text-stroke:3px #000;paint-order:stroke fill"
  );
}

export class CamadaRotulos extends L.Layer {
  private caixa: HTMLDivElement | null = null;
  private blocos: HTMLDivElement[] = [];

  constructor(
    readonly rotulos: readonly Rotulo[],
    private readonly estilo: string,
  ) {
    super();
    L.setOptions(this, { pane: "markerPane" });
  }

  onAdd(mapa: L.Map): this {
    const caixa = L.DomUtil.create("div", "leaflet-zoom-hide");
    caixa.dataset.rotulos = "";
    this.blocos = this.rotulos.map((r) => {
      const bloco = document.createElement("div");
      bloco.style.cssText = this.estilo;
      bloco.textContent = r.texto;
      caixa.appendChild(bloco);
      return bloco;
    });
    this.caixa = caixa;
    this.posicionar();
    this.getPane()!.appendChild(caixa);
    mapa.on("zoomend viewreset", this.posicionar, this);
    return this;
  }

  onRemove(mapa: L.Map): this {
    mapa.off("zoomend viewreset", this.posicionar, this);
    this.caixa?.remove();
    this.caixa = null;
    this.blocos = [];
    return this;
  }

  private posicionar(): void {
    if (!this._map) return;
    this.rotulos.forEach((r, i) => {
      const p = this._map.latLngToLayerPoint([r.lat, r.lon]);
      this.blocos[i].style.left = `${p.x}px`;
      this.blocos[i].style.top = `${p.y}px`;
    });
  }
}
