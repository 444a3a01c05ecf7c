import { DICIONARIO_UI } from "../app/textos/dicionario";

// A client error without data never reached the service (network down, reply not understood).
const semResposta = (e: Error) => e.name === "TRPCClientError" && !(e as { data?: unknown }).data;

/** The pt-BR message a toast shows for a failure; `padrao` for what is not an error object. */
export function mensagemDoErro(erro: unknown, padrao = "Não foi possível concluir a operação."): string {
  if (!(erro instanceof Error)) return padrao;
  if (semResposta(erro)) return DICIONARIO_UI.auth.semConexao;
  return erro.message || padrao;
}

/** The error's text form, its name, a colon and its message, as first-load failures show it. */
export function textoDoErro(erro: unknown): string {
  return erro instanceof Error ? `${erro.name}: ${mensagemDoErro(erro)}` : mensagemDoErro(erro);
}
