import { ChevronLeft, ChevronRight } from "lucide-react";
import { textos } from "../app/textos/textos";
import { Button } from "../app/ui";

export interface PaginadorProps {
  pagina: number;
  totalPaginas: number;
  total: number;
  onMudar: (pagina: number) => void;
}

export function Paginador({ pagina, totalPaginas, total, onMudar }: PaginadorProps) {
  if (totalPaginas <= 1) return null;
  return (
    <div className="flex items-center justify-between border-t px-4 py-3">
      <span className="text-sm text-muted-foreground">
        {textos.cadTotal(total)} · {textos.cadPagina(pagina, totalPaginas)}
      </span>
      <div className="flex gap-2">
        <Button variant="outline" size="sm" disabled={pagina <= 1} onClick={() => onMudar(pagina - 1)}>
          <ChevronLeft />
          {textos.cadAnterior}
        </Button>
        <Button variant="outline" size="sm" disabled={pagina >= totalPaginas} onClick={() => onMudar(pagina + 1)}>
          {textos.cadProxima}
          <ChevronRight />
        </Button>
      </div>
    </div>
  );
}
