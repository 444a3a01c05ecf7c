import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { api, armazemTokens } from "./cliente";
import type { ParTokens, Sessao } from "./tipos";

export type { Sessao } from "./tipos";

export interface DadosRegistro {
  nome: string;
  email: string;
  senha: string;
  organizacaoNome: string;
}

export interface ValorAuth {
  sessao: Sessao | null;
  carregando: boolean;
  login(email: string, senha: string): Promise<Sessao>;
  register(dados: DadosRegistro): Promise<Sessao>;
  logout(): void;
  switchOrg(orgId: string): Promise<Sessao>;
  recarregar(): Promise<Sessao>;
}

const ContextoAuth = createContext<ValorAuth | null>(null);

function guardar(par: ParTokens) {
  armazemTokens.set({ access: par.accessToken, refresh: par.refreshToken });
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [sessao, setSessao] = useState<Sessao | null>(null);
  const [carregando, setCarregando] = useState(true);
  const verificado = useRef(false);

  const carregarSessao = useCallback(async () => {
    const atual = await api.auth.me.query();
    setSessao(atual);
    return atual;
  }, []);

  useEffect(() => {
    // Strict mode mounts twice in development; the start-up check runs once.
    if (verificado.current) return;
    verificado.current = true;
    if (!armazemTokens.getAccess()) {
      setCarregando(false);
      return;
    }
    carregarSessao()
      .catch(() => {
        armazemTokens.clear();
        setSessao(null);
      })
      .finally(() => setCarregando(false));
  }, [carregarSessao]);

  const valor = useMemo<ValorAuth>(
    () => ({
      sessao,
      carregando,
      async login(email, senha) {
        guardar(await api.auth.login.mutate({ email, senha }));
        return carregarSessao();
      },
      async register(dados) {
        guardar(await api.auth.register.mutate(dados));
        return carregarSessao();
      },
      logout() {
        armazemTokens.clear();
        setSessao(null);
      },
      async switchOrg(orgId) {
        guardar(await api.auth.switchOrg.mutate({ orgId }));
        return carregarSessao();
      },
      recarregar: carregarSessao,
    }),
    [sessao, carregando, carregarSessao],
  );

  return <ContextoAuth.Provider value={valor}>{children}</ContextoAuth.Provider>;
}

export function useAuth(): ValorAuth {
  const valor = useContext(ContextoAuth);
  if (!valor) throw new Error("useAuth deve ser usado dentro de <AuthProvider>");
  return valor;
}
