import { baixarArquivo } from "../geo/baixar";
import type { ItemEvolucao } from "./evolucao";

/** Loads the report script on demand, writes the field-evolution PDF and hands it to the download. */
export async function exportarEvolucao({ nomeTalhao, itens }: { nomeTalhao: string; itens: ItemEvolucao[] }): Promise<void> {
  const { gerarHistoricoPdf } = await import("./evolucao");
  const { nomeArquivo, bytes } = gerarHistoricoPdf({ nomeTalhao, logo: null, itens });
  baixarArquivo(nomeArquivo, bytes);
}
