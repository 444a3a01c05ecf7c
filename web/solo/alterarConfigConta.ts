import { salvarConfigConta, type AcessoConfigConta } from "./configOrganizacao";
import type { OrgConfigCompleta } from "./configConta";
import { faixasAlteradas } from "./faixasEdicao";
import type { FaixasPorParametro } from "./tipos";

export type ChaveConfig = keyof OrgConfigCompleta;

/**
 * Applies one change to one key of the stored document and writes only that key back: the
 * change is made on the list as stored now, not on the one a page loaded, and made again on a
 * newer one when another save came first, so edits made since by another page or person to
 * other entries, and to the other keys, are kept. Answers what was written under the key.
 */
export async function alterarConfigConta<K extends ChaveConfig>(
  chave: K,
  alterar: (atual: OrgConfigCompleta[K]) => OrgConfigCompleta[K],
  acesso?: AcessoConfigConta,
): Promise<OrgConfigCompleta[K]> {
  const gravada = await salvarConfigConta((atual) => ({ [chave]: alterar(atual[chave]) }), acesso);
  return gravada[chave];
}

/**
 * Saves the band editor's lists: only the parameters changed from the `carregadas` the page
 * shows, laid over the stored bands, so a colleague's edit of another parameter is kept.
 * Answers the bands written.
 */
export function alterarFaixasConta(
  carregadas: Readonly<FaixasPorParametro>,
  editadas: Readonly<FaixasPorParametro>,
  acesso?: AcessoConfigConta,
): Promise<FaixasPorParametro> {
  const alteradas = faixasAlteradas(carregadas, editadas);
  return alterarConfigConta("faixas", (guardadas) => ({ ...guardadas, ...alteradas }), acesso);
}

/** The list with the entry of the same id replaced, or with the entry appended. */
export function substituirOuAcrescentar<T extends { id: string }>(lista: readonly T[], item: T): T[] {
  return lista.some((x) => x.id === item.id) ? lista.map((x) => (x.id === item.id ? item : x)) : [...lista, item];
}

export function semId<T extends { id: string }>(lista: readonly T[], id: string): T[] {
  return lista.filter((x) => x.id !== id);
}
