import {
  Building2,
  Calculator,
  ClipboardList,
  House,
  LandPlot,
  LayoutDashboard,
  Sprout,
  Users,
  UsersRound,
  Warehouse,
  type LucideIcon,
} from "lucide-react";
import { temPapelMinimo } from "../../api/modelo";
import type { Sessao } from "../../api/tipos";
import { textos } from "../textos/textos";

export interface EntradaMenu {
  to: string;
  label: string;
  icone: LucideIcon;
  exact: boolean;
}

export const MENU_MEMBRO: readonly EntradaMenu[] = [
  { to: "/", label: textos.navInicio, icone: House, exact: true },
  { to: "/analises", label: textos.navAnalises, icone: ClipboardList, exact: false },
  { to: "/produtores", label: textos.navProdutores, icone: Users, exact: false },
  { to: "/fazendas", label: textos.navFazendas, icone: Warehouse, exact: false },
  { to: "/talhoes", label: textos.navTalhoes, icone: LandPlot, exact: false },
  { to: "/insumos", label: textos.navInsumos, icone: Sprout, exact: false },
  { to: "/formulas", label: textos.navFormulas, icone: Calculator, exact: false },
];

export const ENTRADA_EQUIPE: EntradaMenu = { to: "/equipe", label: "Equipe", icone: UsersRound, exact: false };

export const MENU_PLATAFORMA: readonly EntradaMenu[] = [
  { to: "/admin", label: "Dashboard", icone: LayoutDashboard, exact: true },
  { to: "/admin/usuarios", label: "Usuários", icone: Users, exact: false },
  { to: "/admin/orgs", label: "Organizações", icone: Building2, exact: false },
];

export const TITULOS_PAGINA: Readonly<Record<string, string>> = {
  "/": textos.navInicio,
  "/produtores": textos.navProdutores,
  "/fazendas": textos.navFazendas,
  "/talhoes": textos.navTalhoes,
  "/analises": textos.navAnalises,
  "/insumos": textos.navInsumos,
  "/formulas": textos.navFormulas,
  "/equipe": "Equipe",
  "/admin": "Dashboard",
  "/admin/usuarios": "Usuários",
  "/admin/orgs": "Organizações",
};

/** The menu that fits the session's role. */
export function menuDaSessao(sessao: Sessao): readonly EntradaMenu[] {
  if (sessao.isPlatformAdmin) return MENU_PLATAFORMA;
  if (!sessao.orgAtual) return [];
  return temPapelMinimo(sessao.orgAtual.role, "ADMIN") ? [...MENU_MEMBRO, ENTRADA_EQUIPE] : MENU_MEMBRO;
}

/** "/analises/<id>", but not the new-analysis wizard. */
export function ehDetalheAnalise(caminho: string): boolean {
  return /^\/analises\/[^/]+$/.test(caminho) && caminho !== "/analises/nova";
}

export function tituloDaRota(caminho: string): string {
  return TITULOS_PAGINA[caminho] ?? (ehDetalheAnalise(caminho) ? textos.navAnalises : "");
}
