import { textos } from "../app/textos/textos";
import { corNdvi } from "../zonas/ndvi";

const AMOSTRAS = [0.15, 0.3, 0.45, 0.6, 0.75, 0.9];

export function LegendaNdvi() {
  return (
    <div className="flex items-center gap-2 text-xs text-muted-foreground">
      <span>{textos.monMenosVigor}</span>
      <div className="flex overflow-hidden rounded-full">
        {AMOSTRAS.map((v) => (
          <span key={v} className="h-3 w-6" style={{ backgroundColor: corNdvi(v) ?? undefined }} data-ndvi={v} />
        ))}
      </div>
      <span>{textos.monMaisVigor}</span>
    </div>
  );
}
