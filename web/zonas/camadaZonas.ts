// The zones of a map on one canvas, projected and painted in one pass. As Leaflet paths, each of
// thousands of zones took dozens of calls to be added, projected, clipped and drawn, and the
// analysis editor opened in several times a bare layer's time; here a zone is a few rings of
// numbers. The layer finds the zone under the pointer itself (the last drawn on top, as Leaflet's
// canvas does) and fires mouseover, mousemove, mouseout and click for it, as a path would;
// `alvo` tells which zone.
import L from "leaflet";

type Anel = readonly (readonly number[])[];

/** A zone to draw: its id, its rings ([lon, lat] positions, holes after their outline) and its style. */
export interface ZonaNaCamada {
  id: string;
  aneis: readonly Anel[];
  estilo: L.PathOptions;
}

const PADRAO = { color: "#3388ff", weight: 3, opacity: 1, fillColor: undefined, fillOpacity: 0.2 } satisfies L.PathOptions;

/** Leaflet's canvas renderer internals this layer draws and listens with. */
interface Interno {
  _map: L.Map;
  _ctx: CanvasRenderingContext2D;
  _container: HTMLCanvasElement;
  _bounds: L.Bounds;
  _redrawRequest: number | null;
  _redrawBounds: L.Bounds | null;
  _postponeUpdatePaths?: boolean;
  _fireEvent(alvos: L.Layer[] | false, e: Event, tipo?: string): void;
}

export class CamadaZonas extends L.Canvas {
  /** The zone the last pointer event fired was about (index in the zones given), or -1. */
  alvo = -1;
  /** Each zone's style now, in the zones' order. */
  readonly estilos: L.PathOptions[];
  /** Drawing order: indices, the last on top. */
  private readonly ordem: number[];
  /** Each zone's rings in layer pixels, and its box [minX, minY, maxX, maxY], for the view they were projected at. */
  private pixels: Float64Array[][] = [];
  private caixas: Float64Array = new Float64Array(0);
  private projetadaEm = "";
  private sobre = -1;
  private aguardandoPonteiro = false;

  constructor(
    readonly zonas: readonly ZonaNaCamada[],
    opcoes?: L.RendererOptions,
  ) {
    super({ padding: 0.1, ...opcoes, bubblingMouseEvents: true } as L.RendererOptions);
    this.estilos = zonas.map((z) => ({ ...PADRAO, ...z.estilo }));
    this.ordem = zonas.map((_, i) => i);
  }

  private get interno(): Interno {
    return this as unknown as Interno;
  }

  /** Lays `estilo` over zone `i`'s style (Leaflet's `setStyle`). */
  estilizar(i: number, estilo: L.PathOptions): void {
    this.estilos[i] = { ...this.estilos[i], ...estilo };
    this.pedirDesenho();
  }

  /** Draws zone `i` above the others (Leaflet's `bringToFront`). */
  trazerParaFrente(i: number): void {
    const k = this.ordem.indexOf(i);
    if (k < 0 || k === this.ordem.length - 1) return;
    this.ordem.splice(k, 1);
    this.ordem.push(i);
    this.pedirDesenho();
  }

  private pedirDesenho(): void {
    const m = this.interno;
    if (!m._map) return;
    m._redrawRequest = m._redrawRequest || L.Util.requestAnimFrame(() => this.redesenhar());
  }

  private redesenhar(): void {
    const m = this.interno;
    m._redrawRequest = null;
    m._redrawBounds = null;
    (this as unknown as { _redraw(): void })._redraw();
  }

  /** The rings in layer pixels, rounded as Leaflet rounds its paths, when the zoom or the pixel origin changed. */
  private projetar(): void {
    const mapa = this.interno._map;
    const zoom = mapa.getZoom();
    const origem = mapa.getPixelOrigin();
    const chave = `${zoom}|${origem.x}|${origem.y}`;
    if (chave === this.projetadaEm) return;
    this.projetadaEm = chave;
    // EPSG:3857 as Leaflet projects it (SphericalMercator and its transformation), at this zoom.
    const escala = 256 * 2 ** zoom;
    const d = Math.PI / 180;
    const maxLat = (L.Projection.SphericalMercator as unknown as { MAX_LATITUDE: number }).MAX_LATITUDE;
    this.caixas = new Float64Array(this.zonas.length * 4);
    this.pixels = this.zonas.map((z, i) => {
      let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
      const aneis = z.aneis.map((anel) => {
        const px = new Float64Array(anel.length * 2);
        for (let j = 0; j < anel.length; j++) {
          const lat = Math.max(Math.min(maxLat, anel[j][1]), -maxLat);
          const sen = Math.sin(lat * d);
          const x = Math.round(escala * (0.5 + (anel[j][0] * d) / (2 * Math.PI))) - origem.x;
          const y = Math.round(escala * (0.5 - Math.log((1 + sen) / (1 - sen)) / (4 * Math.PI))) - origem.y;
          px[2 * j] = x;
          px[2 * j + 1] = y;
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
        return px;
      });
      this.caixas.set([x0, y0, x1, y1], i * 4);
      return aneis;
    });
  }

  // Leaflet's canvas calls these on a move's end, a reset of the view and a redraw.
  protected _updatePaths(): void {
    if (this.interno._postponeUpdatePaths) return;
    this.projetar();
    this.redesenhar();
  }

  protected _draw(): void {
    const { _ctx: ctx, _bounds: vista } = this.interno;
    if (!vista) return;
    this.projetar();
    ctx.save();
    for (const i of this.ordem) {
      const e = this.estilos[i];
      const c = i * 4;
      const folga = (e.weight ?? 0) + 1;
      if (this.caixas[c + 2] + folga < vista.min!.x || this.caixas[c] - folga > vista.max!.x) continue;
      if (this.caixas[c + 3] + folga < vista.min!.y || this.caixas[c + 1] - folga > vista.max!.y) continue;
      ctx.beginPath();
      for (const px of this.pixels[i]) {
        if (px.length < 2) continue;
        ctx.moveTo(px[0], px[1]);
        for (let j = 2; j < px.length; j += 2) ctx.lineTo(px[j], px[j + 1]);
        ctx.closePath();
      }
      if (e.fill !== false) {
        ctx.globalAlpha = e.fillOpacity ?? 0.2;
        ctx.fillStyle = e.fillColor || e.color || "";
        ctx.fill((e.fillRule || "evenodd") as CanvasFillRule);
      }
      if (e.stroke !== false && e.weight !== 0) {
        ctx.globalAlpha = e.opacity ?? 1;
        ctx.lineWidth = e.weight ?? 3;
        ctx.strokeStyle = e.color ?? "";
        ctx.lineCap = (e.lineCap ?? "round") as CanvasLineCap;
        ctx.lineJoin = (e.lineJoin ?? "round") as CanvasLineJoin;
        ctx.stroke();
      }
    }
    ctx.restore();
  }

  /** The topmost zone at a layer point (inside it or on its outline), or -1. */
  private zonaEm(p: L.Point): number {
    for (let k = this.ordem.length - 1; k >= 0; k--) {
      const i = this.ordem[k];
      const w = this.estilos[i].stroke === false ? 0 : (this.estilos[i].weight ?? 0) / 2;
      const c = i * 4;
      if (p.x < this.caixas[c] - w || p.x > this.caixas[c + 2] + w || p.y < this.caixas[c + 1] - w || p.y > this.caixas[c + 3] + w) continue;
      if (contem(this.pixels[i], p.x, p.y, w)) return i;
    }
    return -1;
  }

  protected _onClick(e: MouseEvent): void {
    const m = this.interno;
    const i = this.zonaEm(m._map.mouseEventToLayerPoint(e));
    const clicada = i >= 0 && !((e.type === "click" || e.type === "preclick") && arrastado(m._map));
    if (clicada) this.alvo = i;
    m._fireEvent(clicada ? [this] : false, e);
  }

  protected _onMouseMove(e: MouseEvent): void {
    const m = this.interno;
    if (!m._map || (m._map.dragging as unknown as { moving(): boolean }).moving() || (m._map as unknown as { _animatingZoom?: boolean })._animatingZoom) return;
    // At most one search each 32 ms, as Leaflet's canvas does.
    if (this.aguardandoPonteiro) return;
    const i = this.zonaEm(m._map.mouseEventToLayerPoint(e));
    if (i !== this.sobre) {
      this._handleMouseOut(e);
      if (i >= 0) {
        L.DomUtil.addClass(m._container, "leaflet-interactive");
        this.sobre = this.alvo = i;
        m._fireEvent([this], e, "mouseover");
      }
    }
    if (this.sobre >= 0) this.alvo = this.sobre;
    m._fireEvent(this.sobre >= 0 ? [this] : false, e);
    this.aguardandoPonteiro = true;
    setTimeout(() => (this.aguardandoPonteiro = false), 32);
  }

  protected _handleMouseOut(e: MouseEvent): void {
    if (this.sobre < 0) return;
    const m = this.interno;
    L.DomUtil.removeClass(m._container, "leaflet-interactive");
    this.alvo = this.sobre;
    this.sobre = -1;
    m._fireEvent([this], e, "mouseout");
    this.aguardandoPonteiro = false;
  }
}

/** Whether the map's drag just moved it (a click at the end of a drag is not a click). */
function arrastado(mapa: L.Map): boolean {
  return (mapa as unknown as { _draggableMoved(o: unknown): boolean })._draggableMoved(mapa);
}

/** Point in the rings (even-odd, as the fill) or within `w` pixels of their outline. */
function contem(aneis: Float64Array[], x: number, y: number, w: number): boolean {
  let dentro = false;
  for (const px of aneis) {
    const n = px.length / 2;
    for (let j = 0, k = n - 1; j < n; k = j++) {
      const [ax, ay, bx, by] = [px[2 * j], px[2 * j + 1], px[2 * k], px[2 * k + 1]];
      if (ay > y !== by > y && x < ((bx - ax) * (y - ay)) / (by - ay) + ax) dentro = !dentro;
    }
  }
  if (dentro) return true;
  if (w <= 0) return false;
  for (const px of aneis) {
    const n = px.length / 2;
    for (let j = 0, k = n - 1; j < n; k = j++) if (distanciaAoSegmento(x, y, px[2 * k], px[2 * k + 1], px[2 * j], px[2 * j + 1]) <= w) return true;
  }
  return false;
}

function distanciaAoSegmento(x: number, y: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const t = dx === 0 && dy === 0 ? 0 : Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - (ax + t * dx), y - (ay + t * dy));
}
