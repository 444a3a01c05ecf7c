// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useState } from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ContextoAnalise } from "./assistente";
import { PassoContexto } from "./PassoContexto";

const INICIAL: ContextoAnalise = { producerId: "", farmId: "", fieldId: "", nome: "Análise", safra: "2026/27", produtividade: null };

let ctx: ContextoAnalise;
function Palco() {
  const [atual, setAtual] = useState(INICIAL);
  ctx = atual;
  return <PassoContexto ctx={atual} setCtx={setAtual} />;
}

beforeEach(() => {
  // Every list the form reads comes back empty.
  vi.stubGlobal("fetch", async () => new Response(JSON.stringify({ result: { data: [] } }), { status: 200 }));
  render(<Palco />);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const campo = () => screen.getByLabelText("Produtividade (t/ha)") as HTMLInputElement;

describe("the wizard's yield field", () => {
  test("is the decimal text field, with a pt-BR example", () => {
    expect([campo().type, campo().inputMode, campo().placeholder]).toEqual(["text", "decimal", "opcional — ex.: 3,6"]);
  });

  test.each([
    ["2,5", 2.5],
    ["2.5", 2.5],
    ["12", 12],
    ["", null],
  ])("%j gives %s", (texto, esperado) => {
    fireEvent.change(campo(), { target: { value: "7" } });
    fireEvent.change(campo(), { target: { value: texto } });
    expect(ctx.produtividade).toBe(esperado);
    expect(ctx.nome).toBe("Análise");
  });

  test("a text that is no number is refused and keeps the last number", () => {
    fireEvent.change(campo(), { target: { value: "3,6" } });
    fireEvent.change(campo(), { target: { value: "3,6 t" } });
    expect(screen.getByRole("alert").textContent).toBe("Digite um número.");
    expect(ctx.produtividade).toBe(3.6);
    fireEvent.blur(campo());
    expect(campo().value).toBe("3,6");
  });
});
