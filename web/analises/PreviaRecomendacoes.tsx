import { useMemo } from "react";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import { Card, CardContent, CardDescription, CardHeader, CardTitle, Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../app/ui";
import { PRODUTOS_PADRAO } from "../solo/catalogo";
import type { Laudo, Produto } from "../solo/tipos";
import { CaixaAviso } from "./caixas";
import { calcularPrevia } from "./previa";

const T = DICIONARIO_UI.recomendacoes;

export interface PreviaRecomendacoesProps {
  laudo: Laudo;
  produtos?: readonly Produto[];
  produtividade?: number;
}

/** Doses per sample before saving, with the calculation memory as each cell's hover text. */
export function PreviaRecomendacoes({ laudo, produtos = PRODUTOS_PADRAO, produtividade }: PreviaRecomendacoesProps) {
  const previa = useMemo(() => calcularPrevia(laudo, produtos, produtividade), [laudo, produtos, produtividade]);
  return (
    <Card>
      <CardHeader>
        <CardTitle>{T.titulo}</CardTitle>
        <CardDescription>{T.instrucao}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <CaixaAviso>{T.avisoRT}</CaixaAviso>
        <div className="max-h-[28rem] overflow-auto rounded-md border">
          <Table>
            <TableHeader>
              <TableRow>
                <TableHead>{T.colZona}</TableHead>
                <TableHead>{T.colTalhao}</TableHead>
                {produtos.map((p) => (
                  <TableHead key={p.id} className="text-right">
                    {p.nome} ({p.unidade})
                  </TableHead>
                ))}
              </TableRow>
            </TableHeader>
            <TableBody>
              {previa.linhas.map((linha) => (
                <TableRow key={linha.id}>
                  <TableCell className="font-medium">{linha.id}</TableCell>
                  <TableCell>{linha.talhao || T.semValor}</TableCell>
                  {linha.celulas.map((c, i) => (
                    <TableCell key={produtos[i].id} className="text-right tabular-nums" title={c.detalhamento || undefined}>
                      {c.texto ?? T.semValor}
                    </TableCell>
                  ))}
                </TableRow>
              ))}
            </TableBody>
          </Table>
        </div>
        {previa.avisos.length > 0 && (
          <CaixaAviso>
            <p className="font-semibold">{T.avisosTitulo}</p>
            <ul className="list-disc pl-5">
              {previa.avisos.map((a) => (
                <li key={a}>{a}</li>
              ))}
            </ul>
          </CaixaAviso>
        )}
      </CardContent>
    </Card>
  );
}
