// The PDF reader and its worker live in a script of their own: they are larger than the rest of
// the page together. It is fetched and set up at page start, and read from when a report is chosen.
import { lerLaudoPdf } from "../solo/leitoresLaudo";
import type { Laudo } from "../solo/tipos";
import { Falha } from "../app/comum/falha";

const MENSAGEM_SEM_LEITOR = "Não foi possível carregar o leitor de PDF. Recarregue a página.";

let modulo: Promise<typeof import("../solo/pdf")> | undefined;

function carregar(): Promise<typeof import("../solo/pdf")> {
  modulo ??= import("../solo/pdf").catch((erro: unknown) => {
    modulo = undefined;
    throw new Falha(MENSAGEM_SEM_LEITOR, { cause: erro });
  });
  return modulo;
}

/** Loads the PDF library and makes its worker, once, where the platform has workers. */
export function iniciarLeitorPdf(): void {
  if (typeof Worker !== "function") return;
  carregar()
    .then((m) => m.configurarLeitorPdf())
    .catch(() => {
      // Reading a report later reports the failure.
    });
}

/** The soil report held in a PDF file's bytes, with the reader's warnings. */
export async function lerLaudoDeBytes(bytes: ArrayBuffer): Promise<{ laudo: Laudo; avisos: string[] }> {
  const { extrairLinhasPdf } = await carregar();
  const avisos: string[] = [];
  const laudo = lerLaudoPdf(await extrairLinhasPdf(bytes), undefined, avisos);
  return { laudo, avisos };
}
