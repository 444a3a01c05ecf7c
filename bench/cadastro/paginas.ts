import type { Tamanho } from "./carteira";

/** The portfolio of the issue, then the growth series of one list size for every page. */
export const TAMANHOS: Tamanho[] = [
  {
    rotulo: "carteira 5.000 produtores / 10.000 fazendas / 20.000 talhões / 2.000 análises",
    produtores: 5000,
    fazendas: 10000,
    talhoes: 20000,
    analises: 2000,
    porProcedimentos: true,
    buscas: { produtores: "silva 43", fazendas: "santa maria", talhões: "talhão 01", análises: "análise sede" },
  },
  ...[500, 5000, 50000].map((n) => ({ rotulo: `${n.toLocaleString("pt-BR")} registros por lista`, produtores: n, fazendas: n, talhoes: n, analises: n, documento: 2000 })),
];

/** Route, what "drawn" means there, and a search typed into its list (none on the home page). */
export interface PaginaMedida {
  nome: string;
  titulo: string;
  rota: string;
  pronto: "linhas" | "inicio";
  busca?: string;
  /** The floor the others are read against: a three-row list, its route not timed. */
  referencia?: boolean;
}

export const PAGINAS: PaginaMedida[] = [
  { nome: "fórmulas (referência, 3 linhas)", titulo: "Fórmulas", rota: "/formulas", pronto: "linhas", busca: "calcário", referencia: true },
  { nome: "produtores", titulo: "Produtores", rota: "/produtores", pronto: "linhas", busca: "produtor 4321" },
  { nome: "fazendas", titulo: "Fazendas", rota: "/fazendas", pronto: "linhas", busca: "fazenda 4321" },
  { nome: "talhões", titulo: "Talhões", rota: "/talhoes", pronto: "linhas", busca: "talhão 4321" },
  { nome: "análises", titulo: "Análises", rota: "/analises", pronto: "linhas", busca: "análise 432" },
  { nome: "início", titulo: "", rota: "/", pronto: "inicio" },
];

/** The pages as measured at `tamanho`, its own searches in place of the SQL seed's. */
export function paginasDe(tamanho: Tamanho): PaginaMedida[] {
  return PAGINAS.map((p) => (p.busca && tamanho.buscas?.[p.nome] ? { ...p, busca: tamanho.buscas[p.nome] } : p));
}

/** TAMANHOS=0,1 runs only those sizes (by position). */
export function escolhidos<T>(lista: T[]): T[] {
  const pedidos = process.env.TAMANHOS?.split(",").map(Number);
  return pedidos ? lista.filter((_, i) => pedidos.includes(i)) : lista;
}
