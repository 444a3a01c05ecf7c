// Text encodings of the files users bring: UTF-8, the Windows and DOS code pages of Brazilian
// tables, ISO-8859-1. The single-byte pages are decoded from our own tables, so every engine
// reads them alike; the other pages go to the engine's TextDecoder.

export type Decodificador = (bytes: Uint8Array) => string;

// Bytes 0x80 to 0xFF of the DOS code pages, and 0x80 to 0x9F of Windows-1252 (above, ISO-8859-1).
const ALTOS_437 = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const ALTOS_850 = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00ad±‗¾¶§÷¸°¨·¹³²■\u00a0";
const ALTOS_860 = "ÇüéâãàÁçêÊèÍÔìÃÂÉÀÈôõòÚùÌÕÜ¢£Ù₧ÓáíóúñÑªº¿Ò¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const ALTOS_1252 = "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ" + Array.from({ length: 96 }, (_, i) => String.fromCharCode(0xa0 + i)).join("");
const ALTOS_LATIN1 = Array.from({ length: 128 }, (_, i) => String.fromCharCode(0x80 + i)).join("");

function paginaDeUmByte(altos: string): Decodificador {
  const tabela = new Uint16Array(256);
  for (let b = 0; b < 128; b++) tabela[b] = b;
  for (let b = 0; b < 128; b++) tabela[128 + b] = altos.charCodeAt(b);
  return (bytes) => {
    let saida = "";
    for (let i = 0; i < bytes.length; i += 0x2000) {
      const trecho = bytes.subarray(i, i + 0x2000);
      const codigos = new Uint16Array(trecho.length);
      for (let k = 0; k < trecho.length; k++) codigos[k] = tabela[trecho[k]];
      saida += String.fromCharCode(...codigos);
    }
    return saida;
  };
}

const PROPRIAS: Record<string, Decodificador> = {
  "cp437": paginaDeUmByte(ALTOS_437),
  "cp850": paginaDeUmByte(ALTOS_850),
  "cp860": paginaDeUmByte(ALTOS_860),
  "cp1252": paginaDeUmByte(ALTOS_1252),
  "iso-8859-1": paginaDeUmByte(ALTOS_LATIN1),
};

// Code pages known by number and the engine's names for those it decodes itself.
const DO_MOTOR: Record<string, string> = {
  cp866: "ibm866",
  cp874: "windows-874",
  cp932: "shift_jis",
  cp936: "gbk",
  cp949: "euc-kr",
  cp950: "big5",
  cp1250: "windows-1250",
  cp1251: "windows-1251",
  cp1253: "windows-1253",
  cp1254: "windows-1254",
  cp1257: "windows-1257",
  cp10000: "macintosh",
  ...Object.fromEntries([2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16].map((n) => [`iso-8859-${n}`, `iso-8859-${n}`])),
};

const utf8 = new TextDecoder("utf-8");
export const decodificarUtf8: Decodificador = (b) => utf8.decode(b);

// The Windows code page of UTF-8.
const UTF8_WINDOWS = 65001;

/** Our name of ISO-8859 part `n`; null for a part the engine has no decoder for. */
function nomeIso8859(n: number): string | null {
  if (n === 1) return "iso-8859-1";
  return `iso-8859-${n}` in DO_MOTOR ? `iso-8859-${n}` : null;
}

/**
 * Our name of an encoding given as a .cpg text, an XML declaration or a code page number, read
 * as GDAL reads a .cpg and wider ("UTF-8", "UTF8", "65001", "1252", "ANSI 1252", "CP850", "OEM 850",
 * "ISO-8859-1", "ISO 8859-15", "8859_1", "88591", "windows-1252", "latin1" ...); a number
 * alone is a Windows code page. Null when it names nothing we know.
 */
export function nomeCodificacao(texto: string): string | null {
  const t = texto.trim().toLowerCase().replace(/^ansi\s*/, "").replace(/^(oem|ibm|dos)\s*-?/, "cp");
  if (/^utf-?8$/.test(t)) return "utf-8";
  if (/^(latin-?1|l1)$/.test(t)) return "iso-8859-1";
  const iso = /^(?:iso[-_ ]?)?8859[-_ ]?(\d{1,2})$/.exec(t);
  if (iso) return nomeIso8859(Number(iso[1]));
  const n = /^(?:cp|windows-|win|x-cp)?(\d{3,5})$/.exec(t);
  if (n) {
    const numero = Number(n[1]);
    if (numero === UTF8_WINDOWS) return "utf-8";
    const nome = `cp${numero}`;
    return nome in PROPRIAS || nome in DO_MOTOR ? nome : null;
  }
  if (t === "us-ascii" || t === "ascii") return "cp1252";
  if (t === "macintosh" || t === "mac") return "cp10000";
  return null;
}

/** Decoder of one of our encoding names; null when the engine cannot decode it. */
export function decodificadorDe(nome: string): Decodificador | null {
  if (nome === "utf-8") return decodificarUtf8;
  const propria = PROPRIAS[nome];
  if (propria) return propria;
  const rotulo = DO_MOTOR[nome];
  if (!rotulo) return null;
  try {
    const d = new TextDecoder(rotulo);
    return (b) => d.decode(b);
  } catch {
    return null;
  }
}
