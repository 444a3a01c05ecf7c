import { Suspense, lazy, type ComponentType } from "react";
import { DICIONARIO_UI } from "../app/textos/dicionario";

/**
 * A screen whose module (with the map library and the analysis cards) is loaded the first time
 * the screen is shown, so the main script stays small.
 */
export function telaSobDemanda(carregar: () => Promise<ComponentType>): ComponentType {
  const Tela = lazy(async () => ({ default: await carregar() }));
  return function TelaCarregada() {
    return (
      <Suspense fallback={<p className="p-6 text-sm text-muted-foreground">{DICIONARIO_UI.app.carregando}</p>}>
        <Tela />
      </Suspense>
    );
  };
}
