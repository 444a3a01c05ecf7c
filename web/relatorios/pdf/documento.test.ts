import { describe, expect, test } from "vitest";
import { numeroPdf, textoPdf } from "./documento";

describe("report numbers", () => {
  test.each([
    [1234.5, 2, "1.234,5"],
    [2.456, 2, "2,46"],
    [150.4, 0, "150"],
    [1.25, 1, "1,3"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [-0.004, 2, "0"],
    [1234567.891, 2, "1.234.567,89"],
    [0, 2, "0"],
  ])("%d with %i decimals reads %s", (valor, casas, texto) => {
    expect(numeroPdf(valor, casas)).toBe(texto);
    // Again, as the writer asks thousands of times.
    expect(numeroPdf(valor, casas)).toBe(texto);
  });

  test("the same text for a value with other decimals asked in between, and after many other values", () => {
    expect(numeroPdf(3.14159, 1)).toBe("3,1");
    expect(numeroPdf(3.14159, 3)).toBe("3,142");
    for (let i = 0; i < 25000; i++) numeroPdf(i + 0.5, 1);
    expect(numeroPdf(3.14159, 1)).toBe("3,1");
    expect(numeroPdf(24999.5, 1)).toBe("24.999,5");
  });
});

describe("report texts", () => {
  test.each([
    ["printable ASCII, as it is", "Zona 12 - A/B (x)", "Zona 12 - A/B (x)"],
    ["line breaks and tabs, as one blank each run", "a\tb\r\n\nc", "a b c"],
    ["other control characters, removed", "x\u0007y\u007fz\u009b", "xyz"],
    ["a decomposed accent, composed", "Talha\u0303o", "Talhão"],
  ])("%s", (_caso, texto, impresso) => {
    expect(textoPdf(texto)).toBe(impresso);
  });
});
