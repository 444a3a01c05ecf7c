// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { EVENTO_DOWNLOAD, abrirPastaDownloads } from "../api/host";
import { Falha } from "../app/comum/falha";
import { baixarArquivo } from "./baixar";

describe("baixarArquivo", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each(["relatorio.pdf", "talhao_shapefiles.zip", "zonas.kml", "Talh_o Sul.csv"])(
    "%s: Blob sempre do tipo KMZ, nome inalterado, link removido e URL revogada",
    async (nome) => {
      const bytes = new Uint8Array([1, 2, 3, 250]);
      let blob: Blob | undefined;
      const criar = vi.fn((b: Blob) => {
        blob = b;
        return "blob:lavrinox/1";
      });
      const revogar = vi.fn();
      Object.assign(URL, { createObjectURL: criar, revokeObjectURL: revogar });
      const cliques: { href: string; download: string; noDocumento: boolean }[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
        cliques.push({ href: this.href, download: this.download, noDocumento: document.body.contains(this) });
      });

      baixarArquivo(nome, bytes);

      expect(cliques).toEqual([{ href: "blob:lavrinox/1", download: nome, noDocumento: true }]);
      expect(document.querySelectorAll("a")).toHaveLength(0);
      expect(revogar).toHaveBeenCalledWith("blob:lavrinox/1");
      expect(blob?.type).toBe("application/vnd.google-earth.kmz");
      const lido = await new Promise<ArrayBuffer>((resolver) => {
        const leitor = new FileReader();
        leitor.onload = () => resolver(leitor.result as ArrayBuffer);
        leitor.readAsArrayBuffer(blob!);
      });
      expect(new Uint8Array(lido)).toEqual(bytes);
    },
  );
});

describe("nomes e aviso do download", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    delete (globalThis as { __LAVRINOX__?: unknown }).__LAVRINOX__;
  });

  function baixado(nome: string, aviso?: Parameters<typeof baixarArquivo>[2]) {
    Object.assign(URL, { createObjectURL: () => "blob:lavrinox/1", revokeObjectURL: () => {} });
    let salvoComo = "";
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      salvoComo = this.download;
    });
    baixarArquivo(nome, new Uint8Array([1]), aviso);
    return salvoComo;
  }

  it.each([
    ["um nome de 240 caracteres", "a".repeat(240) + "_shapefiles.zip", "a".repeat(200) + ".zip"],
    ["letras de dois bytes não são partidas", "ã".repeat(150) + ".pdf", "ã".repeat(100) + ".pdf"],
    ["um nome curto fica como está", "talhao_mapas.kmz", "talhao_mapas.kmz"],
    ["sem extensão", "b".repeat(300), "b".repeat(200)],
  ])("%s", (_caso, nome, esperado) => {
    vi.spyOn(toast, "success").mockImplementation(() => 0);
    const salvo = baixado(nome);
    expect(salvo).toBe(esperado);
    expect(new TextEncoder().encode(salvo.replace(/\.[^.]*$/, "")).length).toBeLessThanOrEqual(200);
  });

  it("no navegador, o aviso diz o nome do arquivo e onde ele fica", () => {
    const aviso = vi.spyOn(toast, "success").mockImplementation(() => 0);
    baixado("Talh_o-amostragem.csv");
    expect(aviso).toHaveBeenCalledWith("Arquivo salvo", expect.objectContaining({ description: "Talh_o-amostragem.csv na pasta de downloads" }));
  });

  it("na janela, o aviso espera o host dizer onde salvou e oferece abrir a pasta", async () => {
    const chamadas: string[] = [];
    (globalThis as { __LAVRINOX__?: unknown }).__LAVRINOX__ = { invoke: async (c: string) => void chamadas.push(c) };
    const aviso = vi.spyOn(toast, "success").mockImplementation(() => 0);
    baixado("recomendacao-Safra.pdf", { id: "gerando", titulo: "PDF gerado!" });
    expect(aviso).not.toHaveBeenCalled();
    const detalhe = { ok: true, sugerido: "recomendacao-Safra.pdf", nome: "recomendacao-Safra (1).pdf", pasta: "/home/ana/Downloads" };
    dispatchEvent(new CustomEvent(EVENTO_DOWNLOAD, { detail: detalhe }));
    await vi.waitFor(() => expect(aviso).toHaveBeenCalled());
    const [titulo, opcoes] = aviso.mock.calls[0] as [string, { id: string; description: string; action: { label: string; onClick(): void } }];
    expect([titulo, opcoes.id, opcoes.description]).toEqual(["PDF gerado!", "gerando", "recomendacao-Safra (1).pdf em /home/ana/Downloads"]);
    expect(opcoes.action.label).toBe("Abrir pasta");
    opcoes.action.onClick();
    await vi.waitFor(() => expect(chamadas).toEqual(["plugin:downloads|open_folder"]));
  });

  it("na janela, uma pasta que o host não consegue abrir: o aviso de erro diz o motivo do host, não um erro inesperado", async () => {
    const motivo = "Não foi possível abrir a pasta de downloads (/home/ana/Downloads) no gerenciador de arquivos.";
    // The bridge rejects as the window's does: a plain Error of the host's text.
    const recusa = new Error(motivo);
    (globalThis as { __LAVRINOX__?: unknown }).__LAVRINOX__ = { invoke: () => Promise.reject(recusa) };
    const falha = await abrirPastaDownloads().catch((e: unknown) => e);
    expect(falha).toBeInstanceOf(Falha);
    expect(falha).toMatchObject({ message: motivo, cause: recusa });

    const aviso = vi.spyOn(toast, "success").mockImplementation(() => 0);
    const erro = vi.spyOn(toast, "error").mockImplementation(() => 0);
    baixado("zonas.kml");
    dispatchEvent(new CustomEvent(EVENTO_DOWNLOAD, { detail: { ok: true, sugerido: "zonas.kml", nome: "zonas.kml", pasta: "/home/ana/Downloads" } }));
    await vi.waitFor(() => expect(aviso).toHaveBeenCalled());
    const [, opcoes] = aviso.mock.calls[0] as [string, { description: string; action: { label: string; onClick(): void } }];
    opcoes.action.onClick();
    await vi.waitFor(() => expect(erro).toHaveBeenCalledWith(motivo));
  });

  it("na janela, um arquivo que o host não salvou não ganha aviso de sucesso (o host já explica)", async () => {
    (globalThis as { __LAVRINOX__?: unknown }).__LAVRINOX__ = { invoke: async () => {} };
    const aviso = vi.spyOn(toast, "success").mockImplementation(() => 0);
    const fechado = vi.spyOn(toast, "dismiss").mockImplementation(() => 0);
    baixado("zonas.kml", { id: "t" });
    dispatchEvent(new CustomEvent(EVENTO_DOWNLOAD, { detail: { ok: false, sugerido: "zonas.kml", nome: "zonas.kml", pasta: "/x" } }));
    await vi.waitFor(() => expect(fechado).toHaveBeenCalledWith("t"));
    expect(aviso).not.toHaveBeenCalled();
  });

  it.each([
    ["sem título próprio", undefined, "Download iniciado"],
    ["com o título do relatório", { titulo: "PDF gerado!", id: "gerando" }, "PDF gerado!"],
  ])("na janela, um host que não diz onde salvou dentro do prazo: o aviso diz só o nome e que o arquivo foi entregue (%s)", async (_caso, opcoes, tituloEsperado) => {
    vi.useFakeTimers();
    (globalThis as { __LAVRINOX__?: unknown }).__LAVRINOX__ = { invoke: async () => {} };
    const aviso = vi.spyOn(toast, "success").mockImplementation(() => 0);
    baixado("zonas-Talhao.kml", opcoes);
    await vi.advanceTimersByTimeAsync(29999);
    expect(aviso).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    const [titulo, detalhes] = aviso.mock.calls[0] as [string, { id?: string; description: string }];
    expect([titulo, detalhes.id]).toEqual([tituloEsperado, opcoes?.id]);
    expect(detalhes.description).toBe("zonas-Talhao.kml foi enviado para download; a janela não confirmou onde ele foi salvo.");
  });
});
