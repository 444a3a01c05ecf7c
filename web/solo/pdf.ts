import { GlobalWorkerOptions, getDocument } from "pdfjs-dist";
import { formatarNumero } from "../app/comum/formatos";
import { ErroLeituraPdf } from "./erroLeituraPdf";
import { arredondar, agruparLinhas, type ItemTexto, type PaginaTexto, type TextoPdf } from "./textoPdf";
import {
  MENSAGEM_TRABALHADOR_PDF,
  criarTrabalhadorPdf,
  falhaDoTrabalhador,
  instalarIteradorStream,
} from "./trabalhadorPdf";

export { ErroLeituraPdf };

/** Pages a soil report may have; a longer PDF is refused before any page is read. */
export const LIMITE_PAGINAS_PDF = 200;

export const mensagemPaginasDemais = (n: number) =>
  `O PDF tem ${formatarNumero(n, 0)} páginas, mais que as ${LIMITE_PAGINAS_PDF} que um laudo pode ter; carregue só o laudo.`;

let trabalhador: Worker | undefined;
let falha: Promise<never> | undefined;

/** Sets up the PDF library once: its worker port and the stream iterator it relies on. */
export function configurarLeitorPdf(): Worker {
  if (!trabalhador) {
    instalarIteradorStream();
    trabalhador = criarTrabalhadorPdf();
    falha = falhaDoTrabalhador(trabalhador);
    GlobalWorkerOptions.workerPort = trabalhador;
  }
  return trabalhador;
}

function copiaDosBytes(conteudo: ArrayBuffer | ArrayBufferView): Uint8Array {
  if (conteudo instanceof ArrayBuffer) return new Uint8Array(conteudo.slice(0));
  return new Uint8Array(conteudo.buffer, conteudo.byteOffset, conteudo.byteLength).slice();
}

function mensagemDoErro(erro: unknown): string {
  const nome = erro instanceof Error ? erro.name : "";
  if (nome === "PasswordException") {
    return "O PDF está protegido por senha. Remova a proteção e carregue o arquivo novamente.";
  }
  if (nome === "InvalidPDFException") return "O arquivo não é um PDF válido ou está danificado.";
  return "Não foi possível ler o PDF. O arquivo pode estar danificado.";
}

// Documents are read one at a time: the library keeps one connection per worker port, and a
// document opened while the previous one is still being closed fails.
let fila: Promise<unknown> = Promise.resolve();

/** Extracts every page's text with positions, grouped into rows. */
export function extrairLinhasPdf(conteudo: ArrayBuffer | ArrayBufferView): Promise<TextoPdf> {
  let bytes: Uint8Array;
  try {
    bytes = copiaDosBytes(conteudo);
  } catch (erro) {
    return Promise.reject(new ErroLeituraPdf(mensagemDoErro(erro), { cause: erro }));
  }
  const vez = fila.then(() => extrair(bytes));
  fila = vez.catch(() => {});
  return vez;
}

/** The worker where the platform has workers; a worker that cannot be made is a reading error. */
function iniciarLeitor(): void {
  if (typeof Worker !== "function") return;
  try {
    configurarLeitorPdf();
  } catch (erro) {
    throw new ErroLeituraPdf(MENSAGEM_TRABALHADOR_PDF, { cause: erro });
  }
}

async function extrair(bytes: Uint8Array): Promise<TextoPdf> {
  iniciarLeitor();
  // A worker that failed to start would leave the library waiting forever.
  const semTravar = <T>(passo: Promise<T>): Promise<T> => (falha ? Promise.race([passo, falha]) : passo);
  let tarefa: ReturnType<typeof getDocument> | undefined;
  try {
    tarefa = getDocument({ data: bytes, isEvalSupported: false, verbosity: 0 });
    const documento = await semTravar(tarefa.promise);
    if (documento.numPages > LIMITE_PAGINAS_PDF) throw new ErroLeituraPdf(mensagemPaginasDemais(documento.numPages));
    const paginas: PaginaTexto[] = [];
    for (let numero = 1; numero <= documento.numPages; numero++) {
      const pagina = await semTravar(documento.getPage(numero));
      const conteudoTexto = await semTravar(pagina.getTextContent());
      const itens: ItemTexto[] = [];
      for (const item of conteudoTexto.items) {
        if (!("str" in item)) continue;
        itens.push({ x: arredondar(item.transform[4] ?? 0), y: arredondar(item.transform[5] ?? 0), str: item.str });
      }
      paginas.push({ pagina: numero, linhas: agruparLinhas(itens) });
      pagina.cleanup();
    }
    return { paginas };
  } catch (erro) {
    throw erro instanceof ErroLeituraPdf ? erro : new ErroLeituraPdf(mensagemDoErro(erro), { cause: erro });
  } finally {
    if (tarefa) await semTravar(tarefa.destroy()).catch(() => {});
  }
}
