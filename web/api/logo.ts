// The organisation's logo as the service takes it: a Base64 data URL of a PNG, JPEG, GIF or
// WebP (told by its first bytes, whatever the declared type says), of at most 700000
// characters, whose header gives at most 4096 pixels a side and 16 megapixels.
import { dimensoesDaImagem, formatoDaImagem, type Dimensoes, type FormatoImagem } from "./dimensoesImagem";

export const LIMITE_LOGO_CARACTERES = 700000;
export const LADO_MAXIMO_LOGO = 4096;
export const MEGAPIXELS_MAXIMOS_LOGO = 16;
export const PIXELS_MAXIMOS_LOGO = MEGAPIXELS_MAXIMOS_LOGO * 1_000_000;

/** The formats taken, with the type a file of each declares. */
export const FORMATOS_LOGO = Object.freeze([
  { nome: "PNG", tipo: "image/png" },
  { nome: "JPEG", tipo: "image/jpeg" },
  { nome: "GIF", tipo: "image/gif" },
  { nome: "WebP", tipo: "image/webp" },
]);

/** "PNG, JPEG, GIF ou WebP". */
export const NOMES_FORMATOS_LOGO = FORMATOS_LOGO.map((f) => f.nome).join(", ").replace(/, ([^,]*)$/, " ou $1");

/** The largest file whose data URL, of any format taken, stays within the character limit. */
export const BYTES_MAXIMOS_LOGO = (() => {
  const prefixo = Math.max(...FORMATOS_LOGO.map((f) => `data:${f.tipo};base64,`.length));
  return Math.floor((LIMITE_LOGO_CARACTERES - prefixo) / 4) * 3;
})();
export const KB_MAXIMOS_LOGO = Math.floor(BYTES_MAXIMOS_LOGO / 1024);

export const MSG_LOGO_AUSENTE = "Informe o logo, ou null para removê-lo.";
export const MSG_LOGO_COMPRIMENTO = `O logo deve ter no máximo ${LIMITE_LOGO_CARACTERES} caracteres.`;
export const MSG_LOGO_FORMATO = `O logo deve ser uma imagem ${NOMES_FORMATOS_LOGO} em data URL (data:image/...;base64,...).`;
export const MSG_LOGO_ILEGIVEL = "Não foi possível ler o tamanho da imagem do logo: o arquivo está incompleto ou corrompido.";
export const msgLogoDimensoes = (d: Dimensoes) =>
  `A imagem do logo é grande demais (${d.largura} × ${d.altura} pixels): use no máximo ${LADO_MAXIMO_LOGO} pixels de lado e ${MEGAPIXELS_MAXIMOS_LOGO} megapixels.`;

export const excedeLimitesLogo = (d: Dimensoes) =>
  d.largura > LADO_MAXIMO_LOGO || d.altura > LADO_MAXIMO_LOGO || d.largura * d.altura > PIXELS_MAXIMOS_LOGO;

const codigo = (c: string) => c.charCodeAt(0);

/** The format each declared type must have. */
const FORMATO_DECLARADO = new Map<string, FormatoImagem>([
  ["png", "png"],
  ["jpeg", "jpeg"],
  ["jpg", "jpeg"],
  ["gif", "gif"],
  ["webp", "webp"],
]);

/** Base64 letters, with at most two '=' at the very end. */
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

function decodificar(base64: string): Uint8Array | null {
  try {
    return Uint8Array.from(atob(base64), codigo);
  } catch {
    return null;
  }
}

/** The bytes of a Base64 data URL, padded or not (as browsers read it); null when it is none. */
export function bytesDeDataUrl(url: string): Uint8Array | null {
  const m = /^data:[^,]*;base64,(.*)$/s.exec(url);
  return m ? decodificar(m[1].replace(/=+$/, "")) : null;
}

/** The refusal of a logo data URL, with the service's message; null when it is taken. */
export function recusaDoLogo(url: string): string | null {
  if (url.length > LIMITE_LOGO_CARACTERES) return MSG_LOGO_COMPRIMENTO;
  const m = /^data:image\/([^,]+);base64,([^]*)$/.exec(url);
  if (!m || !m[2] || !BASE64.test(m[2])) return MSG_LOGO_FORMATO;
  // The first bytes decide; they are read from whole groups of four letters.
  const inicio = m[2].slice(0, 24);
  const cabeca = inicio.length % 4 === 0 ? decodificar(inicio) : null;
  if (!cabeca || formatoDaImagem(cabeca) !== FORMATO_DECLARADO.get(m[1])) return MSG_LOGO_FORMATO;
  const bytes = bytesDeDataUrl(url);
  const d = bytes && dimensoesDaImagem(bytes);
  if (!d) return MSG_LOGO_ILEGIVEL;
  return excedeLimitesLogo(d) ? msgLogoDimensoes(d) : null;
}
