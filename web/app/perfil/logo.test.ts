import { describe, expect, test } from "vitest";
import { LIMITE_LOGO_BYTES, validarLogo } from "./logo";
import { mensagemFalhaLogin } from "../login/textosLogin";

describe("logo file check", () => {
  test.each([
    ["image/png", LIMITE_LOGO_BYTES, null],
    ["image/png", LIMITE_LOGO_BYTES + 1, "Imagem muito grande (máximo 400 KB)."],
    ["image/svg+xml", 10, null],
    ["image/jpeg", 0, null],
    ["application/pdf", 10, "Selecione um arquivo de imagem (PNG ou JPG)."],
    ["", 10, "Selecione um arquivo de imagem (PNG ou JPG)."],
    ["application/pdf", LIMITE_LOGO_BYTES + 1, "Selecione um arquivo de imagem (PNG ou JPG)."],
  ])("%s of %i bytes", (type, size, esperado) => {
    expect(validarLogo({ type, size })).toBe(esperado);
  });
});

describe("sign-in failure text", () => {
  const semConexao = /^Sem conexão com o servidor\. /;
  test.each([
    [new TypeError("Failed to fetch"), semConexao],
    [new TypeError("NetworkError when attempting to fetch resource."), semConexao],
    [new Error("Load failed"), semConexao],
    ["network down", semConexao],
    [new Error("E-mail ou senha incorretos."), /^E-mail ou senha incorretos\.$/],
    [new Error("A senha deve ter ao menos 8 caracteres."), /^A senha deve ter ao menos 8 caracteres\.$/],
  ])("%s", (erro, esperado) => {
    expect(mensagemFalhaLogin(erro)).toMatch(esperado);
  });
});
