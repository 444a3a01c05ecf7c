// Input masks of the producer form and the state codes of the farm form.

/** The 27 Brazilian state codes, in the order the farm form offers them. */
export const UFS: readonly string[] = Object.freeze([
  "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
  "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO",
]);

export function somenteDigitos(texto: string): string {
  return texto.replace(/\D+/g, "");
}

/** CPF (up to 11 digits) or CNPJ (12 to 14) layout of the digits typed so far; later digits are dropped. */
export function mascaraDocumento(texto: string): string {
  const d = somenteDigitos(texto).slice(0, 14);
  if (d.length <= 11) {
    let s = d.slice(0, 3);
    if (d.length > 3) s += "." + d.slice(3, 6);
    if (d.length > 6) s += "." + d.slice(6, 9);
    if (d.length > 9) s += "-" + d.slice(9);
    return s;
  }
  let s = `${d.slice(0, 2)}.${d.slice(2, 5)}.${d.slice(5, 8)}/${d.slice(8, 12)}`;
  if (d.length > 12) s += "-" + d.slice(12);
  return s;
}

/** (00) 0000-0000 for up to 10 digits, (00) 00000-0000 for 11; later digits are dropped. */
export function mascaraTelefone(texto: string): string {
  const d = somenteDigitos(texto).slice(0, 11);
  if (d.length <= 2) return d;
  const resto = d.slice(2);
  const corte = d.length === 11 ? 5 : 4;
  const numero = resto.length > corte ? `${resto.slice(0, corte)}-${resto.slice(corte)}` : resto;
  return `(${d.slice(0, 2)}) ${numero}`;
}
