import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function PainelPlataforma() {
  return <EmConstrucao titulo="Dashboard" />;
}
