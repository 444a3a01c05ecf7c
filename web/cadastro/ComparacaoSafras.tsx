import type { ReactNode } from "react";
import { ArrowDown, ArrowRight, ArrowUp } from "lucide-react";
import { formatarNumero } from "../app/comum/formatos";
import { Card, CardContent, CardHeader, CardTitle, Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../app/ui";
import {
  PARAMETROS_HISTORICO,
  SUBIDA_PIORA,
  linhasInsumos,
  rotuloComparacao,
  variacao,
  type ParComparacao,
} from "./historico";

export interface LinhaComparacaoProps {
  rotulo: string;
  a: number | undefined;
  b: number | undefined;
  casas?: number;
  /** A rise is a worsening: it is shown in red and a fall in green. */
  subidaPiora?: boolean;
}

const valor = (v: number | undefined, casas: number) => (v === undefined ? "—" : formatarNumero(v, casas));

export function LinhaComparacao({ rotulo, a, b, casas = 2, subidaPiora = false }: LinhaComparacaoProps) {
  const v = variacao(a, b);
  let celula: ReactNode;
  if (v.tipo === "ausente") celula = "—";
  else if (v.tipo === "zero") celula = <span className="text-muted-foreground">0</span>;
  else {
    const bom = (v.tipo === "subiu") !== subidaPiora;
    const Seta = v.tipo === "subiu" ? ArrowUp : ArrowDown;
    celula = (
      <span className={"inline-flex items-center gap-1 " + (bom ? "text-emerald-600" : "text-red-600")} data-variacao={bom ? "melhora" : "piora"}>
        <Seta className="h-3.5 w-3.5" />
        {formatarNumero(v.valor, casas)}
      </span>
    );
  }
  return (
    <TableRow>
      <TableCell className="font-medium">{rotulo}</TableCell>
      <TableCell>{valor(a, casas)}</TableCell>
      <TableCell>{valor(b, casas)}</TableCell>
      <TableCell>{celula}</TableCell>
    </TableRow>
  );
}

const Titulo = ({ children }: { children: ReactNode }) => <h4 className="text-xs font-bold text-muted-foreground">{children}</h4>;

function Secao({ titulo, primeira, rotuloA, rotuloB, children }: { titulo: string; primeira: string; rotuloA: string; rotuloB: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <Titulo>{titulo}</Titulo>
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>{primeira}</TableHead>
            <TableHead>{rotuloA}</TableHead>
            <TableHead>{rotuloB}</TableHead>
            <TableHead>Variação</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>{children}</TableBody>
      </Table>
    </section>
  );
}

export function ComparacaoSafras({ par }: { par: ParComparacao }) {
  const { a, b } = par;
  const rotuloA = rotuloComparacao(a.item);
  const rotuloB = rotuloComparacao(b.item);
  const insumos = linhasInsumos(a.resumo, b.resumo);
  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex flex-wrap items-center gap-2 text-base">
          {rotuloA}
          <ArrowRight className="h-4 w-4" />
          {rotuloB}
        </CardTitle>
      </CardHeader>
      <CardContent className="space-y-5">
        <Secao titulo="Visão geral" primeira="Métrica" rotuloA={rotuloA} rotuloB={rotuloB}>
          <LinhaComparacao rotulo="Área (ha)" a={a.resumo.areaHa} b={b.resumo.areaHa} casas={2} />
          <LinhaComparacao rotulo="Zonas" a={a.resumo.nZonas} b={b.resumo.nZonas} casas={0} />
          <LinhaComparacao rotulo="Amostras" a={a.resumo.nAmostras} b={b.resumo.nAmostras} casas={0} />
        </Secao>
        <Secao titulo="Laudo — médias do talhão" primeira="Parâmetro" rotuloA={rotuloA} rotuloB={rotuloB}>
          {PARAMETROS_HISTORICO.map((p) => (
            <LinhaComparacao
              key={p.chave}
              rotulo={p.rotulo}
              a={a.resumo.laudo[p.chave]}
              b={b.resumo.laudo[p.chave]}
              casas={p.casas}
              subidaPiora={SUBIDA_PIORA.has(p.chave)}
            />
          ))}
        </Secao>
        {insumos.length === 0 ? (
          <section className="space-y-2">
            <Titulo>Insumos — total na área</Titulo>
            <p className="text-sm text-muted-foreground">Nenhum insumo recomendado nas análises selecionadas.</p>
          </section>
        ) : (
          <Secao titulo="Insumos — total na área" primeira="Insumo" rotuloA={rotuloA} rotuloB={rotuloB}>
            {insumos.map((i) => (
              <LinhaComparacao key={i.produtoId} rotulo={i.rotulo} a={i.a} b={i.b} casas={i.casas} />
            ))}
          </Secao>
        )}
      </CardContent>
    </Card>
  );
}
