import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaTalhao() {
  return <EmConstrucao titulo="Talhão" />;
}
