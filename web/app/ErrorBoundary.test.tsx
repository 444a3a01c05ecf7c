// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ErrorBoundary } from "./ErrorBoundary";
import { Falha } from "./comum/falha";

let falha: string | null;

function Tela() {
  if (falha !== null) throw new Falha(falha);
  return <p>Tela pronta</p>;
}

let registro: { mock: { calls: unknown[][] }; mockRestore(): void };
beforeEach(() => {
  registro = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  registro.mockRestore();
});

describe("error panel", () => {
  test("shows the message and logs the failure", () => {
    falha = "Talhão sem contorno";
    render(
      <ErrorBoundary>
        <Tela />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Algo deu errado nesta tela")).toBeTruthy();
    expect(screen.getByText("Talhão sem contorno")).toBeTruthy();
    expect(registro.mock.calls.some((c) => c[0] === "[ErrorBoundary] tela quebrou:")).toBe(true);
  });

  test("an empty message reads Erro inesperado.", () => {
    falha = "";
    render(
      <ErrorBoundary>
        <Tela />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Erro inesperado.")).toBeTruthy();
  });

  test("Tentar de novo shows the panel again while the screen keeps failing, then the screen", () => {
    falha = "primeira";
    render(
      <ErrorBoundary>
        <Tela />
      </ErrorBoundary>,
    );
    expect(screen.getByText("primeira")).toBeTruthy();
    falha = "segunda";
    fireEvent.click(screen.getByRole("button", { name: "Tentar de novo" }));
    expect(screen.getByText("segunda")).toBeTruthy();
    falha = null;
    fireEvent.click(screen.getByRole("button", { name: "Tentar de novo" }));
    expect(screen.getByText("Tela pronta")).toBeTruthy();
    expect(screen.queryByText("Algo deu errado nesta tela")).toBeNull();
  });
});
