export const TAMANHO_PAGINA = 10;

export interface Pagina<T> {
  filtrados: T[];
  linhas: T[];
  paginaAtual: number;
  totalPaginas: number;
}

/** Filters by the trimmed, lower-cased search text and cuts the requested page. */
export function paginar<T>(
  itens: readonly T[] | null,
  busca: string,
  buscar: (item: T, q: string) => boolean,
  paginaPedida: number,
): Pagina<T> {
  const q = busca.trim().toLowerCase();
  const filtrados = (itens ?? []).filter((item) => q === "" || buscar(item, q));
  const totalPaginas = Math.max(1, Math.ceil(filtrados.length / TAMANHO_PAGINA));
  const paginaAtual = Math.min(Math.max(1, paginaPedida), totalPaginas);
  const inicio = (paginaAtual - 1) * TAMANHO_PAGINA;
  return { filtrados, linhas: filtrados.slice(inicio, inicio + TAMANHO_PAGINA), paginaAtual, totalPaginas };
}
