import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaFormulas() {
  return <EmConstrucao titulo="Fórmulas" />;
}
