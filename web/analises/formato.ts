const formatos = new Map<number, Intl.NumberFormat>();

/** pt-BR number with at most the given decimals (2 by default). */
export function numeroBr(n: number, casas = 2): string {
  let f = formatos.get(casas);
  if (!f) {
    f = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: casas });
    formatos.set(casas, f);
  }
  return f.format(n);
}
