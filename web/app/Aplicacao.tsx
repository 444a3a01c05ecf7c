import { useState } from "react";
import { RouterProvider, createHashRouter } from "react-router-dom";
import { AuthProvider, useAuth } from "../api/sessao";
import { ConfirmProvider } from "./comum/Confirmacao";
import { PaginaLogin } from "./login/PaginaLogin";
import { RotasAplicacao } from "./RotasAplicacao";
import { prepararTela } from "./rotas";
import { DICIONARIO_UI } from "./textos/dicionario";

/** Chooses between the start-up wait, the sign-in screen and the signed-in application. */
export function GuardaSessao() {
  const { sessao, carregando } = useAuth();
  if (carregando) {
    return <div className="flex min-h-screen items-center justify-center text-muted-foreground">{DICIONARIO_UI.app.carregando}</div>;
  }
  return sessao ? <RotasAplicacao /> : <PaginaLogin />;
}

// A data router, so that leaving a screen with unsaved work can be held back; the route table
// itself lives below the gate. Each navigation starts what its screen asks for first: a new
// location each (a typed or a scripted address has no key of its own, every one "default").
export function criarRoteador() {
  const roteador = createHashRouter([{ path: "*", element: <GuardaSessao /> }]);
  let atual = roteador.state.location;
  roteador.subscribe(({ location }) => {
    if (location === atual) return;
    atual = location;
    prepararTela(location.pathname, () => roteador.state.location === location);
  });
  return roteador;
}

export function Aplicacao() {
  const [roteador] = useState(criarRoteador);
  return (
    <AuthProvider>
      <ConfirmProvider>
        <RouterProvider router={roteador} />
      </ConfirmProvider>
    </AuthProvider>
  );
}
