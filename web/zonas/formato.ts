const PT_BR = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 2 });

/** A number as the screens show it: pt-BR, at most two decimals. */
export function formatarNumero(valor: number): string {
  return PT_BR.format(valor);
}
