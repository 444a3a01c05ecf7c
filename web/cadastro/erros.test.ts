import { expect, test } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import { ErroFormula } from "../solo/formula";
import { FALHA_INESPERADA, mensagemErro, textoErro } from "./erros";

const doServico = TRPCClientError.from({ error: { message: "Você não tem permissão para esta ação.", code: -32603, data: {} } });
const semRede = TRPCClientError.from(new TypeError("Failed to fetch"));
const respostaEstranha = TRPCClientError.from(new Error("Unable to transform response from server"));

test.each([
  ["the service's own message", doServico, "Você não tem permissão para esta ação."],
  ["a request that never reached the service", semRede, DICIONARIO_UI.auth.semConexao],
  ["an answer the client could not read", respostaEstranha, FALHA_INESPERADA],
  ["our own pt-BR error", new Error("Este talhão não tem zonas para exportar."), "Este talhão não tem zonas para exportar."],
  ["a bug's TypeError", new TypeError("Cannot read properties of undefined (reading 'nome')"), FALHA_INESPERADA],
  ["an error subclass from a module", new ErroFormula("Fórmula incompleta"), FALHA_INESPERADA],
  ["something thrown that is not an error", "falhou", FALHA_INESPERADA],
])("a toast for %s", (_caso, erro, esperado) => {
  expect(mensagemErro(erro)).toBe(esperado);
});

test("the text form of a failed load carries the error's name", () => {
  expect(textoErro(doServico)).toBe("TRPCClientError: Você não tem permissão para esta ação.");
  expect(textoErro(semRede)).toBe("TRPCClientError: " + DICIONARIO_UI.auth.semConexao);
});
