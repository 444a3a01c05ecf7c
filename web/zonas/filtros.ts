import type { GradeClasses } from "./tipos";

/** 3 × 3 majority filter; ties keep the cell's own class, then the lowest class. */
export function filtroMaioria(grade: GradeClasses, passes = 2): GradeClasses {
  const { largura, altura } = grade;
  let atual = grade.classes;
  const conta = new Uint16Array(9);
  for (let p = 0; p < passes; p++) {
    const saida = new Uint8Array(atual.length);
    for (let y = 0; y < altura; y++)
      for (let x = 0; x < largura; x++) {
        const i = y * largura + x;
        const propria = atual[i];
        if (propria === 0) continue;
        conta.fill(0);
        for (let dy = -1; dy <= 1; dy++) {
          const yy = y + dy;
          if (yy < 0 || yy >= altura) continue;
          for (let dx = -1; dx <= 1; dx++) {
            const xx = x + dx;
            if (xx < 0 || xx >= largura) continue;
            const c = atual[yy * largura + xx];
            if (c > 0) conta[c]++;
          }
        }
        let melhor = propria;
        for (let c = 1; c <= 8; c++) if (c !== propria && conta[c] > conta[melhor]) melhor = c;
        saida[i] = melhor;
      }
    atual = saida;
  }
  return { largura, altura, classes: atual };
}

/** Regions (4-connected) smaller than the minimum take the class they touch most. */
export function absorverRegioesPequenas(grade: GradeClasses, minCelulas: number): GradeClasses {
  const { largura, altura } = grade;
  const classes = grade.classes.slice();
  const n = classes.length;
  const visitado = new Uint8Array(n);
  const fila = new Int32Array(n);
  const toques = new Uint32Array(9);
  for (let passe = 0; passe < 3; passe++) {
    visitado.fill(0);
    let mudou = false;
    for (let inicio = 0; inicio < n; inicio++) {
      const c = classes[inicio];
      if (c === 0 || visitado[inicio]) continue;
      toques.fill(0);
      let fim = 0;
      fila[fim++] = inicio;
      visitado[inicio] = 1;
      for (let k = 0; k < fim; k++) {
        const i = fila[k];
        const x = i % largura;
        for (let v = 0; v < 4; v++) {
          const j = v === 0 ? (x > 0 ? i - 1 : -1) : v === 1 ? (x < largura - 1 ? i + 1 : -1) : v === 2 ? i - largura : i + largura;
          if (j < 0 || j >= n) continue;
          const cj = classes[j];
          if (cj === c) {
            if (!visitado[j]) {
              visitado[j] = 1;
              fila[fim++] = j;
            }
          } else if (cj > 0) toques[cj]++;
        }
      }
      if (fim >= minCelulas) continue;
      let destino = 0;
      for (let k = 1; k <= 8; k++) if (toques[k] > (destino === 0 ? 0 : toques[destino])) destino = k;
      if (destino === 0) continue;
      for (let k = 0; k < fim; k++) classes[fila[k]] = destino;
      mudou = true;
    }
    if (!mudou) break;
  }
  return { largura, altura, classes };
}
