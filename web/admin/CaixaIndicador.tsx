import type { ReactNode } from "react";
import { Card, CardContent } from "../app/ui";

export function CaixaIndicador({ rotulo, valor, dica }: { rotulo: string; valor: ReactNode; dica?: ReactNode }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-xs font-medium uppercase tracking-wide text-muted-foreground">{rotulo}</div>
        <div className="mt-1 text-2xl font-extrabold tabular-nums">{valor}</div>
        {dica !== undefined && <div className="text-xs text-muted-foreground">{dica}</div>}
      </CardContent>
    </Card>
  );
}
