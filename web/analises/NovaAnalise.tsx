import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function NovaAnalise() {
  return <EmConstrucao titulo="Nova análise" />;
}
