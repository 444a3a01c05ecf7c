import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function AbaAmostragem(_props: { fieldId: string; talhaoNome: string }) {
  return <EmConstrucao titulo="Amostragem" />;
}
