import { TRPCClientError } from "@trpc/client";
import { DICIONARIO_UI } from "../app/textos/dicionario";

export const FALHA_INESPERADA = "Não foi possível concluir a operação. Tente de novo.";

/**
 * The pt-BR sentence a toast shows for a failure: the service's own message, our modules'
 * own messages, the no-connection text for a failed request, and a sentence of ours for
 * anything a library or the engine threw.
 */
export function mensagemErro(erro: unknown): string {
  if (erro instanceof TRPCClientError) {
    if (erro.shape) return erro.message;
    return erro.cause instanceof TypeError ? DICIONARIO_UI.auth.semConexao : FALHA_INESPERADA;
  }
  // Our modules throw plain errors with pt-BR messages; built-in subclasses come from bugs or libraries.
  if (erro instanceof Error && erro.constructor === Error && erro.message) return erro.message;
  return FALHA_INESPERADA;
}

/** The text form of a failed first load: the error's name, a colon and its message. */
export function textoErro(erro: unknown): string {
  const nome = erro instanceof Error ? erro.name : "Error";
  return `${nome}: ${mensagemErro(erro)}`;
}
