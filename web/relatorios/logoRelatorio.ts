// The logo in the reports' header: the organisation's own, else the product's. A script of its
// own, loaded when a report is made; nothing here throws.
import { api } from "../api/cliente";
import { dimensoesDaImagem, formatoDaImagem } from "../api/dimensoesImagem";
import { bytesDeDataUrl, excedeLimitesLogo } from "../api/logo";
import { urlLogo } from "../app/tema";
import { pixelsDoLogo } from "./logoCabecalho";
import type { ImagemRelatorio } from "./tipos";

/**
 * A data URL whose header gives a picture too large to decode safely, or no size at all; only
 * formats with such a header are judged (an SVG is drawn at the small size anyway).
 */
function recusadoPeloCabecalho(url: string): boolean {
  const bytes = bytesDeDataUrl(url);
  if (!bytes || !formatoDaImagem(bytes)) return false;
  const d = dimensoesDaImagem(bytes);
  return !d || excedeLimitesLogo(d);
}

/**
 * An image URL drawn at the size the report prints it (never larger than it is) and read back
 * as PNG; null when it is no usable image.
 */
export async function logoDeDataUrl(url: string): Promise<ImagemRelatorio | null> {
  try {
    if (recusadoPeloCabecalho(url)) return null;
    const img = new Image();
    img.src = url;
    await img.decode();
    const natural = { w: img.naturalWidth, h: img.naturalHeight };
    if (!(natural.w > 0 && natural.h > 0)) return null;
    const { w, h } = pixelsDoLogo(natural.w, natural.h);
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext("2d");
    if (!ctx) return null;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(img, 0, 0, w, h);
    const dataUrl = canvas.toDataURL("image/png");
    // A canvas that cannot be read back answers "data:," instead of an image.
    return dataUrl.startsWith("data:image/png") ? { dataUrl, w, h } : null;
  } catch {
    return null;
  }
}

let logoDoProduto: ImagemRelatorio | null = null;

/** The product logo, rasterised once per page session. */
export async function carregarLogoPdf(): Promise<ImagemRelatorio | null> {
  if (logoDoProduto) return logoDoProduto;
  const imagem = await logoDeDataUrl(urlLogo);
  if (imagem) logoDoProduto = imagem;
  return imagem;
}

/** The organisation's logo when it has a usable one, else the product logo. */
export async function carregarLogoRelatorio(): Promise<ImagemRelatorio | null> {
  try {
    const { logoBase64 } = await api.org.getBranding.query();
    if (logoBase64) {
      const imagem = await logoDeDataUrl(logoBase64);
      if (imagem) return imagem;
    }
  } catch {
    // Without the organisation's logo the product's is used.
  }
  return carregarLogoPdf();
}
