// Form values of the registry dialogs and the records they send to the service.
import type { Farm, Producer } from "../api/tipos";
import { mascaraDocumento, mascaraTelefone } from "./mascaras";

/** Select values that stand for no choice; they never reach the service. */
export const TODOS_PRODUTORES = "__todos__";
export const TODAS_FAZENDAS = "__todas__";
export const SEM_UF = "__sem_uf__";

/** An optional text as sent: a new record leaves a cleared one out; an edit sends null, which removes the stored value. */
type Opcional<Editando extends boolean> = Editando extends true ? string | null : string | undefined;

function opcional<E extends boolean>(texto: string, editando: E): Opcional<E> {
  const t = texto.trim();
  return (t !== "" ? t : editando ? null : undefined) as Opcional<E>;
}

function semAusentes<T extends object>(registro: T): T {
  return Object.fromEntries(Object.entries(registro).filter(([, v]) => v !== undefined)) as T;
}

/** Owner a new farm or field starts with: the filtered one, else the first loaded, else none. */
export function donoInicial(filtro: string, sentinela: string, donos: readonly { id: string }[]): string {
  if (filtro !== sentinela && donos.some((d) => d.id === filtro)) return filtro;
  return donos[0]?.id ?? "";
}

export interface FormProdutor {
  nome: string;
  documento: string;
  contato: string;
}

export function formProdutor(p?: Producer): FormProdutor {
  return { nome: p?.nome ?? "", documento: mascaraDocumento(p?.documento ?? ""), contato: mascaraTelefone(p?.contato ?? "") };
}

export function podeSalvarProdutor(f: FormProdutor): boolean {
  return f.nome.trim() !== "";
}

export function registroProdutor<E extends boolean>(f: FormProdutor, editando: E): { nome: string; documento?: Opcional<E>; contato?: Opcional<E> } {
  return semAusentes({
    nome: f.nome.trim(),
    documento: opcional(f.documento, editando),
    contato: opcional(f.contato, editando),
  });
}

export interface FormFazenda {
  nome: string;
  producerId: string;
  municipio: string;
  uf: string;
}

export function formFazenda(f: Farm | undefined, producerId: string): FormFazenda {
  if (!f) return { nome: "", producerId, municipio: "", uf: SEM_UF };
  return { nome: f.nome, producerId: f.producerId, municipio: f.municipio ?? "", uf: f.uf ? f.uf.toUpperCase() : SEM_UF };
}

export function podeSalvarFazenda(f: FormFazenda): boolean {
  return f.nome.trim() !== "" && f.producerId !== "";
}

export function registroFazenda<E extends boolean>(
  f: FormFazenda,
  editando: E,
): { producerId: string; nome: string; municipio?: Opcional<E>; uf?: Opcional<E> } {
  return semAusentes({
    producerId: f.producerId,
    nome: f.nome.trim(),
    municipio: opcional(f.municipio, editando),
    uf: opcional(f.uf === SEM_UF ? "" : f.uf.toUpperCase(), editando),
  });
}

export interface FormTalhao {
  nome: string;
  farmId: string;
}

export function podeSalvarTalhao(f: FormTalhao): boolean {
  return f.nome.trim() !== "" && f.farmId !== "";
}

/** Outline, area, plan and collections are written elsewhere and never sent from the registry. */
export function registroTalhao(f: FormTalhao) {
  return { farmId: f.farmId, nome: f.nome.trim() };
}
