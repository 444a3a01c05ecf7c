// Placeholder until the zone map lands on main.
export function MapaZonas(props: { resultado?: { zonas: unknown[] } | null; cheio?: boolean; coloracao?: { campo: string }; onZonaClick?(id: string): void; zonaSelecionadaId?: string }) {
  return <div data-mapa-temporario className={props.cheio ? "h-full w-full bg-muted" : "h-[560px] w-full bg-muted"} />;
}
