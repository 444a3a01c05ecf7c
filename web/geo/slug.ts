const MARCAS = /[\u0300-\u036f]/g;

/** File names of archives: accents dropped, other characters to "_", lower case. */
export function slugArquivo(texto: string): string {
  const s = texto
    .normalize("NFD")
    .replace(MARCAS, "")
    .replace(/[^A-Za-z0-9_-]+/g, "_")
    .replace(/_+/g, "_")
    .replace(/^_/, "")
    .replace(/_$/, "")
    .toLowerCase();
  return s === "" ? "talhao" : s;
}

/** File names of text exports: every run of other characters becomes one "_". */
export function slugSimples(texto: string): string {
  return texto.replace(/[^A-Za-z0-9_.-]+/g, "_");
}

/** File names of reports: other characters deleted, blanks to "_". */
export function slugRelatorio(texto: string): string {
  return texto
    .replace(/[^A-Za-z0-9_ -]/g, "")
    .replace(/^ +| +$/g, "")
    .replace(/ +/g, "_");
}

/** Most bytes a file name may have before its extension (file systems take 255, the host adds " (n)"). */
export const BYTES_NOME_ARQUIVO = 200;

const codificador = new TextEncoder();

/** The text cut to at most `limite` UTF-8 bytes, never inside a character. */
function cortarBytes(texto: string, limite: number): string {
  if (codificador.encode(texto).length <= limite) return texto;
  let saida = "";
  let bytes = 0;
  for (const ch of texto) {
    const n = codificador.encode(ch).length;
    if (bytes + n > limite) break;
    saida += ch;
    bytes += n;
  }
  return saida;
}

/**
 * A file name whose part before the extension has at most `BYTES_NOME_ARQUIVO` bytes, `sufixo`
 * (a "_2" that tells two names apart) included: the name is cut to leave it room.
 */
export function limitarNomeArquivo(nome: string, sufixo = ""): string {
  const ponto = nome.lastIndexOf(".");
  const [base, extensao] = ponto > 0 ? [nome.slice(0, ponto), nome.slice(ponto)] : [nome, ""];
  return cortarBytes(base, BYTES_NOME_ARQUIVO - codificador.encode(sufixo).length) + sufixo + extensao;
}
