import { Suspense, lazy } from "react";
import { Skeleton } from "../app/ui";
import type { Zona } from "../geo/tipos";

export interface MapaZonasProps {
  resultado?: { zonas: Zona[] };
  coloracao?: { campo: string };
  onZonaClick?: (zonaId: string) => void;
  zonaSelecionadaId?: string;
  cheio?: boolean;
}

// The map library is loaded with the first map shown: it needs a browser window to load at all.
const MapaZonasLeaflet = lazy(() => import("./MapaZonasLeaflet"));

/** Read-only map of a zone set, optionally coloured by a dose property. */
export function MapaZonas(props: MapaZonasProps) {
  return (
    <Suspense fallback={<Skeleton className="w-full" style={{ height: props.cheio ? "100%" : 560 }} />}>
      <MapaZonasLeaflet {...props} />
    </Suspense>
  );
}
