import { useMemo } from "react";
import { textos } from "../app/textos/textos";
import {
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Table,
  TableBody,
  TableCell,
  TableFooter,
  TableHead,
  TableHeader,
  TableRow,
} from "../app/ui";
import type { Zona } from "../geo/tipos";
import { casasDoTotal } from "./campoDose";
import { numeroBr } from "./formato";
import { resumoDoTalhao } from "./resumo";

const SEM_VALOR = "—";

/** Area of each zone and, for the property on the map, each zone's value and total. */
export function ResumoTalhao({ zonas, campo }: { zonas: readonly Zona[]; campo: string }) {
  const resumo = useMemo(() => resumoDoTalhao(zonas, campo), [zonas, campo]);
  if (zonas.length === 0) return null;
  const casas = casasDoTotal(resumo.unidade);
  const emMil = resumo.unidade === "kg" ? " t" : resumo.unidade === "g" ? " kg" : null;

  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-base">{textos.resumoTitulo}</CardTitle>
        <CardDescription>{textos.resumoInstrucao}</CardDescription>
      </CardHeader>
      <CardContent>
        <div className="max-h-72 overflow-auto rounded-md border">
          <Table>
            <TableHeader>
              <TableRow>
                <TableHead>{textos.colZona}</TableHead>
                <TableHead className="text-right">{textos.colArea}</TableHead>
                {campo && <TableHead className="text-right">{textos.colValor}</TableHead>}
                {campo && <TableHead className="text-right">Total ({resumo.unidade})</TableHead>}
              </TableRow>
            </TableHeader>
            <TableBody>
              {resumo.linhas.map((l) => (
                <TableRow key={l.zona.id}>
                  <TableCell>{l.nome}</TableCell>
                  <TableCell className="text-right tabular-nums">{numeroBr(l.areaHa)}</TableCell>
                  {campo && <TableCell className="text-right tabular-nums">{l.valor === null ? SEM_VALOR : numeroBr(l.valor)}</TableCell>}
                  {campo && (
                    <TableCell className="text-right tabular-nums">{l.total === null ? SEM_VALOR : numeroBr(l.total, casas)}</TableCell>
                  )}
                </TableRow>
              ))}
            </TableBody>
            <TableFooter>
              <TableRow>
                <TableCell className="font-semibold">{textos.areaTotal}</TableCell>
                <TableCell className="text-right font-semibold tabular-nums">{numeroBr(resumo.areaTotal)}</TableCell>
                {campo && <TableCell />}
                {campo && (
                  <TableCell className="text-right font-semibold tabular-nums">
                    {numeroBr(resumo.somaTotais, casas)} {resumo.unidade}
                    {emMil && ` (${numeroBr(resumo.somaTotais / 1000)}${emMil})`}
                  </TableCell>
                )}
              </TableRow>
            </TableFooter>
          </Table>
        </div>
      </CardContent>
    </Card>
  );
}
