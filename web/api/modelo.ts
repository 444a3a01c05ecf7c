import { z } from "zod";

/** Member roles, highest first. */
export const ROLES = ["OWNER", "ADMIN", "AGRONOMO", "OPERADOR", "VISUALIZADOR"] as const;
export const roleSchema = z.enum(ROLES);
export type Role = z.infer<typeof roleSchema>;

/** The one ordering of roles. */
export const RANK_ROLE: Readonly<Record<Role, number>> = Object.freeze({
  OWNER: 4,
  ADMIN: 3,
  AGRONOMO: 2,
  OPERADOR: 1,
  VISUALIZADOR: 0,
});

export const organizacaoTipoSchema = z.enum(["PRESTADOR", "PRODUTOR", "COOPERATIVA"]);
export type OrganizacaoTipo = z.infer<typeof organizacaoTipoSchema>;

export const zoneamentoOrigemSchema = z.enum(["UPLOAD", "DESENHADO", "GRADE", "NDVI", "INTERPOLACAO"]);
export type ZoneamentoOrigem = z.infer<typeof zoneamentoOrigemSchema>;

export const analiseStatusSchema = z.enum(["RASCUNHO", "CONCLUIDA"]);
export type AnaliseStatus = z.infer<typeof analiseStatusSchema>;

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
