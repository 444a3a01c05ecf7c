// The calls an analysis's editor starts with: the analysis and the account's soil bands. A
// navigation to the editor starts them before the screen is drawn, so the answers come while the
// page and its map are built; the editor opened by that navigation takes them, any other opening
// asks anew.
import { api } from "../api/cliente";
import { carregarConfigConta } from "../solo/configOrganizacao";

/** A call whose failure its taker handles later: not reported as unhandled before then. */
function semFalhaSolta<T>(pedido: Promise<T>): Promise<T> {
  pedido.catch(() => undefined);
  return pedido;
}

const lerAnalise = (id: string) => semFalhaSolta(api.analyses.get.query({ id }));
const lerConfig = () => semFalhaSolta(carregarConfigConta());

export interface LeituraEditor {
  analise: ReturnType<typeof lerAnalise>;
  config: ReturnType<typeof lerConfig>;
}

let antecipada: { id: string; aindaNela: () => boolean; leitura: LeituraEditor } | null = null;

/** Starts the calls for the editor a navigation is opening; `aindaNela` tells whether the page is still at that navigation. */
export function anteciparLeitura(id: string, aindaNela: () => boolean): void {
  antecipada = { id, aindaNela, leitura: { analise: lerAnalise(id), config: lerConfig() } };
}

/** The calls the navigation to this editor started, else new ones. */
export function tomarLeitura(id: string): LeituraEditor {
  const a = antecipada;
  antecipada = null;
  return a && a.id === id && a.aindaNela() ? a.leitura : { analise: lerAnalise(id), config: lerConfig() };
}
