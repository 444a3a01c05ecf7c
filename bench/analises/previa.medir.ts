// The wizard's preview recompute: every product's dose for every sample, as the products step
// shows it after each change of the selection or the yield.
import { it } from "vitest";
import { calcularPrevia } from "../../web/analises/previa";
import { laudoDeTeste, mediana, ms, produtosDeTeste } from "./dados";

it("prévia do assistente", () => {
  const laudo = laudoDeTeste(500);
  const produtos = produtosDeTeste(12);
  const tempos: number[] = [];
  for (let i = 0; i < 15; i++) {
    const inicio = performance.now();
    calcularPrevia(laudo, produtos, i % 2 ? 3.6 : undefined);
    tempos.push(performance.now() - inicio);
  }
  console.log(`previa: 500 amostras × 12 insumos: mediana ${ms(mediana(tempos.slice(3)))} (primeira ${ms(tempos[0])}, ${tempos.length} rodadas)`);
});
