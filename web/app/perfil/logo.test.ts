import { describe, expect, test } from "vitest";
import { LIMITE_LOGO_BYTES, validarLogo } from "./logo";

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
