import type { Map as MapaLeaflet } from "leaflet";

/**
 * Leaflet focuses the map on the first press and then restores only the window's scroll; inside
 * the shell the page scrolls in its own box, which jumped under the pointer. The map takes the
 * focus here first, without scrolling, so Leaflet's own focusing is skipped.
 */
export function focarSemRolar(mapa: MapaLeaflet): void {
  const caixa = mapa.getContainer();
  const focar = () => {
    if (document.activeElement !== caixa) caixa.focus({ preventScroll: true });
  };
  caixa.addEventListener("pointerdown", focar, { capture: true });
  mapa.once("unload", () => caixa.removeEventListener("pointerdown", focar, { capture: true }));
}
