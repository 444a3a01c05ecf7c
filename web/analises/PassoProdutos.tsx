import { useMemo } from "react";
import { textos } from "../app/textos/textos";
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Checkbox } from "../app/ui";
import { anexarExpressoesFormula } from "../solo/formula";
import { rotuloFormula } from "../solo/seletores";
import type { Formula, Laudo, Produto } from "../solo/tipos";
import { PreviaRecomendacoes } from "./PreviaRecomendacoes";

export interface PassoProdutosProps {
  laudo: Laudo | null;
  produtos: readonly Produto[];
  formulas: readonly Formula[];
  recomendados: ReadonlySet<string>;
  selecionados: ReadonlySet<string>;
  /** A change made by the user. */
  onSelecionar(selecao: ReadonlySet<string>): void;
  produtividade?: number;
}

/** The organisation's products to check for this analysis, with the preview of their doses. */
export function PassoProdutos({ laudo, produtos, formulas, recomendados, selecionados, onSelecionar, produtividade }: PassoProdutosProps) {
  const escolhidos = useMemo(
    () => anexarExpressoesFormula(produtos.filter((p) => selecionados.has(p.id)), formulas),
    [produtos, formulas, selecionados],
  );
  const alternar = (id: string, marcado: boolean) => {
    const nova = new Set(selecionados);
    if (marcado) nova.add(id);
    else nova.delete(id);
    onSelecionar(nova);
  };

  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>{textos.produtosAnaliseTitulo}</CardTitle>
          <CardDescription>{textos.insumosSelecionarDica}</CardDescription>
          <div className="flex flex-wrap gap-2 pt-2">
            {laudo && (
              <Button type="button" variant="outline" size="sm" onClick={() => onSelecionar(new Set(recomendados))}>
                {textos.marcarRecomendados}
              </Button>
            )}
            <Button type="button" variant="outline" size="sm" onClick={() => onSelecionar(new Set(produtos.map((p) => p.id)))}>
              {textos.selecionarTodos}
            </Button>
            <Button type="button" variant="ghost" size="sm" onClick={() => onSelecionar(new Set())}>
              {textos.limparSelecao}
            </Button>
          </div>
        </CardHeader>
        <CardContent>
          {produtos.length === 0 ? (
            <p className="text-sm text-muted-foreground">{textos.insumosVazioConta}</p>
          ) : (
            <ul className="divide-y">
              {produtos.map((p) => (
                <li key={p.id} className="flex items-center gap-3 py-2">
                  <Checkbox
                    id={`insumo-${p.id}`}
                    checked={selecionados.has(p.id)}
                    onCheckedChange={(v) => alternar(p.id, v === true)}
                  />
                  <label htmlFor={`insumo-${p.id}`} className="flex flex-1 flex-wrap items-center gap-2 text-sm">
                    <span className="font-medium">{p.nome}</span>
                    <span className="text-muted-foreground">
                      {p.unidade} · {rotuloFormula(p, formulas)}
                    </span>
                    {laudo && !recomendados.has(p.id) && <Badge variant="muted">{textos.insumoNaoPede}</Badge>}
                  </label>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
      {laudo && escolhidos.length > 0 && <PreviaRecomendacoes laudo={laudo} produtos={escolhidos} produtividade={produtividade} />}
    </div>
  );
}
