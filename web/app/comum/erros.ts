// The one place where a failure becomes the pt-BR text a user reads.
import { DICIONARIO_UI } from "../textos/dicionario";
import { Falha } from "./falha";

export const ERRO_INESPERADO = "Erro inesperado. Tente novamente.";
export const RESPOSTA_ILEGIVEL = "O serviço deu uma resposta que não foi possível entender. Tente novamente.";
export const ARQUIVO_ILEGIVEL = "Não foi possível ler o arquivo escolhido. Verifique se ele ainda existe e tente de novo.";
export const SEM_MEMORIA = "Não há memória suficiente para concluir a operação. Feche outras janelas e tente de novo.";
export const SEM_ESPACO = "Não há espaço suficiente para guardar os dados desta tela.";

const ehDomException = (e: unknown): e is DOMException => typeof DOMException === "function" && e instanceof DOMException;

// A failure of the service client, told by its name so that screens loaded later need not carry
// the client library to recognise it.
interface ErroDoCliente extends Error {
  shape?: unknown;
}
const doCliente = (e: unknown): e is ErroDoCliente => e instanceof Error && e.name === "TRPCClientError";

// The service's envelope as the client kept it; absent when the call never got a readable answer.
function envelope(erro: ErroDoCliente): { message?: unknown; code?: unknown; data?: { httpStatus?: unknown } } | null {
  const forma = erro.shape as { message?: unknown; code?: unknown; data?: { httpStatus?: unknown } } | undefined;
  return forma && typeof forma === "object" ? forma : null;
}

/** A sentence of ours for the engine's own failures (file reads, memory, storage); null for others. */
function mensagemDoMotor(erro: unknown): string | null {
  if (ehDomException(erro)) {
    if (erro.name === "QuotaExceededError") return SEM_ESPACO;
    if (["NotReadableError", "NotFoundError", "NotAllowedError", "SecurityError", "EncodingError"].includes(erro.name)) return ARQUIVO_ILEGIVEL;
    return null;
  }
  if (erro instanceof RangeError && /allocation failed|invalid array length|out of memory|invalid typed array length/i.test(erro.message))
    return SEM_MEMORIA;
  return null;
}

/**
 * The text of a failure that a user may read: the service's own message; the no-connection
 * sentence when the service could not be reached; a sentence of ours for the engine's known
 * failures; our modules' own messages (a `Falha`) as they are; anything else (a library's or the
 * engine's error) `reserva`, else "Erro inesperado. Tente novamente.", with the original written
 * to the console.
 */
export function mensagemDeErro(erro: unknown, reserva?: string): string {
  if (doCliente(erro)) {
    const forma = envelope(erro);
    if (forma) {
      if (typeof forma.message !== "string") return RESPOSTA_ILEGIVEL;
      if (forma.message.trim()) return forma.message;
    } else return erro.cause instanceof TypeError ? DICIONARIO_UI.auth.semConexao : RESPOSTA_ILEGIVEL;
  } else {
    const doMotor = mensagemDoMotor(erro);
    if (doMotor) return doMotor;
    if (erro instanceof Falha && erro.message.trim()) return erro.message;
  }
  console.error("[Lavrinox] falha sem mensagem para o usuário:", erro);
  return reserva ?? ERRO_INESPERADO;
}

/** A failed first load as some pages show it: a service error as its text form ("TRPCClientError: …"). */
export function textoDoErro(erro: unknown): string {
  const mensagem = mensagemDeErro(erro);
  return doCliente(erro) ? `${erro.name}: ${mensagem}` : mensagem;
}

/** Whether the failure is the service's own answer (its error envelope), not a call that got none. */
export const respostaDoServico = (erro: unknown): boolean => doCliente(erro) && envelope(erro) !== null;

/**
 * Whether asking again later may answer differently: a call that got no readable answer, or a
 * service error of the kinds that pass (overload, time-out, an internal failure). A refusal (bad
 * input, no permission, not found) stays the same however long one waits.
 */
export function falhaPassageira(erro: unknown): boolean {
  if (!(doCliente(erro))) return false;
  const forma = envelope(erro);
  if (!forma) return true;
  const status = forma.data?.httpStatus;
  if (typeof status === "number") return status >= 500 || status === 408 || status === 429;
  // JSON-RPC codes of the service's INTERNAL_SERVER_ERROR, TIMEOUT and TOO_MANY_REQUESTS.
  return forma.code === -32603 || forma.code === -32008 || forma.code === -32029;
}
