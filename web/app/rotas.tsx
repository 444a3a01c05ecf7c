import { lazy, type ComponentType } from "react";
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
import { matchRoutes, type Params } from "react-router-dom";
import { temPapelMinimo } from "../api/modelo";
import { anteciparLeitura } from "../analises/leituraAnalise";
import type { Sessao } from "../api/tipos";
import { textos } from "./textos/textos";

/** A screen whose script loads the first time it is shown (or asked for ahead of it). */
function sobDemanda(carregar: () => Promise<ComponentType>): ComponentType {
  return lazy(async () => ({ default: await carregar() }));
}

// Each screen in a script of its own, loaded from the route table only.
const PaginaInicio = sobDemanda(async () => (await import("../cadastro/PaginaInicio")).PaginaInicio);
const PaginaProdutores = sobDemanda(async () => (await import("../cadastro/PaginaProdutores")).PaginaProdutores);
const PaginaFazendas = sobDemanda(async () => (await import("../cadastro/PaginaFazendas")).PaginaFazendas);
const PaginaTalhoes = sobDemanda(async () => (await import("../cadastro/PaginaTalhoes")).PaginaTalhoes);
const PaginaTalhao = sobDemanda(async () => (await import("../cadastro/PaginaTalhao")).PaginaTalhao);
const PaginaZoneamento = sobDemanda(async () => (await import("../cadastro/PaginaZoneamento")).PaginaZoneamento);
const EditorZonas = sobDemanda(async () => (await import("../zonas/EditorZonas")).EditorZonas);
const PaginaAnalises = sobDemanda(async () => (await import("../analises/PaginaAnalises")).PaginaAnalises);
const NovaAnalise = sobDemanda(async () => (await import("../analises/NovaAnalise")).NovaAnalise);
const EditorAnalise = sobDemanda(async () => (await import("../analises/EditorAnalise")).EditorAnalise);
const PaginaInsumos = sobDemanda(async () => (await import("../solo/PaginaInsumos")).PaginaInsumos);
const PaginaFormulas = sobDemanda(async () => (await import("../solo/PaginaFormulas")).PaginaFormulas);
const PaginaEquipe = sobDemanda(async () => (await import("../admin/PaginaEquipe")).PaginaEquipe);
const PainelPlataforma = sobDemanda(async () => (await import("../admin/PainelPlataforma")).PainelPlataforma);
const UsuariosPlataforma = sobDemanda(async () => (await import("../admin/UsuariosPlataforma")).UsuariosPlataforma);
const OrganizacoesPlataforma = sobDemanda(async () => (await import("../admin/OrganizacoesPlataforma")).OrganizacoesPlataforma);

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
  /** Starts the screen's first call as a navigation to it begins, before it is drawn (see `prepararTela`). */
  preparar?: (parametros: Params, aindaNela: () => boolean) => void;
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
  {
    caminho: "/analises/:id",
    Pagina: EditorAnalise,
    preparar: ({ id }, aindaNela) => {
      if (id) anteciparLeitura(id, aindaNela);
    },
  },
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

const PADROES = ROTAS.map((r) => ({ path: r.caminho }));

/** What the screen at `caminho` asks for first, started by the navigation to it; `aindaNela` tells whether the page is still there. */
export function prepararTela(caminho: string, aindaNela: () => boolean): void {
  const achada = matchRoutes(PADROES, caminho)?.[0];
  if (achada) ROTAS[PADROES.indexOf(achada.route)].preparar?.(achada.params, aindaNela);
}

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
