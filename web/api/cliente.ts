import { createTRPCClient, httpLink } from "@trpc/client";
import type { RoteadorLavrinox } from "./roteador";
import { ENDERECO_SERVICO } from "./endereco";
import { armazemTokens } from "./tokens";

export { armazemTokens } from "./tokens";
export { ENDERECO_SERVICO } from "./endereco";

/** Client without bearer token or renewal; used only to renew the token pair. */
export const clienteRenovacao = createTRPCClient<RoteadorLavrinox>({
  links: [httpLink({ url: ENDERECO_SERVICO, fetch: (url, init) => globalThis.fetch(url, semSinal(init)) })],
});

let renovacaoEmCurso: Promise<boolean> | null = null;

/** Renews the token pair once for every caller waiting on a 401. */
export function renovarTokens(): Promise<boolean> {
  const refreshToken = armazemTokens.getRefresh();
  if (!refreshToken) return Promise.resolve(false);
  if (renovacaoEmCurso) return renovacaoEmCurso;
  renovacaoEmCurso = clienteRenovacao.auth.refresh
    .mutate({ refreshToken })
    .then((par) => {
      if (typeof par?.accessToken !== "string" || typeof par?.refreshToken !== "string") throw new Error("Par de tokens incompleto.");
      armazemTokens.set({ access: par.accessToken, refresh: par.refreshToken });
      return true;
    })
    .catch(() => {
      armazemTokens.clear();
      return false;
    })
    .finally(() => {
      renovacaoEmCurso = null;
    });
  return renovacaoEmCurso;
}

// The link hands an abort signal along; calls are never aborted, so it is dropped.
function semSinal(init?: RequestInit): RequestInit {
  const { signal: _signal, ...resto } = init ?? {};
  return resto;
}

function comToken(init: RequestInit): RequestInit {
  const headers = new Headers(init.headers);
  const token = armazemTokens.getAccess();
  if (token) headers.set("authorization", "Bearer " + token);
  else headers.delete("authorization");
  return { ...init, headers };
}

/** The fetch behind `api`: bearer token, and one replay after a renewal on 401. */
export async function authFetch(url: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const pedido = semSinal(init);
  const resposta = await globalThis.fetch(url, comToken(pedido));
  if (resposta.status !== 401) return resposta;
  if (!(await renovarTokens())) return resposta;
  return globalThis.fetch(url, comToken(pedido));
}

/** The one client of the Lavrinox service. */
export const api = createTRPCClient<RoteadorLavrinox>({
  links: [httpLink({ url: ENDERECO_SERVICO, fetch: authFetch })],
});
