// The PDF library's worker, made by the program from the script it carries inside itself.
import codigoWorker from "pdfjs-dist/build/pdf.worker.min.mjs?raw";
import { ErroLeituraPdf } from "./erroLeituraPdf";

const TIPO_SCRIPT = "text/javascript;charset=utf-8";

function base64(texto: string): string {
  const bytes = new TextEncoder().encode(texto);
  let binario = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binario += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binario);
}

/** A module worker running the library's worker script, from a Blob URL or else a data URL. */
export function criarTrabalhadorPdf(codigo: string = codigoWorker): Worker {
  try {
    const url = URL.createObjectURL(new Blob([codigo], { type: TIPO_SCRIPT }));
    try {
      const worker = new Worker(url, { type: "module" });
      worker.addEventListener("error", () => URL.revokeObjectURL(url));
      return worker;
    } finally {
      URL.revokeObjectURL(url);
    }
  } catch {
    return new Worker(`data:text/javascript;base64,${base64(codigo)}`, { type: "module" });
  }
}

type IteravelStream = { getReader(): ReadableStreamDefaultReader<unknown> };

/** Gives ReadableStream an async iterator where the web view lacks one. */
export function instalarIteradorStream(prototipo: object | undefined = globalThis.ReadableStream?.prototype): void {
  if (!prototipo || typeof (prototipo as Partial<IteravelStream>).getReader !== "function") return;
  if (Symbol.asyncIterator in prototipo) return;
  Object.defineProperty(prototipo, Symbol.asyncIterator, {
    configurable: true,
    writable: true,
    value: function (this: IteravelStream): AsyncIterableIterator<unknown> {
      const leitor = this.getReader();
      const iterador: AsyncIterableIterator<unknown> = {
        async next() {
          try {
            const { done, value } = await leitor.read();
            if (done) leitor.releaseLock();
            return done ? { done: true, value: undefined } : { done: false, value };
          } catch (erro) {
            leitor.releaseLock();
            throw erro;
          }
        },
        async return(valor?: unknown) {
          leitor.releaseLock();
          return { done: true, value: valor };
        },
        [Symbol.asyncIterator]() {
          return iterador;
        },
      };
      return iterador;
    },
  });
}

export const MENSAGEM_TRABALHADOR_PDF =
  "O leitor de PDF não pôde ser iniciado ou parou de funcionar. Recarregue a página.";

/** Rejects when the worker fails to load or run; never resolves otherwise. */
export function falhaDoTrabalhador(worker: Pick<Worker, "addEventListener">): Promise<never> {
  const falha = new Promise<never>((_ok, falhar) => {
    worker.addEventListener("error", (evento) =>
      falhar(
        new ErroLeituraPdf(MENSAGEM_TRABALHADOR_PDF, { cause: evento }),
      ),
    );
  });
  falha.catch(() => {});
  return falha;
}
