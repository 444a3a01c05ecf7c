import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaInsumos() {
  return <EmConstrucao titulo="Insumos" />;
}
