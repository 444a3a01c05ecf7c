import type { LucideIcon } from "lucide-react";
import type { Sessao } from "../../api/tipos";
import { ROTAS, flagsDaSessao, type GrupoMenu } from "../rotas";

export interface EntradaMenu {
  to: string;
  label: string;
  icone: LucideIcon;
  exact: boolean;
}

function menuDoGrupo(grupo: GrupoMenu): readonly EntradaMenu[] {
  return ROTAS.flatMap((r) =>
    r.menu?.grupo === grupo ? [{ to: r.caminho, label: r.titulo ?? "", icone: r.menu.icone, exact: r.menu.exato }] : [],
  );
}

export const MENU_MEMBRO = menuDoGrupo("membro");
export const MENU_ADMIN = menuDoGrupo("admin");
export const MENU_PLATAFORMA = menuDoGrupo("plataforma");

export const TITULOS_PAGINA: Readonly<Record<string, string>> = Object.fromEntries(
  ROTAS.flatMap((r) => (r.titulo === undefined ? [] : [[r.caminho, r.titulo]])),
);

/** The menu that fits the session's role. */
export function menuDaSessao(sessao: Sessao): readonly EntradaMenu[] {
  const f = flagsDaSessao(sessao);
  if (f.plataforma) return MENU_PLATAFORMA;
  if (!f.membro) return [];
  return f.admin ? [...MENU_MEMBRO, ...MENU_ADMIN] : MENU_MEMBRO;
}

/** "/analises/<id>", but not the new-analysis wizard. */
export function ehDetalheAnalise(caminho: string): boolean {
  return /^\/analises\/[^/]+$/.test(caminho) && caminho !== "/analises/nova";
}

export function tituloDaRota(caminho: string): string {
  return TITULOS_PAGINA[caminho] ?? (ehDetalheAnalise(caminho) ? TITULOS_PAGINA["/analises"] : "");
}
