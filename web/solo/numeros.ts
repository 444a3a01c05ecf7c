/** A number in its shortest form that reads back as the same number. */
export function num(n: number): string {
  return String(n);
}

/** A number with fixed decimals, ties rounding up. */
export function fixo(n: number, decimais: number): string {
  const f = 10 ** decimais;
  const arredondado = Math.round(n * f) / f;
  return (arredondado === 0 ? 0 : arredondado).toFixed(decimais);
}

/** A soil value that can be used: a finite number. */
export function valorSolo(valor: unknown): valor is number {
  return typeof valor === "number" && Number.isFinite(valor);
}
