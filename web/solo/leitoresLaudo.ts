import { leitorCeresSafrar, type LeitorLaudo } from "./leitorCeres";
import type { TextoPdf } from "./textoPdf";
import type { Laudo } from "./tipos";
import { Falha } from "../app/comum/falha";

export type { LeitorLaudo };

/** The report layouts the program knows, in the order they are tried. */
export const LEITORES_LAUDO: readonly LeitorLaudo[] = Object.freeze([leitorCeresSafrar]);

export class LaudoNaoReconhecidoError extends Falha {
  constructor() {
    super("Layout de laudo não reconhecido. Nenhum leitor disponível conseguiu interpretar o PDF.");
    this.name = "LaudoNaoReconhecidoError";
  }
}

/** Reads the report with the first reader that accepts its text; its warnings go to `avisos` when given. */
export function lerLaudoPdf(texto: TextoPdf, leitores: readonly LeitorLaudo[] = LEITORES_LAUDO, avisos?: string[]): Laudo {
  const leitor = leitores.find((l) => l.aceita(texto));
  if (!leitor) throw new LaudoNaoReconhecidoError();
  return leitor.ler(texto, avisos);
}
