import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaAnalises() {
  return <EmConstrucao titulo="Análises" />;
}
