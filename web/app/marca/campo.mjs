// Aerial view of farmland for the sign-in panel, drawn from a seeded pseudo-random layout.

function aleatorio(semente) {
  let s = semente >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const CULTURAS = [
  { base: "#3f6b2a", linha: "#2f5520" },
  { base: "#557a2e", linha: "#43661f" },
  { base: "#6f8f34", linha: "#5b7a26" },
  { base: "#2e5a2a", linha: "#244a21" },
  { base: "#8a8a3c", linha: "#76762f" },
  { base: "#a58f4f", linha: "#8f7a3f" },
  { base: "#7a5b3c", linha: "#684b30" },
  { base: "#4b7f3a", linha: "#3b6a2d" },
];

export function svgCampo(largura, altura, semente = 7) {
  const r = aleatorio(semente);
  const colunas = 7;
  const linhas = 9;
  const margem = 160;
  const passoX = (largura + 2 * margem) / colunas;
  const passoY = (altura + 2 * margem) / linhas;
  const nos = [];
  for (let j = 0; j <= linhas; j++) {
    const linha = [];
    for (let i = 0; i <= colunas; i++) {
      const borda = i === 0 || j === 0 || i === colunas || j === linhas;
      const jx = borda ? 0 : (r() - 0.5) * passoX * 0.55;
      const jy = borda ? 0 : (r() - 0.5) * passoY * 0.55;
      linha.push([i * passoX - margem + jx, j * passoY - margem + jy]);
    }
    nos.push(linha);
  }
  const padroes = [];
  const talhoes = [];
  let n = 0;
  for (let j = 0; j < linhas; j++) {
    for (let i = 0; i < colunas; i++) {
      const cultura = CULTURAS[Math.floor(r() * CULTURAS.length)];
      const angulo = Math.round(r() * 180);
      const passo = 5 + Math.round(r() * 5);
      const id = "p" + n++;
      padroes.push(
        `<pattern id="${id}" width="${passo}" height="${passo}" patternUnits="userSpaceOnUse" patternTransform="rotate(${angulo})">` +
          `<rect width="${passo}" height="${passo}" fill="${cultura.base}"/>` +
          `<rect width="${Math.max(1.5, passo * 0.38).toFixed(1)}" height="${passo}" fill="${cultura.linha}"/></pattern>`,
      );
      const q = [nos[j][i], nos[j][i + 1], nos[j + 1][i + 1], nos[j + 1][i]];
      const pontos = q.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(" ");
      talhoes.push(`<polygon points="${pontos}" fill="url(#${id})"/>`);
      if (r() < 0.1) {
        // a pivot circle inside the field
        const cx = (q[0][0] + q[2][0]) / 2;
        const cy = (q[0][1] + q[2][1]) / 2;
        const raio = Math.min(passoX, passoY) * (0.28 + r() * 0.1);
        talhoes.push(
          `<circle cx="${cx.toFixed(1)}" cy="${cy.toFixed(1)}" r="${raio.toFixed(1)}" fill="#5f8f2f" stroke="#30511f" stroke-width="2"/>` +
            `<circle cx="${cx.toFixed(1)}" cy="${cy.toFixed(1)}" r="${(raio * 0.62).toFixed(1)}" fill="none" stroke="#76a33a" stroke-width="10" opacity="0.6"/>`,
        );
      }
    }
  }
  // clumps of trees along some field edges
  const arvores = [];
  for (let k = 0; k < 60; k++) {
    const j = 1 + Math.floor(r() * (linhas - 1));
    const i = Math.floor(r() * colunas);
    const [x0, y0] = nos[j][i];
    const [x1, y1] = nos[j][i + 1];
    const t = r();
    const x = x0 + (x1 - x0) * t;
    const y = y0 + (y1 - y0) * t;
    for (let m = 0; m < 5; m++) {
      const raio = 5 + r() * 9;
      arvores.push(
        `<circle cx="${(x + (r() - 0.5) * 30).toFixed(1)}" cy="${(y + (r() - 0.5) * 14).toFixed(1)}" r="${raio.toFixed(1)}" fill="${r() < 0.5 ? "#1f3d1a" : "#2a4f21"}"/>`,
      );
    }
  }
  const estradas = [];
  const cercas = [];
  for (let j = 1; j < linhas; j++) {
    const d = "M" + nos[j].map(([x, y]) => `${x.toFixed(1)} ${y.toFixed(1)}`).join(" L");
    (j % 3 === 0 ? estradas : cercas).push(d);
  }
  for (let i = 1; i < colunas; i++) {
    const d = "M" + nos.map((l) => l[i]).map(([x, y]) => `${x.toFixed(1)} ${y.toFixed(1)}`).join(" L");
    (i === 3 ? estradas : cercas).push(d);
  }
  const rio = `M${-60} ${altura * 0.18} C ${largura * 0.3} ${altura * 0.3}, ${largura * 0.2} ${altura * 0.62}, ${largura * 0.55} ${altura * 0.7} S ${largura * 0.95} ${altura * 0.86}, ${largura + 60} ${altura * 0.98}`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${largura}" height="${altura}" viewBox="0 0 ${largura} ${altura}">
  <defs>
    ${padroes.join("\n    ")}
    <filter id="textura" x="0" y="0" width="100%" height="100%">
      <feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="3" seed="4" result="ruido"/>
      <feColorMatrix in="ruido" type="saturate" values="0" result="cinza"/>
      <feComponentTransfer in="cinza" result="suave"><feFuncA type="linear" slope="0.35"/></feComponentTransfer>
      <feBlend in="SourceGraphic" in2="suave" mode="multiply"/>
    </filter>
    <filter id="manchas" x="0" y="0" width="100%" height="100%">
      <feTurbulence type="fractalNoise" baseFrequency="0.004" numOctaves="4" seed="11"/>
      <feColorMatrix type="matrix" values="0 0 0 0 0.08  0 0 0 0 0.16  0 0 0 0 0.05  0 0 0 1.1 -0.45"/>
    </filter>
    <radialGradient id="luz" cx="0.3" cy="0.2" r="0.9">
      <stop offset="0" stop-color="#fff7d6" stop-opacity="0.25"/>
      <stop offset="1" stop-color="#000" stop-opacity="0.25"/>
    </radialGradient>
  </defs>
  <g filter="url(#textura)">
    <rect width="${largura}" height="${altura}" fill="#4a6b2c"/>
    ${talhoes.join("\n    ")}
    <g fill="none" stroke="#22401a" stroke-width="7" stroke-linejoin="round" opacity="0.9">${cercas.map((d) => `<path d="${d}"/>`).join("")}</g>
    <g fill="none" stroke="#c9b48a" stroke-width="9" stroke-linejoin="round">${estradas.map((d) => `<path d="${d}"/>`).join("")}</g>
    <g opacity="0.95">${arvores.join("")}</g>
    <path d="${rio}" fill="none" stroke="#1d3b22" stroke-width="46" stroke-linecap="round"/>
    <path d="${rio}" fill="none" stroke="#2f5b62" stroke-width="18" stroke-linecap="round"/>
    <rect width="${largura}" height="${altura}" filter="url(#manchas)"/>
  </g>
  <rect width="${largura}" height="${altura}" fill="url(#luz)"/>
</svg>`;
}
