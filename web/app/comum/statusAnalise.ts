import type { VarianteBadge } from "../ui";

export interface StatusAnalise {
  label: string;
  variant: VarianteBadge;
  assinada: boolean;
}

/** Status label and badge of an analysis: signed wins over its status. */
export function statusAnalise(analise: { assinadoEm?: string | null; status?: string | null }): StatusAnalise {
  if (analise.assinadoEm) return { label: "Assinada", variant: "success", assinada: true };
  if (analise.status === "CONCLUIDA") return { label: "Concluída", variant: "secondary", assinada: false };
  return { label: "Rascunho", variant: "muted", assinada: false };
}
