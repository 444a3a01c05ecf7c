import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function EditorZonas() {
  return <EmConstrucao titulo="Editor de zonas" />;
}
