import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaInicio() {
  return <EmConstrucao titulo="Início" />;
}
