import type { ComponentType } from "react";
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
import { temPapelMinimo } from "../api/modelo";
import type { Sessao } from "../api/tipos";
import { textos } from "./textos/textos";
import { PaginaInicio } from "../cadastro/PaginaInicio";
import { PaginaProdutores } from "../cadastro/PaginaProdutores";
import { PaginaFazendas } from "../cadastro/PaginaFazendas";
import { PaginaTalhoes } from "../cadastro/PaginaTalhoes";
import { PaginaTalhao } from "../cadastro/PaginaTalhao";
import { PaginaZoneamento } from "../cadastro/PaginaZoneamento";
import { EditorZonas } from "../zonas/EditorZonas";
import { PaginaAnalises } from "../analises/PaginaAnalises";
import { NovaAnalise } from "../analises/NovaAnalise";
import { EditorAnalise } from "../analises/EditorAnalise";
import { PaginaInsumos } from "../solo/PaginaInsumos";
import { PaginaFormulas } from "../solo/PaginaFormulas";
import { PaginaEquipe } from "../admin/PaginaEquipe";
import { PainelPlataforma } from "../admin/PainelPlataforma";
import { UsuariosPlataforma } from "../admin/UsuariosPlataforma";
import { OrganizacoesPlataforma } from "../admin/OrganizacoesPlataforma";

/** What the guards know of the session. */
export interface FlagsRota {
  plataforma: boolean;
  membro: boolean;
  agronomo: boolean;
  admin: boolean;
}

/** Where a guard sends a session the route does not allow; null shows the no-organisation page. */
export type Desvio = string | null;

export type GrupoMenu = "membro" | "admin" | "plataforma";

/** One screen: its address, guard, header title and menu entry. */
export interface Rota {
  caminho: string;
  Pagina: ComponentType;
  /** Absent: shown to every session. */
  guarda?: (f: FlagsRota) => Desvio | true;
  titulo?: string;
  menu?: { grupo: GrupoMenu; icone: LucideIcon; exato: boolean };
}

const so = (permitido: (f: FlagsRota) => boolean, destino: string) => (f: FlagsRota) => permitido(f) || destino;

// Rows in menu order; the router ranks the patterns itself (fixed segments before parameters).
export const ROTAS: readonly Rota[] = [
  {
    caminho: "/",
    Pagina: PaginaInicio,
    guarda: (f) => (f.plataforma ? "/admin" : f.membro ? true : null),
    titulo: textos.navInicio,
    menu: { grupo: "membro", icone: House, exato: true },
  },
  { caminho: "/analises", Pagina: PaginaAnalises, titulo: textos.navAnalises, menu: { grupo: "membro", icone: ClipboardList, exato: false } },
  { caminho: "/produtores", Pagina: PaginaProdutores, titulo: textos.navProdutores, menu: { grupo: "membro", icone: Users, exato: false } },
  { caminho: "/fazendas", Pagina: PaginaFazendas, titulo: textos.navFazendas, menu: { grupo: "membro", icone: Warehouse, exato: false } },
  { caminho: "/talhoes", Pagina: PaginaTalhoes, titulo: textos.navTalhoes, menu: { grupo: "membro", icone: LandPlot, exato: false } },
  { caminho: "/insumos", Pagina: PaginaInsumos, titulo: textos.navInsumos, menu: { grupo: "membro", icone: Sprout, exato: false } },
  { caminho: "/formulas", Pagina: PaginaFormulas, titulo: textos.navFormulas, menu: { grupo: "membro", icone: Calculator, exato: false } },
  { caminho: "/equipe", Pagina: PaginaEquipe, guarda: so((f) => f.admin, "/"), titulo: "Equipe", menu: { grupo: "admin", icone: UsersRound, exato: false } },
  { caminho: "/talhoes/:id", Pagina: PaginaTalhao },
  { caminho: "/talhoes/:id/:aba", Pagina: PaginaTalhao },
  { caminho: "/zonas/novo", Pagina: EditorZonas, guarda: so((f) => f.agronomo, "/talhoes") },
  { caminho: "/zonas/:id/editar", Pagina: EditorZonas, guarda: so((f) => f.agronomo, "/talhoes") },
  { caminho: "/zonas/:id", Pagina: PaginaZoneamento },
  { caminho: "/analises/nova", Pagina: NovaAnalise, guarda: so((f) => f.agronomo, "/analises") },
  { caminho: "/analises/:id", Pagina: EditorAnalise },
  {
    caminho: "/admin",
    Pagina: PainelPlataforma,
    guarda: so((f) => f.plataforma, "/"),
    titulo: "Dashboard",
    menu: { grupo: "plataforma", icone: LayoutDashboard, exato: true },
  },
  {
    caminho: "/admin/usuarios",
    Pagina: UsuariosPlataforma,
    guarda: so((f) => f.plataforma, "/"),
    titulo: "Usuários",
    menu: { grupo: "plataforma", icone: Users, exato: false },
  },
  {
    caminho: "/admin/orgs",
    Pagina: OrganizacoesPlataforma,
    guarda: so((f) => f.plataforma, "/"),
    titulo: "Organizações",
    menu: { grupo: "plataforma", icone: Building2, exato: false },
  },
];

export function flagsDaSessao(sessao: Sessao | null): FlagsRota {
  const membro = !!sessao?.orgAtual;
  const role = sessao?.orgAtual?.role;
  return {
    plataforma: !!sessao?.isPlatformAdmin,
    membro,
    agronomo: membro && temPapelMinimo(role, "AGRONOMO"),
    admin: membro && temPapelMinimo(role, "ADMIN"),
  };
}
