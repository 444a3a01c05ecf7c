import { temPapelMinimo } from "../../api/modelo";
import type { RespostaConfig, Sessao } from "../../api/tipos";
import { FORMULAS_EXEMPLO, PRODUTOS_PADRAO } from "../../solo/catalogo";

export interface AcessoConfig {
  getConfig(): Promise<RespostaConfig>;
  setConfig(config: unknown): Promise<unknown>;
}

export function deveSemear(sessao: Sessao | null): boolean {
  return !!sessao?.orgAtual && temPapelMinimo(sessao.orgAtual.role, "AGRONOMO");
}

/** Gives an organisation without configuration, or without formulas, the defaults. Failures are ignored. */
export async function semearConfiguracao(acesso: AcessoConfig): Promise<void> {
  try {
    const { config } = await acesso.getConfig();
    if (config === null || config === undefined) {
      await acesso.setConfig({ produtos: PRODUTOS_PADRAO, formulas: FORMULAS_EXEMPLO });
      return;
    }
    if (config.formulas === undefined) {
      await acesso.setConfig({
        ...config,
        produtos: config.produtos ?? PRODUTOS_PADRAO,
        formulas: FORMULAS_EXEMPLO,
      });
    }
  } catch {
    // Seeding is best effort; each screen loads the configuration itself.
  }
}
