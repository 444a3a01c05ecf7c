import { Skeleton, TableCell, TableRow } from "../app/ui";

/** The table's one row before the first answer (a skeleton) or for an empty answer; null otherwise. */
export function LinhaEstado({ lista, colunas, vazio }: { lista: readonly unknown[] | null; colunas: number; vazio: string }) {
  if (lista !== null && lista.length > 0) return null;
  return (
    <TableRow>
      {lista === null ? (
        <TableCell colSpan={colunas}>
          <Skeleton className="h-8 w-full" />
        </TableCell>
      ) : (
        <TableCell colSpan={colunas} className="text-center text-muted-foreground">
          {vazio}
        </TableCell>
      )}
    </TableRow>
  );
}
