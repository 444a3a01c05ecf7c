import { textos } from "../app/textos/textos";
import { baixarArquivo } from "../geo/baixar";
import { carregarScriptEvolucao, carregarScriptLogo } from "./carregar";
import type { ItemEvolucao } from "./tipos";
import { Falha } from "../app/comum/falha";

const carregar = <T>(script: () => Promise<T>) =>
  script().catch((erro: unknown) => {
    throw new Falha(textos.editorSemGerador, { cause: erro });
  });

/** Loads the report and logo scripts together, writes the field-evolution PDF and hands it to the download. */
export async function exportarEvolucao({ nomeTalhao, itens }: { nomeTalhao: string; itens: ItemEvolucao[] }): Promise<void> {
  const [relatorio, logo] = await Promise.all([carregar(carregarScriptEvolucao), carregar(carregarScriptLogo)]);
  const { nomeArquivo, bytes } = relatorio.gerarHistoricoPdf({ nomeTalhao, logo: await logo.carregarLogoRelatorio(), itens });
  baixarArquivo(nomeArquivo, bytes);
}
