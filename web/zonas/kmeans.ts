/** Class centres of one-dimensional k-means, ascending. */
export function centrosKMeans(valores: ArrayLike<number>, k: number): number[] {
  const v = Float64Array.from(valores).sort();
  const total = v.length;
  if (total === 0) return [];
  let distintos = 1;
  for (let i = 1; i < total; i++) if (v[i] !== v[i - 1]) distintos++;
  const n = Math.max(1, Math.min(k, distintos));
  let centros: number[] = [];
  for (let l = 0; l < n; l++) {
    const c = v[Math.min(total - 1, Math.floor(((l + 0.5) / n) * total))];
    if (!centros.includes(c)) centros.push(c);
  }
  const soma = new Float64Array(centros.length);
  const conta = new Float64Array(centros.length);
  for (let it = 0; it < 60; it++) {
    soma.fill(0);
    conta.fill(0);
    for (let i = 0; i < total; i++) {
      const x = v[i];
      let melhor = 0;
      let dMelhor = Math.abs(x - centros[0]);
      for (let c = 1; c < centros.length; c++) {
        const d = Math.abs(x - centros[c]);
        if (d < dMelhor) {
          dMelhor = d;
          melhor = c;
        }
      }
      soma[melhor] += x;
      conta[melhor]++;
    }
    let maiorPasso = 0;
    const novos = centros.map((c, i) => {
      const novo = conta[i] > 0 ? soma[i] / conta[i] : c;
      maiorPasso = Math.max(maiorPasso, Math.abs(novo - c));
      return novo;
    });
    centros = novos;
    if (maiorPasso < 1e-6) break;
  }
  return centros.sort((a, b) => a - b);
}
