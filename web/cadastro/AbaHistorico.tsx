import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function AbaHistorico(_props: { fieldId: string }) {
  return <EmConstrucao titulo="Histórico" />;
}
