import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaEquipe() {
  return <EmConstrucao titulo="Equipe" />;
}
