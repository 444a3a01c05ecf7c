const DATA = /^(\d{4})-(\d{2})-(\d{2})$/;
const FORMATO = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "2-digit", year: "numeric" });

/** dd/mm/aaaa of a date-time in the local calendar; a bare YYYY-MM-DD day is that day; anything unreadable is the empty text. */
export function formatarData(texto: string | null | undefined): string {
  if (!texto) return "";
  const dia = DATA.exec(texto);
  if (dia) return `${dia[3]}/${dia[2]}/${dia[1]}`;
  const data = new Date(texto);
  return Number.isNaN(data.getTime()) ? "" : FORMATO.format(data);
}
