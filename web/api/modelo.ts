/** Member roles, highest first. */
export const ROLES = ["OWNER", "ADMIN", "AGRONOMO", "OPERADOR", "VISUALIZADOR"] as const;
export type Role = (typeof ROLES)[number];

/** The one ordering of roles. */
export const RANK_ROLE: Readonly<Record<Role, number>> = Object.freeze({
  OWNER: 4,
  ADMIN: 3,
  AGRONOMO: 2,
  OPERADOR: 1,
  VISUALIZADOR: 0,
});

export const ORGANIZACAO_TIPOS = ["PRESTADOR", "PRODUTOR", "COOPERATIVA"] as const;
export type OrganizacaoTipo = (typeof ORGANIZACAO_TIPOS)[number];

export const ZONEAMENTO_ORIGENS = ["UPLOAD", "DESENHADO", "GRADE", "NDVI", "INTERPOLACAO"] as const;
export type ZoneamentoOrigem = (typeof ZONEAMENTO_ORIGENS)[number];

export const ANALISE_STATUS = ["RASCUNHO", "CONCLUIDA"] as const;
export type AnaliseStatus = (typeof ANALISE_STATUS)[number];

function ehRole(valor: unknown): valor is Role {
  return typeof valor === "string" && Object.prototype.hasOwnProperty.call(RANK_ROLE, valor);
}

/** True when `role` ranks at least as high as `minimo`; false for an absent or unknown role. */
export function temPapelMinimo(role: Role | string | null | undefined, minimo: Role): boolean {
  if (!ehRole(role)) return false;
  return RANK_ROLE[role] >= RANK_ROLE[minimo];
}

export function ehAgronomoOuAcima(role: Role | string | null | undefined): boolean {
  return temPapelMinimo(role, "AGRONOMO");
}
