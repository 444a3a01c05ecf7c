import { useEffect, useRef } from "react";
import L from "leaflet";
import "leaflet/dist/leaflet.css";
import type { ImagemNdviServico } from "../api/tipos";
import { URL_TILES_IMAGENS } from "../app/servicosExternos";

export const ATRIBUICAO_IMAGENS = "Esri World Imagery";
export const ATRIBUICAO_NDVI = "NDVI: Copernicus Sentinel-2";

/** The NDVI image of one pass laid over satellite tiles; built again for every image. */
export function MapaNdvi({ imagem }: { imagem: ImagemNdviServico }) {
  const caixa = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const elemento = caixa.current;
    if (!elemento) return;
    let mapa: L.Map | null = null;
    try {
      mapa = L.map(elemento, { center: [-15, -50], zoom: 4, attributionControl: false });
      // The imagery sources are credited on the map itself.
      L.control.attribution({ prefix: false }).addTo(mapa);
      L.tileLayer(URL_TILES_IMAGENS, { maxZoom: 19, attribution: ATRIBUICAO_IMAGENS }).addTo(mapa);
      const [oeste, sul, leste, norte] = imagem.bbox;
      const limites = L.latLngBounds([sul, oeste], [norte, leste]);
      L.imageOverlay("data:image/png;base64," + imagem.pngBase64, limites, { opacity: 0.85, attribution: ATRIBUICAO_NDVI }).addTo(mapa);
      mapa.fitBounds(limites, { padding: [16, 16] });
    } catch (erro) {
      console.error("[MapaNdvi] falha ao montar o mapa:", erro);
      mapa?.remove();
      mapa = null;
    }
    return () => {
      mapa?.remove();
    };
  }, [imagem]);

  return <div ref={caixa} className="h-[360px] w-full overflow-hidden rounded-lg border" data-mapa-ndvi="" />;
}
