import { describe, expect, test } from "vitest";
import { ROLES, ehAgronomoOuAcima, temPapelMinimo, type Role } from "./modelo";

describe("temPapelMinimo", () => {
  const casos: [Role | string | undefined | null, Role, boolean][] = [
    ["OWNER", "ADMIN", true],
    ["ADMIN", "OWNER", false],
    ["AGRONOMO", "AGRONOMO", true],
    ["OPERADOR", "AGRONOMO", false],
    ["VISUALIZADOR", "OPERADOR", false],
    ["ADMIN", "VISUALIZADOR", true],
    [undefined, "VISUALIZADOR", false],
    [null, "VISUALIZADOR", false],
    ["", "VISUALIZADOR", false],
    ["admin", "VISUALIZADOR", false],
    ["toString", "VISUALIZADOR", false],
    ["SUPERUSUARIO", "VISUALIZADOR", false],
  ];
  test.each(casos)("%s against %s is %s", (role, minimo, esperado) => {
    expect(temPapelMinimo(role, minimo)).toBe(esperado);
  });

  test("every role passes against itself and the order is total", () => {
    ROLES.forEach((role, i) => {
      ROLES.forEach((minimo, j) => expect(temPapelMinimo(role, minimo)).toBe(i <= j));
    });
  });

  test("ehAgronomoOuAcima", () => {
    expect(ROLES.filter(ehAgronomoOuAcima)).toEqual(["OWNER", "ADMIN", "AGRONOMO"]);
  });
});
