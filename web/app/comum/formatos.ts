const formatadores = new Map<number, Intl.NumberFormat>();

/** pt-BR number (decimal comma, point between thousands) with at most `casas` decimals (2 unless told). */
export function formatarNumero(valor: number, casas = 2): string {
  let f = formatadores.get(casas);
  if (!f) {
    f = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: casas });
    formatadores.set(casas, f);
  }
  // -0 and values that round to zero print without a minus sign.
  const texto = f.format(valor);
  return /^-0(,0*)?$/.test(texto) ? texto.slice(1) : texto;
}

const dois = (n: number) => String(n).padStart(2, "0");

/** A date-time text of the service as the local calendar date, dd/mm/aaaa; "" when unreadable. */
export function formatarDataBr(dataHora: string | null | undefined): string {
  if (!dataHora) return "";
  // A bare calendar date is read as text: `new Date` would take it as UTC midnight.
  const soData = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dataHora);
  if (soData) return `${soData[3]}/${soData[2]}/${soData[1]}`;
  const d = new Date(dataHora);
  if (Number.isNaN(d.getTime())) return "";
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`;
}
