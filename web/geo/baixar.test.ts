// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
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
