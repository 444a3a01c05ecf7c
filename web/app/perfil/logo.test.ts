// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from "vitest";
import { BYTES_MAXIMOS_LOGO, LIMITE_LOGO_CARACTERES, msgLogoDimensoes } from "../../api/logo";
import { gif, jpeg, png, webp } from "../../api/teste/imagens";
import { ACEITA_LOGO, lerLogo, TEXTOS_LOGO } from "./logo";

const arquivo = (partes: BlobPart[], type: string) => new File(partes, "logo", { type });
/** A file of that many bytes: the image's header, then zeros. */
const deTamanho = (cabeca: Uint8Array, type: string, bytes: number) => arquivo([new Uint8Array(cabeca), new Uint8Array(bytes - cabeca.length)], type);

afterEach(() => vi.restoreAllMocks());

describe("a chosen logo file, judged by the logo rule", () => {
  const TIPO = "Selecione um arquivo de imagem (PNG, JPEG, GIF ou WebP).";
  test.each([
    ["a PNG", arquivo([new Uint8Array(png(120, 60, { pixels: true }))], "image/png"), null],
    ["a JPEG", arquivo([new Uint8Array(jpeg(640, 480))], "image/jpeg"), null],
    ["a GIF", arquivo([new Uint8Array(gif(300, 200))], "image/gif"), null],
    ["a WebP", arquivo([new Uint8Array(webp("VP8", 300, 200))], "image/webp"), null],
    ["an SVG", arquivo(["<svg xmlns='http://www.w3.org/2000/svg' width='90' height='90'/>"], "image/svg+xml"), TIPO],
    ["a PDF", arquivo(["%PDF-1.4"], "application/pdf"), TIPO],
    ["a file without type", arquivo([new Uint8Array(png(120, 60))], ""), TIPO],
    ["a PNG named as a JPEG", arquivo([new Uint8Array(png(120, 60))], "image/jpeg"), TIPO],
    ["a PNG of 20000 × 20000 pixels", arquivo([new Uint8Array(png(20000, 20000))], "image/png"), msgLogoDimensoes({ largura: 20000, altura: 20000 })],
    ["the largest JPEG the rule takes", deTamanho(jpeg(640, 480), "image/jpeg", BYTES_MAXIMOS_LOGO), null],
    ["the largest WebP the rule takes", deTamanho(webp("VP8", 300, 200), "image/webp", BYTES_MAXIMOS_LOGO), null],
  ])("%s", async (_caso, f, recusa) => {
    const lido = await lerLogo(f);
    if (recusa) expect(lido).toEqual({ recusa });
    else {
      expect(lido).toEqual({ dataUrl: expect.stringMatching(`^data:${f.type};base64,`) });
      expect((lido as { dataUrl: string }).dataUrl.length).toBeLessThanOrEqual(LIMITE_LOGO_CARACTERES);
    }
  });

  test("one byte over the largest is refused by its size without being read", async () => {
    const ler = vi.spyOn(FileReader.prototype, "readAsDataURL");
    const f = deTamanho(png(120, 60), "image/png", BYTES_MAXIMOS_LOGO + 1);
    expect(await lerLogo(f)).toEqual({ recusa: "Imagem muito grande (máximo 512 KB)." });
    expect(ler).not.toHaveBeenCalled();
  });

  test("a file that cannot be read gives nothing to show", async () => {
    vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementation(function (this: FileReader) {
      queueMicrotask(() => this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>));
    });
    expect(await lerLogo(arquivo([new Uint8Array(png(120, 60))], "image/png"))).toBeNull();
  });

  test("the picker offers, and the hint names, the formats and the size the rule takes", () => {
    expect(ACEITA_LOGO).toBe("image/png,image/jpeg,image/gif,image/webp");
    expect(TEXTOS_LOGO.dica).toBe("Aparece no topo dos PDFs de recomendação e evolução. PNG, JPEG, GIF ou WebP até 512 KB. Sem logo, usamos o do Lavrinox.");
  });
});
