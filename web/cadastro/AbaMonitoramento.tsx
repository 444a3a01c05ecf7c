import { EmConstrucao } from "../app/paginas/EmConstrucao";

export function AbaMonitoramento(_props: { fieldId: string }) {
  return <EmConstrucao titulo="Monitoramento" />;
}
