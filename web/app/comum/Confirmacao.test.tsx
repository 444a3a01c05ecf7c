// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { ConfirmProvider, useConfirm, type PedidoConfirmacao } from "./Confirmacao";
import { statusAnalise } from "./statusAnalise";

afterEach(cleanup);

function montar() {
  let confirmar!: (p: PedidoConfirmacao) => Promise<boolean>;
  function Captura() {
    confirmar = useConfirm();
    return null;
  }
  render(
    <ConfirmProvider>
      <Captura />
    </ConfirmProvider>,
  );
  return (p: PedidoConfirmacao) => {
    let resposta!: Promise<boolean>;
    act(() => {
      resposta = confirmar(p);
    });
    return resposta;
  };
}

describe("confirmation dialog", () => {
  test("confirm answers true; a danger request gets the destructive button and default texts", async () => {
    const perguntar = montar();
    const resposta = perguntar({ titulo: "Excluir este produtor?", perigo: true });
    expect(screen.getByRole("dialog").textContent).toContain("Excluir este produtor?");
    const confirmar = screen.getByRole("button", { name: "Confirmar" });
    expect(confirmar.className).toContain("bg-destructive");
    expect(screen.getByRole("button", { name: "Cancelar" })).toBeTruthy();
    fireEvent.click(confirmar);
    await expect(resposta).resolves.toBe(true);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  test.each([
    ["the cancel button", () => fireEvent.click(screen.getByRole("button", { name: "Não" }))],
    ["the corner close button", () => fireEvent.click(screen.getByRole("button", { name: "Fechar" }))],
    ["Escape", () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" })],
  ])("%s answers false", async (_nome, fechar) => {
    const perguntar = montar();
    const resposta = perguntar({ titulo: "Sair?", descricao: "Dados não salvos.", confirmar: "Sim", cancelar: "Não" });
    expect(screen.getByRole("button", { name: "Sim" }).className).toContain("bg-primary");
    expect(screen.getByText("Dados não salvos.")).toBeTruthy();
    fechar();
    await expect(resposta).resolves.toBe(false);
  });

  test("a second request answers the pending one with false", async () => {
    const perguntar = montar();
    const primeira = perguntar({ titulo: "Primeira?" });
    const segunda = perguntar({ titulo: "Segunda?" });
    await expect(primeira).resolves.toBe(false);
    expect(screen.getByRole("dialog").textContent).toContain("Segunda?");
    fireEvent.click(screen.getByRole("button", { name: "Confirmar" }));
    await expect(segunda).resolves.toBe(true);
  });

  test("useConfirm outside the provider throws", () => {
    function Solto() {
      useConfirm();
      return null;
    }
    const erro = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Solto />)).toThrow("useConfirm deve ser usado dentro de <ConfirmProvider>");
    } finally {
      console.error = erro;
    }
  });
});

describe("statusAnalise", () => {
  test.each([
    [{ assinadoEm: "2025-05-01T10:00:00Z", status: "RASCUNHO" }, { label: "Assinada", variant: "success", assinada: true }],
    [{ assinadoEm: null, status: "CONCLUIDA" }, { label: "Concluída", variant: "secondary", assinada: false }],
    [{ assinadoEm: "", status: "RASCUNHO" }, { label: "Rascunho", variant: "muted", assinada: false }],
    [{ status: "CONCLUIDA", assinadoEm: "2025-01-01" }, { label: "Assinada", variant: "success", assinada: true }],
  ])("%j", (analise, esperado) => {
    expect(statusAnalise(analise)).toEqual(esperado);
  });
});
