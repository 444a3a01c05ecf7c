import { afterEach, describe, expect, test, vi } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { DICIONARIO_UI } from "../textos/dicionario";
import { ErroFormula } from "../../solo/formula";
import { Falha } from "./falha";
import {
  ARQUIVO_ILEGIVEL,
  ERRO_INESPERADO,
  RESPOSTA_ILEGIVEL,
  SEM_ESPACO,
  SEM_MEMORIA,
  falhaPassageira,
  mensagemDeErro,
  respostaDoServico,
  textoDoErro,
} from "./erros";

const envelope = (message: unknown, code = -32600, data: unknown = { code: "BAD_REQUEST", httpStatus: 400 }) =>
  TRPCClientError.from({ error: { message, code, data } } as never);
const doServico = envelope("Você não tem permissão para esta ação.");
const semRede = TRPCClientError.from(new TypeError("Failed to fetch"));
const respostaEstranha = TRPCClientError.from(new Error("Unable to transform response from server"));
const leitura = new Falha("O arquivo .shp está truncado.", { cause: new RangeError("Offset is outside the bounds of the DataView") });

afterEach(() => vi.restoreAllMocks());

describe("the one text a user reads for a failure", () => {
  test.each<[string, unknown, string]>([
    ["the service's own message", doServico, "Você não tem permissão para esta ação."],
    ["an envelope whose message is not text", envelope(42), RESPOSTA_ILEGIVEL],
    ["a request that never reached the service", semRede, DICIONARIO_UI.auth.semConexao],
    ["an answer the client could not read", respostaEstranha, RESPOSTA_ILEGIVEL],
    ["a reader's pt-BR error (the library's in its cause)", leitura, "O arquivo .shp está truncado."],
    ["our own error class", new ErroFormula("Fórmula incompleta"), "Fórmula incompleta"],
    ["a program fault", new TypeError("Cannot read properties of undefined (reading 'zonas')"), ERRO_INESPERADO],
    ["another engine fault", new RangeError("Maximum call stack size exceeded"), ERRO_INESPERADO],
    ["a file that can no longer be read", new DOMException("The requested file could not be read", "NotReadableError"), ARQUIVO_ILEGIVEL],
    ["a file that is gone", new DOMException("A requested file or directory could not be found", "NotFoundError"), ARQUIVO_ILEGIVEL],
    ["full storage", new DOMException("The quota has been exceeded.", "QuotaExceededError"), SEM_ESPACO],
    ["an allocation the engine refused", new RangeError("Array buffer allocation failed"), SEM_MEMORIA],
    ["an unknown engine exception", new DOMException("The operation was aborted.", "AbortError"), ERRO_INESPERADO],
    ["a library's own error, in English", new Error("Invalid LatLng object: (NaN, NaN)"), ERRO_INESPERADO],
    ["our error without a message", new Falha(""), ERRO_INESPERADO],
    ["something thrown that is not an error", "falhou", ERRO_INESPERADO],
  ])("%s", (_caso, erro, esperado) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(mensagemDeErro(erro)).toBe(esperado);
  });

  test("what has no text for the user keeps its original for the console, and takes the caller's fallback", () => {
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    const falha = new TypeError("x is not a function");
    expect(mensagemDeErro(falha, "Não foi possível programar.")).toBe("Não foi possível programar.");
    expect(console_).toHaveBeenCalledWith(expect.any(String), falha);
    console_.mockClear();
    expect(mensagemDeErro(doServico, "Não foi possível programar.")).toBe("Você não tem permissão para esta ação.");
    expect(console_).not.toHaveBeenCalled();
  });

  test("the text form of a failed load names only the service's errors", () => {
    expect(textoDoErro(doServico)).toBe("TRPCClientError: Você não tem permissão para esta ação.");
    expect(textoDoErro(semRede)).toBe("TRPCClientError: " + DICIONARIO_UI.auth.semConexao);
    expect(textoDoErro(leitura)).toBe("O arquivo .shp está truncado.");
  });
});

describe("whether waiting may change a failure", () => {
  test.each<[string, unknown, boolean, boolean]>([
    ["no answer at all", semRede, true, false],
    ["the service's internal failure", envelope("Não foi possível consultar o catálogo.", -32603, { httpStatus: 500 }), true, true],
    ["the service overloaded", envelope("Muitas tentativas.", -32029, { httpStatus: 429 }), true, true],
    ["a refusal of the input", doServico, false, true],
    ["not found", envelope("Talhão não encontrado.", -32004, { httpStatus: 404 }), false, true],
    ["an internal failure told by its code alone", envelope("Falha interna.", -32603, {}), true, true],
    ["a refusal told by its code alone", envelope("Entrada inválida.", -32600, {}), false, true],
    ["not a call of the service", new Error("x"), false, false],
  ])("%s", (_caso, erro, passageira, doProprioServico) => {
    expect(falhaPassageira(erro)).toBe(passageira);
    expect(respostaDoServico(erro)).toBe(doProprioServico);
  });
});
