import type { ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router-dom";
import { temPapelMinimo } from "../api/modelo";
import { useAuth } from "../api/sessao";
import { ErrorBoundary } from "./ErrorBoundary";
import { LayoutPrincipal } from "./shell/LayoutPrincipal";
import { EmConstrucao } from "./paginas/EmConstrucao";
import { SemOrganizacao } from "./paginas/SemOrganizacao";

function Guarda({ permitido, destino, children }: { permitido: boolean; destino: string; children: ReactNode }) {
  return permitido ? <>{children}</> : <Navigate to={destino} replace />;
}

/** The signed-in application: shell, error panel and the route table with its role guards. */
export function RotasAplicacao() {
  const { sessao } = useAuth();
  const admin = !!sessao?.isPlatformAdmin;
  const membro = !!sessao?.orgAtual;
  const role = sessao?.orgAtual?.role;
  const adminOrg = membro && temPapelMinimo(role, "ADMIN");
  const agronomo = membro && temPapelMinimo(role, "AGRONOMO");

  const inicio = admin ? <Navigate to="/admin" replace /> : membro ? <EmConstrucao titulo="Início" /> : <SemOrganizacao />;

  return (
    <LayoutPrincipal>
      <ErrorBoundary>
        <Routes>
          <Route path="/" element={inicio} />
          <Route path="/produtores" element={<EmConstrucao titulo="Produtores" />} />
          <Route path="/fazendas" element={<EmConstrucao titulo="Fazendas" />} />
          <Route path="/talhoes" element={<EmConstrucao titulo="Talhões" />} />
          <Route path="/talhoes/:id" element={<EmConstrucao titulo="Talhão" />} />
          <Route path="/talhoes/:id/:aba" element={<EmConstrucao titulo="Talhão" />} />
          <Route
            path="/zonas/novo"
            element={
              <Guarda permitido={agronomo} destino="/talhoes">
                <EmConstrucao titulo="Editor de zonas" />
              </Guarda>
            }
          />
          <Route
            path="/zonas/:id/editar"
            element={
              <Guarda permitido={agronomo} destino="/talhoes">
                <EmConstrucao titulo="Editor de zonas" />
              </Guarda>
            }
          />
          <Route path="/zonas/:id" element={<EmConstrucao titulo="Zoneamento" />} />
          <Route path="/analises" element={<EmConstrucao titulo="Análises" />} />
          <Route
            path="/analises/nova"
            element={
              <Guarda permitido={agronomo} destino="/analises">
                <EmConstrucao titulo="Nova análise" />
              </Guarda>
            }
          />
          <Route path="/analises/:id" element={<EmConstrucao titulo="Análise" />} />
          <Route path="/insumos" element={<EmConstrucao titulo="Insumos" />} />
          <Route path="/formulas" element={<EmConstrucao titulo="Fórmulas" />} />
          <Route
            path="/equipe"
            element={
              <Guarda permitido={adminOrg} destino="/">
                <EmConstrucao titulo="Equipe" />
              </Guarda>
            }
          />
          <Route
            path="/admin"
            element={
              <Guarda permitido={admin} destino="/">
                <EmConstrucao titulo="Dashboard" />
              </Guarda>
            }
          />
          <Route
            path="/admin/usuarios"
            element={
              <Guarda permitido={admin} destino="/">
                <EmConstrucao titulo="Usuários" />
              </Guarda>
            }
          />
          <Route
            path="/admin/orgs"
            element={
              <Guarda permitido={admin} destino="/">
                <EmConstrucao titulo="Organizações" />
              </Guarda>
            }
          />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Routes>
      </ErrorBoundary>
    </LayoutPrincipal>
  );
}
