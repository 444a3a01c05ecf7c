import { useEffect, useMemo, useState, type ReactNode } from "react";
import { ChevronLeft, ChevronRight, Search } from "lucide-react";
import { textos } from "../textos/textos";
import {
  Button,
  Card,
  CardContent,
  Input,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  cn,
} from "../ui";
import { paginar } from "./paginacao";

export interface Coluna<T> {
  titulo: string;
  className?: string;
  render: (item: T) => ReactNode;
}

export interface ListaPaginadaProps<T extends { id: string }> {
  itens: T[] | null;
  colunas: Coluna<T>[];
  buscar: (item: T, q: string) => boolean;
  buscaPlaceholder: string;
  filtros?: ReactNode;
  renderAcoes?: (item: T) => ReactNode;
  vazio: ReactNode;
}

export function ListaPaginada<T extends { id: string }>({
  itens,
  colunas,
  buscar,
  buscaPlaceholder,
  filtros,
  renderAcoes,
  vazio,
}: ListaPaginadaProps<T>) {
  const [busca, setBusca] = useState("");
  const [pagina, setPagina] = useState(1);
  useEffect(() => setPagina(1), [busca, itens]);
  const { filtrados, linhas, paginaAtual, totalPaginas } = useMemo(
    () => paginar(itens, busca, buscar, pagina),
    [itens, busca, buscar, pagina],
  );

  return (
    <Card>
      <CardContent className="space-y-4 p-5">
        <div className="flex flex-wrap items-center gap-3">
          <div className="relative w-full flex-1 sm:max-w-xs">
            <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
            <Input className="pl-9" value={busca} placeholder={buscaPlaceholder} onChange={(e) => setBusca(e.target.value)} />
          </div>
          {filtros}
        </div>
        {itens === null ? (
          <div className="space-y-2">
            {[0, 1, 2, 3].map((i) => (
              <Skeleton key={i} className="h-11 w-full" />
            ))}
          </div>
        ) : filtrados.length === 0 ? (
          <p className="py-10 text-center text-sm text-muted-foreground">{itens.length === 0 ? vazio : textos.cadVazioBusca}</p>
        ) : (
          <>
            <Table>
              <TableHeader>
                <TableRow>
                  {colunas.map((c) => (
                    <TableHead key={c.titulo} className={c.className}>
                      {c.titulo}
                    </TableHead>
                  ))}
                  {renderAcoes && <TableHead className="text-right">{textos.cadAcoes}</TableHead>}
                </TableRow>
              </TableHeader>
              <TableBody>
                {linhas.map((item) => (
                  <TableRow key={item.id}>
                    {colunas.map((c) => (
                      <TableCell key={c.titulo} className={c.className}>
                        {c.render(item)}
                      </TableCell>
                    ))}
                    {renderAcoes && (
                      <TableCell className="text-right">
                        <div className="flex justify-end gap-1">{renderAcoes(item)}</div>
                      </TableCell>
                    )}
                  </TableRow>
                ))}
              </TableBody>
            </Table>
            <div className="flex items-center justify-between pt-2">
              <span className="text-sm text-muted-foreground">
                {textos.cadTotal(filtrados.length)} · {textos.cadPagina(paginaAtual, totalPaginas)}
              </span>
              <div className={cn("flex gap-2")}>
                <Button
                  variant="outline"
                  size="sm"
                  disabled={paginaAtual <= 1}
                  onClick={() => setPagina((p) => Math.max(1, p - 1))}
                >
                  <ChevronLeft />
                  {textos.cadAnterior}
                </Button>
                <Button
                  variant="outline"
                  size="sm"
                  disabled={paginaAtual >= totalPaginas}
                  onClick={() => setPagina((p) => Math.min(totalPaginas, p + 1))}
                >
                  {textos.cadProxima}
                  <ChevronRight />
                </Button>
              </div>
            </div>
          </>
        )}
      </CardContent>
    </Card>
  );
}
