import { ALTURA_GRAFICO, EIXOS, LARGURA_GRAFICO, geometriaGrafico, type PontoGrafico } from "./graficoLinha";

export type { PontoGrafico } from "./graficoLinha";

/** Small line chart drawn in its own 640 × 240 units, fitted into a 240-pixel-high box. */
export function GraficoLinha({ pontos, casas }: { pontos: readonly PontoGrafico[]; casas: number }) {
  if (pontos.length === 0) return null;
  const g = geometriaGrafico(pontos, casas);
  const { esquerda, direita, topo, base } = EIXOS;
  return (
    <svg
      viewBox={`0 0 ${LARGURA_GRAFICO} ${ALTURA_GRAFICO}`}
      width="100%"
      height={ALTURA_GRAFICO}
      preserveAspectRatio="xMidYMid meet"
      role="img"
      data-grafico-linha=""
    >
      <g className="stroke-border" strokeWidth={1}>
        <line x1={esquerda} y1={topo} x2={esquerda} y2={base} />
        <line x1={esquerda} y1={base} x2={direita} y2={base} />
      </g>
      <g className="fill-muted-foreground" fontSize={11} textAnchor="end">
        <text x={38} y={28} data-limite="topo">
          {g.textoTopo}
        </text>
        <text x={38} y={210} data-limite="base">
          {g.textoBase}
        </text>
      </g>
      <polyline
        points={g.pontos.map((p) => `${p.x},${p.y}`).join(" ")}
        fill="none"
        className="stroke-primary"
        strokeWidth={2.5}
        strokeLinejoin="round"
        strokeLinecap="round"
      />
      {g.pontos.map((p, i) => (
        <g key={i}>
          <circle cx={p.x} cy={p.y} r={g.raio} className="fill-primary" />
          {g.comValores && (
            <text x={p.x} y={p.y - 10} fontSize={11} fontWeight={600} textAnchor="middle" className="fill-foreground" data-valor="">
              {p.texto}
            </text>
          )}
        </g>
      ))}
      <g className="fill-muted-foreground" fontSize={11} textAnchor="middle">
        {g.rotulos.map((r, i) => (
          <text key={i} x={r.x} y={226} data-rotulo="">
            {r.texto}
          </text>
        ))}
      </g>
    </svg>
  );
}
