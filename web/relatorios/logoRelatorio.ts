// The logo in the reports' header: the organisation's own, else the product's. A script of its
// own, loaded when a report is made; nothing here throws.
import { api } from "../api/cliente";
import { urlLogo } from "../app/tema";
import type { ImagemRelatorio } from "./tipos";

/** An image URL drawn at its natural size and read back as PNG; null when it is no usable image. */
export async function logoDeDataUrl(url: string): Promise<ImagemRelatorio | null> {
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    const w = img.naturalWidth;
    const h = img.naturalHeight;
    if (!(w > 0 && h > 0)) return null;
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext("2d");
    if (!ctx) return null;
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
