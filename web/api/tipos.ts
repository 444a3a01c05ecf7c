// Records as the service answers them; only the fields the pages read are typed.
import type { AnaliseStatus, OrganizacaoTipo, Role, ZoneamentoOrigem } from "./modelo";

export interface ParTokens {
  accessToken: string;
  refreshToken: string;
}

export interface OrganizacaoDaSessao {
  id: string;
  nome: string;
  tipo: OrganizacaoTipo;
}

/** The signed-in user as `auth.me` answers. */
export interface Sessao {
  id: string;
  nome: string;
  email: string;
  isPlatformAdmin: boolean;
  orgAtual: { id: string; role: Role } | null;
  organizacoes: OrganizacaoDaSessao[];
}

export interface Branding {
  logoBase64: string | null;
}

export interface Membro {
  userId: string;
  nome: string;
  email: string;
  role: Role;
  tecnicoUserId: string | null;
  carteiraProdutores: number;
}

export interface Producer {
  id: string;
  nome: string;
  documento?: string | null;
  contato?: string | null;
}

export interface Farm {
  id: string;
  nome: string;
  producerId: string;
  municipio?: string | null;
  uf?: string | null;
  producer: { nome: string };
}

export interface FieldResumo {
  id: string;
  nome: string;
  farmId: string;
  areaHa?: number | null;
  nZonas: number;
  farm: { nome: string; producer: { nome: string } };
}

export interface Field {
  id: string;
  nome: string;
  farmId: string;
  areaHa?: number | null;
  geojson?: unknown;
  planoAmostragem?: unknown;
  coletas?: unknown;
}

export interface ZoneamentoResumo {
  id: string;
  nZonas: number;
  areaHa: number;
}

export interface ZoneamentoDetalhe extends ZoneamentoResumo {
  fieldId: string;
  nome: string;
  origem: ZoneamentoOrigem;
  geojson: unknown;
  field: { nome: string; farm: { nome: string } };
}

export interface RasterServico {
  largura: number;
  altura: number;
  bbox: [number, number, number, number];
  valores: (number | null)[];
  preenchendo?: false;
  /** Dates of the period are still to be read (a retry is due): a later answer may differ. */
  datasPendentes?: boolean;
}

/** `zones.ndviComposite`: the composite, or word that it is still being made (ask again). */
export type ComposicaoServico = RasterServico | { preenchendo: true };

export interface AnaliseResumo {
  id: string;
  nome: string;
  safra?: string | null;
  status: AnaliseStatus;
  assinadoEm: string | null;
  updatedAt: string;
  createdAt?: string;
  farm: { nome: string; producer: { nome: string } };
}

export interface AnaliseDetalhe {
  id: string;
  nome: string;
  farmId: string;
  fieldId: string;
  safra?: string | null;
  status: AnaliseStatus;
  assinadoEm: string | null;
  laudoJson: unknown;
  geometriaJson: unknown;
  configJson: unknown;
  casamentoJson: unknown;
  farm: { nome: string; municipio?: string | null; uf?: string | null; producer: { nome: string; documento?: string | null } };
  talhao: { nome: string; areaHa?: number | null };
}

export interface HistoricoTalhao {
  talhao: { nome: string };
  analises: { id: string; nome: string; safra?: string | null; status: AnaliseStatus; assinadoEm: string | null; createdAt: string }[];
}

export interface ProgramacaoServico {
  id: string;
  fieldId: string;
  dataPrevista: string;
  responsavelUserId?: string;
  responsavelNome?: string;
  obs?: string;
}

export interface ResponsavelServico {
  id: string;
  nome: string;
}

export interface SerieNdviServico {
  pontos: { data: string; ndviMedio: number }[];
  preenchendo: boolean;
}

export interface ImagemNdviServico {
  bbox: [number, number, number, number];
  pngBase64: string;
}

export interface Organizacao {
  id: string;
  nome: string;
  tipo: OrganizacaoTipo;
  membros: number;
  produtores: number;
  fazendas: number;
  analises: number;
  criadoEm: string;
}

export interface UsuarioPlataforma {
  id: string;
  nome: string;
  email: string;
  ativo: boolean;
  isPlatformAdmin: boolean;
  criadoEm: string;
  organizacoes: { id: string; nome: string; role: Role }[];
}

export interface MetricasPlataforma {
  usuarios: number;
  usuariosAtivos: number;
  usuariosNovos: number;
  organizacoes: number;
  produtores: number;
  analises: number;
  analisesAssinadas: number;
  ativos7d: number;
}

export interface GraficosPlataforma {
  meses: { mes: string; analises: number }[];
}

/** `config`: the organisation's configuration document as stored (its shape belongs to the soil module); null before the first save. */
export interface RespostaConfig<C = unknown> {
  config: C | null;
  /** Of the stored document; a save is accepted only over the version it was made from. */
  versao: string;
}
