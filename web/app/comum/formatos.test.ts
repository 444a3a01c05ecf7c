import { describe, expect, test } from "vitest";
import { formatarDataBr, formatarNumero } from "./formatos";

describe("formatarNumero", () => {
  test.each([
    [1234.5678, undefined, "1.234,57"],
    [1234.5678, 3, "1.234,568"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [12.5, 2, "12,5"],
    [-1.25, 1, "-1,3"],
    [-0, 2, "0"],
    [-0.001, 2, "0"],
    [-0.4, 0, "0"],
    [-0.005, 2, "-0,01"],
    [1e6, 0, "1.000.000"],
  ])("%d with %s decimals reads %s", (valor, casas, esperado) => {
    expect(formatarNumero(valor, casas)).toBe(esperado);
  });
});

describe("formatarDataBr", () => {
  test.each([
    ["2025-03-14T15:20:00.000Z", "14/03/2025"],
    // Two in the morning in UTC is still the previous evening in São Paulo.
    ["2025-03-01T02:00:00.000Z", "28/02/2025"],
    ["2025-03-01", "01/03/2025"],
    ["não é data", ""],
    ["", ""],
    [null, ""],
  ])("%s shows as %j in America/Sao_Paulo", (texto, esperado) => {
    process.env.TZ = "America/Sao_Paulo";
    expect(formatarDataBr(texto)).toBe(esperado);
  });
});
