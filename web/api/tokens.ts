const CHAVE_ACESSO = "lavrinox.accessToken";
const CHAVE_RENOVACAO = "lavrinox.refreshToken";

/** The only code that touches the stored token pair. */
export const armazemTokens = {
  getAccess(): string | null {
    return localStorage.getItem(CHAVE_ACESSO);
  },
  getRefresh(): string | null {
    return localStorage.getItem(CHAVE_RENOVACAO);
  },
  set(par: { access: string; refresh: string }): void {
    localStorage.setItem(CHAVE_ACESSO, par.access);
    localStorage.setItem(CHAVE_RENOVACAO, par.refresh);
  },
  clear(): void {
    localStorage.removeItem(CHAVE_ACESSO);
    localStorage.removeItem(CHAVE_RENOVACAO);
  },
};
