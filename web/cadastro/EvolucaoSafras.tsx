import { useState } from "react";
import { FileDown, TrendingUp } from "lucide-react";
import { toast } from "sonner";
import { GraficoLinha } from "../app/comum/GraficoLinha";
import { mensagemDeErro } from "../app/comum/erros";
import { Button, Card, CardContent, CardHeader, CardTitle, cn } from "../app/ui";
import { exportarEvolucao } from "../relatorios/exportarEvolucao";
import type { ResumoAnalise } from "../solo/motor";
import type { ChaveParametro } from "../solo/tipos";
import { PARAMETROS_HISTORICO, rotuloSafra, type AnaliseHistorico } from "./historico";

export interface EvolucaoSafrasProps {
  /** The field's analyses, oldest first. */
  serie: readonly AnaliseHistorico[];
  resumos: ReadonlyMap<string, ResumoAnalise>;
  nomeTalhao: string | undefined;
}

export function EvolucaoSafras({ serie, resumos, nomeTalhao }: EvolucaoSafrasProps) {
  const [chave, setChave] = useState<ChaveParametro>("phCaCl2");
  const [gerando, setGerando] = useState(false);
  const parametro = PARAMETROS_HISTORICO.find((p) => p.chave === chave) ?? PARAMETROS_HISTORICO[0];

  const pontos = serie.flatMap((a) => {
    const v = resumos.get(a.id)?.laudo[chave];
    return v === undefined ? [] : [{ label: rotuloSafra(a), value: v }];
  });

  async function exportar() {
    const itens = serie.flatMap((a) => {
      const r = resumos.get(a.id);
      return r ? [{ rotulo: rotuloSafra(a), laudo: r.laudo }] : [];
    });
    if (itens.length < 2) return;
    setGerando(true);
    try {
      await exportarEvolucao({ nomeTalhao: nomeTalhao || "talhao", itens });
    } catch (erro) {
      toast.error(mensagemDeErro(erro, "Não foi possível gerar o relatório."));
    } finally {
      setGerando(false);
    }
  }

  return (
    <Card>
      <CardHeader className="space-y-3">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <CardTitle className="flex items-center gap-2 text-base">
            <TrendingUp className="h-5 w-5 text-primary" />
            Evolução ao longo das safras
          </CardTitle>
          <Button variant="outline" size="sm" disabled={gerando} onClick={exportar}>
            <FileDown />
            {gerando ? "Gerando…" : "Exportar PDF"}
          </Button>
        </div>
        <div className="flex flex-wrap gap-2">
          {PARAMETROS_HISTORICO.map((p) => (
            <button
              key={p.chave}
              type="button"
              aria-pressed={p.chave === chave}
              onClick={() => setChave(p.chave)}
              className={cn(
                "rounded-full border px-3 py-1 text-xs font-medium transition-colors",
                p.chave === chave ? "border-primary bg-primary/10 text-primary" : "text-muted-foreground hover:bg-accent",
              )}
            >
              {p.rotulo}
            </button>
          ))}
        </div>
      </CardHeader>
      <CardContent>
        {pontos.length < 2 ? (
          <p className="py-8 text-center text-sm text-muted-foreground">
            Dados insuficientes de {parametro.rotulo} para traçar a evolução.
          </p>
        ) : (
          <GraficoLinha pontos={pontos} casas={parametro.casas} />
        )}
      </CardContent>
    </Card>
  );
}
