import { api } from "../api/cliente";
import { completarConfigConta, sobreporConfigConta, type OrgConfigCompleta } from "./configConta";
import type { OrgConfig } from "./tipos";

/** The two service calls behind the organisation's configuration document. */
export interface AcessoConfigConta {
  getConfig(): Promise<{ config: OrgConfig | null }>;
  setConfig(config: OrgConfig): Promise<unknown>;
}

const servico: AcessoConfigConta = {
  getConfig: () => api.org.getConfig.query(),
  setConfig: (config) => api.org.setConfig.mutate({ config }),
};

/** The organisation's products, formulas and bands, every key filled with its default. */
export async function carregarConfigConta(acesso: AcessoConfigConta = servico): Promise<OrgConfigCompleta> {
  const { config } = await acesso.getConfig();
  return completarConfigConta(config);
}

/** Writes the whole document: the stored one, defaults filled, with the given keys laid over it. */
export async function salvarConfigConta(parcial: OrgConfig, acesso: AcessoConfigConta = servico): Promise<void> {
  const atual = await carregarConfigConta(acesso);
  await acesso.setConfig(sobreporConfigConta(atual, parcial));
}
