import { DICIONARIO_UI } from "../app/textos/dicionario";

/** The pt-BR text of a failure to show the user; library texts of known kinds are replaced. */
export function mensagemDoErro(erro: unknown): string {
  if (erro instanceof Error) {
    // A call that never reached the service: the fetch failure, in the engine's own words.
    if (erro.name === "TRPCClientError" && erro.cause instanceof TypeError) return DICIONARIO_UI.auth.semConexao;
    if (typeof DOMException === "function" && erro instanceof DOMException) return "Não foi possível ler o arquivo escolhido.";
    return erro.message || "Erro inesperado.";
  }
  return typeof erro === "string" && erro ? erro : "Erro inesperado.";
}
