// The logo's place in the reports' header: the box it is drawn in and the pixels kept for it.

/** The largest box the logo is drawn in, in millimetres, at (14, 8): under the header's rule and clear of its texts. */
export const CAIXA_LOGO_MM = Object.freeze({ largura: 48, altura: 12 });

/** Print resolution of the logo, in dots per inch. */
const DPI_LOGO = 300;

const pixelsDe = (mm: number) => Math.round((mm / 25.4) * DPI_LOGO);

export interface Tamanho {
  largura: number;
  altura: number;
}

/** The size a logo of w × h pixels is drawn at: as large as the box lets it, with its proportions; null for no size. */
export function caixaDoLogo(w: number, h: number): Tamanho | null {
  if (!(w > 0 && h > 0 && Number.isFinite(w) && Number.isFinite(h))) return null;
  const escala = Math.min(CAIXA_LOGO_MM.largura / w, CAIXA_LOGO_MM.altura / h);
  return { largura: w * escala, altura: h * escala };
}

/** The pixels kept of a logo of w × h: the drawn box at print resolution, never more than the logo has. */
export function pixelsDoLogo(w: number, h: number): { w: number; h: number } {
  const escala = Math.min(1, pixelsDe(CAIXA_LOGO_MM.largura) / w, pixelsDe(CAIXA_LOGO_MM.altura) / h);
  return { w: Math.max(1, Math.round(w * escala)), h: Math.max(1, Math.round(h * escala)) };
}
