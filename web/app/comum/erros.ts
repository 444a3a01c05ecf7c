import { TRPCClientError } from "@trpc/client";
import { DICIONARIO_UI } from "../textos/dicionario";

/**
 * The text of a failure that a user may read: the service's own message when it answered
 * with one, the no-connection sentence when it could not be reached, else `reserva`.
 */
export function mensagemDeErro(erro: unknown, reserva = "Não foi possível concluir a operação."): string {
  if (erro instanceof TRPCClientError) {
    if (erro.shape !== undefined) return erro.message.trim() || reserva;
    return erro.cause instanceof TypeError ? DICIONARIO_UI.auth.semConexao : reserva;
  }
  if (erro instanceof Error && erro.message.trim() && !(erro instanceof TypeError)) return erro.message;
  return reserva;
}

/** The error's text form, its name, a colon, a blank and its user-facing message. */
export function textoDoErro(erro: unknown): string {
  const nome = erro instanceof Error ? erro.name : "Error";
  return `${nome}: ${mensagemDeErro(erro)}`;
}
