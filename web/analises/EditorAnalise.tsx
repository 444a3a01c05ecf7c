import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function EditorAnalise() {
  return <EmConstrucao titulo="Análise" />;
}
