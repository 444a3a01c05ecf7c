/** Decorative drawing of fields seen from above. */
export function MosaicoTalhoes({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 400 300" fill="none" aria-hidden="true" className={className}>
      <g stroke="#ffffff" strokeOpacity={0.35} strokeWidth={2} strokeLinejoin="round">
        <path d="M20 60 L180 15 L200 120 L150 180 Z" fill="#4ade80" fillOpacity={0.55} />
        <path d="M180 15 L380 50 L280 180 L200 120 Z" fill="#a3e635" fillOpacity={0.5} />
        <path d="M380 50 L390 210 L230 290 L280 180 Z" fill="#facc15" fillOpacity={0.45} />
        <path d="M20 60 L150 180 L30 250 Z" fill="#fb923c" fillOpacity={0.45} />
        <path d="M150 180 L200 120 L280 180 L230 290 L30 250 Z" fill="#22c55e" fillOpacity={0.5} />
      </g>
      <g fill="#ffffff" fillOpacity={0.6}>
        <circle cx={120} cy={90} r={4} />
        <circle cx={270} cy={90} r={4} />
        <circle cx={320} cy={190} r={4} />
        <circle cx={90} cy={200} r={4} />
        <circle cx={200} cy={210} r={4} />
      </g>
    </svg>
  );
}
