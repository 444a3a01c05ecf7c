import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaProdutores() {
  return <EmConstrucao titulo="Produtores" />;
}
