import { describe, expect, test } from "vitest";
import { mascaraDocumento, mascaraTelefone } from "./mascaras";

const DIGITOS = "12345678901234567";
// Typing one digit at a time: each keystroke feeds the mask its own previous output plus the new digit.
function digitar(mascara: (t: string) => string, texto: string): string {
  let campo = "";
  for (const c of texto) campo = mascara(campo + c);
  return campo;
}

describe("document mask", () => {
  test.each([
    [1, "1"],
    [2, "12"],
    [3, "123"],
    [4, "123.4"],
    [6, "123.456"],
    [7, "123.456.7"],
    [9, "123.456.789"],
    [10, "123.456.789-0"],
    [11, "123.456.789-01"],
    [12, "12.345.678/9012"],
    [13, "12.345.678/9012-3"],
    [14, "12.345.678/9012-34"],
    [17, "12.345.678/9012-34"],
  ])("%i digits typed give %s", (n, esperado) => {
    expect(digitar(mascaraDocumento, DIGITOS.slice(0, n))).toBe(esperado);
    expect(mascaraDocumento(DIGITOS.slice(0, n))).toBe(esperado);
  });

  test.each([
    ["letters and blanks around a CPF", " cpf: 529 982 247-25 ", "529.982.247-25"],
    ["a CNPJ pasted already masked", "11.222.333/0001-81", "11.222.333/0001-81"],
    ["a masked CPF with two digits too many", "529.982.247-2512", "52.998.224/7251-2"],
    ["a text longer than the mask keeps its first 14 digits in order", "11.222.333/0001-81 (matriz 2024)", "11.222.333/0001-81"],
    ["only letters", "não informado", ""],
  ])("pasting %s", (_caso, colado, esperado) => {
    expect(mascaraDocumento(colado)).toBe(esperado);
  });

  test("deleting back from 14 to 11 digits turns the CNPJ layout into the CPF one", () => {
    let campo = mascaraDocumento("12345678901234");
    expect(campo).toBe("12.345.678/9012-34");
    for (let i = 0; i < 3; i++) campo = mascaraDocumento(campo.slice(0, -1));
    expect(campo).toBe("123.456.789-01");
  });

  test("a masked text never exceeds the field's 18 characters", () => {
    expect(mascaraDocumento("9".repeat(40)).length).toBe(18);
  });
});

describe("telephone mask", () => {
  test.each([
    [1, "1"],
    [2, "12"],
    [3, "(12) 3"],
    [6, "(12) 3456"],
    [7, "(12) 3456-7"],
    [9, "(12) 3456-789"],
    [10, "(12) 3456-7890"],
    [11, "(12) 34567-8901"],
    [12, "(12) 34567-8901"],
  ])("%i digits typed give %s", (n, esperado) => {
    expect(digitar(mascaraTelefone, DIGITOS.slice(0, n))).toBe(esperado);
  });

  test.each([
    ["an international number", "+55 (65) 99876-5432", "(55) 65998-7654"],
    ["a landline with blanks", "65 3321 4455", "(65) 3321-4455"],
    ["a mobile masked as a landline", "(65) 9987-65432", "(65) 99876-5432"],
  ])("pasting %s", (_caso, colado, esperado) => {
    expect(mascaraTelefone(colado)).toBe(esperado);
  });

  test("deleting the 11th digit moves the hyphen back after four digits", () => {
    expect(mascaraTelefone(mascaraTelefone("65998765432").slice(0, -1))).toBe("(65) 9987-6543");
  });
});
