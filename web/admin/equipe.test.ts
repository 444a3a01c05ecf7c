import { describe, expect, it } from "vitest";
import type { Membro } from "../api/tipos";
import { formMembro, podeGerir, podeSalvarMembro, rotuloPapel } from "./equipe";

const membro = (userId: string, role: Membro["role"]): Membro => ({ userId, nome: userId, email: userId + "@x.com", role, tecnicoUserId: null, carteiraProdutores: 0 });

describe("who may act on a member", () => {
  it.each([
    ["own row", membro("eu", "ADMIN"), "ADMIN", false],
    ["an administrator on the owner", membro("o", "OWNER"), "ADMIN", false],
    ["an owner on another owner", membro("o", "OWNER"), "OWNER", true],
    ["an administrator on another administrator", membro("a", "ADMIN"), "ADMIN", true],
    ["an administrator on a viewer", membro("v", "VISUALIZADOR"), "ADMIN", true],
  ] as const)("%s", (_caso, m, role, esperado) => {
    expect(podeGerir(m, { id: "eu", role })).toBe(esperado);
  });
});

describe("new-member form", () => {
  it.each([
    [{ nome: "Ana", email: "a@b.c", senha: "12345678" }, true],
    [{ nome: "  ", email: "a@b.c", senha: "12345678" }, false],
    [{ nome: "Ana", email: "a@bc", senha: "12345678" }, false],
    [{ nome: "Ana", email: "@b.c", senha: "12345678" }, false],
    [{ nome: "Ana", email: " a@b.c ", senha: "1234567" }, false],
  ])("%o → %s", (campos, esperado) => {
    expect(podeSalvarMembro({ ...formMembro(), ...campos })).toBe(esperado);
  });

  it("labels the roles, an unknown one as it stands", () => {
    expect(["OWNER", "OPERADOR", "GERENTE"].map(rotuloPapel)).toEqual(["Proprietário", "Operador (coleta)", "GERENTE"]);
  });
});
