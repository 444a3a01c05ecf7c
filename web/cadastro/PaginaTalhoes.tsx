import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PaginaTalhoes() {
  return <EmConstrucao titulo="Talhões" />;
}
