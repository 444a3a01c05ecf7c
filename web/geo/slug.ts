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
