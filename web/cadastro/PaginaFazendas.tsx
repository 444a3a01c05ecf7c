import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaFazendas() {
  return <EmConstrucao titulo="Fazendas" />;
}
