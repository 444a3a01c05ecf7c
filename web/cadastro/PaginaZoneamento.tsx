import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaZoneamento() {
  return <EmConstrucao titulo="Zoneamento" />;
}
