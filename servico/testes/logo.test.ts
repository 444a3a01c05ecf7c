// Logos by the size their header gives: the page's check before upload and the service's agree
// on every case; real files from an image library pass; pictures past the limits are refused.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BYTES_MAXIMOS_LOGO, MSG_LOGO_COMPRIMENTO, MSG_LOGO_FORMATO, recusaDoLogo } from "../../web/api/logo";
import { CASOS_LOGO, dataUrlDe, gif, jpeg, logoDeTamanho, png, webp } from "../../web/api/teste/imagens";
import { iniciarServico, pararEApagar, registrar, type Conta, type Servico } from "./apoio";

let s: Servico;
let c: Conta;
let pasta: string;
beforeAll(async () => {
  s = await iniciarServico();
  c = await registrar(s.url);
  pasta = mkdtempSync(path.join(tmpdir(), "lavrinox-logos-"));
});
afterAll(async () => {
  await pararEApagar(s);
  rmSync(pasta, { recursive: true, force: true });
});

const ACEITO = "aceito";

async function peloServico(logo: string): Promise<string> {
  try {
    await c.api.org.setBranding.mutate({ logoBase64: logo });
    return ACEITO;
  } catch (e: any) {
    return e.message;
  }
}

describe("the logo's size", () => {
  it.each(CASOS_LOGO)("$rotulo: the page and the service judge it alike", async ({ tipo, bytes, aceito }) => {
    const logo = dataUrlDe(tipo, bytes());
    expect(logo.length).toBeLessThanOrEqual(700000);
    const pagina = recusaDoLogo(logo) ?? ACEITO;
    const servico = await peloServico(logo);
    expect({ pagina, servico }).toEqual({ pagina: servico, servico });
    expect(servico === ACEITO).toBe(aceito);
  });

  it("the refusal names the size and the limits; the logo stored before stays", async () => {
    const antes = dataUrlDe("png", png(120, 60, { pixels: true }));
    await c.api.org.setBranding.mutate({ logoBase64: antes });
    expect(await peloServico(dataUrlDe("png", png(20000, 20000, { pixels: true })))).toBe(
      "A imagem do logo é grande demais (20000 × 20000 pixels): use no máximo 4096 pixels de lado e 16 megapixels.",
    );
    expect(await c.api.org.getBranding.query()).toEqual({ logoBase64: antes });
  });

  it("a 700000-character logo whose Base64 has no padding is read like the browsers read it", async () => {
    const logo = logoDeTamanho(700000);
    expect(logo.split(",")[1].length % 4).not.toBe(0);
    expect(await peloServico(logo)).toBe(ACEITO);
  });

  // Files as an image library writes them (GDAL), so the reader is not judged by our own builder only.
  it.each([
    ["PNG", "PNG", "png", [], 3],
    ["baseline JPEG", "JPEG", "jpeg", [], 3],
    ["progressive JPEG", "JPEG", "jpeg", ["-co", "PROGRESSIVE=ON"], 3],
    ["GIF", "GIF", "gif", [], 1],
    ["lossy WebP", "WEBP", "webp", [], 3],
    ["lossless WebP", "WEBP", "webp", ["-co", "LOSSLESS=TRUE"], 3],
    ["WebP with alpha", "WEBP", "webp", [], 4],
  ] as const)("a real %s: 320×180 passes, 4200×60 is refused", async (_rotulo, formato, tipo, opcoes, bandas) => {
    for (const [largura, altura, esperado] of [[320, 180, ACEITO], [4200, 60, /^A imagem do logo é grande demais \(4200 × 60 pixels\)/]] as const) {
      const origem = path.join(pasta, `${formato}-${bandas}-${largura}.tif`);
      const destino = path.join(pasta, `${formato}-${bandas}-${largura}-${opcoes.length}.${tipo}`);
      const criar = spawnSync("gdal_create", ["-of", "GTiff", "-outsize", String(largura), String(altura), "-bands", String(bandas), "-burn", "90", origem]);
      expect(criar.status, String(criar.stderr)).toBe(0);
      const traduzir = spawnSync("gdal_translate", ["-q", "-of", formato, ...opcoes, origem, destino]);
      expect(traduzir.status, String(traduzir.stderr)).toBe(0);
      const logo = dataUrlDe(tipo, readFileSync(destino));
      const servico = await peloServico(logo);
      expect(servico).toMatch(esperado);
      expect(recusaDoLogo(logo) ?? ACEITO).toBe(servico);
    }
  });

  it.each([
    ["an SVG", "data:image/svg+xml;base64,PHN2Zz4=", MSG_LOGO_FORMATO],
    ["SVG bytes behind a PNG label", "data:image/png;base64,PHN2Zz4=", MSG_LOGO_FORMATO],
  ])("%s: the page and the service refuse it with the same message", async (_rotulo, logo, mensagem) => {
    expect(recusaDoLogo(logo)).toBe(mensagem);
    expect(await peloServico(logo)).toBe(mensagem);
  });

  // The page refuses a file over this size before reading it.
  it.each([
    ["png", png(10, 10)],
    ["jpeg", jpeg(640, 480)],
    ["gif", gif(300, 200)],
    ["webp", webp("VP8", 300, 200)],
  ] as const)("the largest %s file the page takes is taken by the service; one byte more is not", async (tipo, cabeca) => {
    const deTamanho = (n: number) => dataUrlDe(tipo, Buffer.concat([cabeca, Buffer.alloc(n - cabeca.length)]));
    expect(await peloServico(deTamanho(BYTES_MAXIMOS_LOGO))).toBe(ACEITO);
    expect(await peloServico(deTamanho(BYTES_MAXIMOS_LOGO + 1))).toBe(MSG_LOGO_COMPRIMENTO);
  });
});
