import { useEffect, useState } from "react";
import { LayoutDashboard } from "lucide-react";
import { api } from "../api/cliente";
import type { GraficosPlataforma, MetricasPlataforma } from "../api/tipos";
import { GraficoLinha } from "../app/comum/GraficoLinha";
import { Card, CardContent, CardHeader, CardTitle, Skeleton } from "../app/ui";
import { CaixaIndicador } from "./CaixaIndicador";
import { rotuloMes } from "./plataforma";

export function PainelPlataforma() {
  const [metricas, setMetricas] = useState<MetricasPlataforma | null>(null);
  const [graficos, setGraficos] = useState<GraficosPlataforma | null>(null);

  useEffect(() => {
    let vivo = true;
    // Each area keeps its placeholders when its load fails.
    api.platform.metricas.query().then((m) => vivo && setMetricas(m), () => {});
    api.platform.graficos.query().then((g) => vivo && setGraficos(g), () => {});
    return () => {
      vivo = false;
    };
  }, []);

  return (
    <div className="space-y-6">
      <div>
        <h1 className="flex items-center gap-2 text-2xl font-extrabold">
          <LayoutDashboard className="h-6 w-6 text-primary" />
          Dashboard
        </h1>
        <p className="text-muted-foreground">Visão geral da plataforma Lavrinox.</p>
      </div>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        {metricas === null ? (
          [0, 1, 2, 3].map((i) => <Skeleton key={i} className="h-20" />)
        ) : (
          <>
            <CaixaIndicador
              rotulo="Usuários"
              valor={metricas.usuarios}
              dica={`${metricas.usuariosAtivos} ativos · ${metricas.usuariosNovos} novos (30d)`}
            />
            <CaixaIndicador rotulo="Organizações" valor={metricas.organizacoes} dica={`${metricas.produtores} produtores`} />
            <CaixaIndicador rotulo="Análises" valor={metricas.analises} dica={`${metricas.analisesAssinadas} assinadas`} />
            <CaixaIndicador rotulo="Ativos (7d)" valor={metricas.ativos7d} dica="usuários com atividade" />
          </>
        )}
      </div>
      <div className="grid gap-3 lg:grid-cols-2">
        {graficos === null ? (
          <Skeleton className="h-72" />
        ) : (
          <Card>
            <CardHeader>
              <CardTitle className="text-base">Análises criadas (por mês)</CardTitle>
            </CardHeader>
            <CardContent>
              <GraficoLinha pontos={graficos.meses.map((m) => ({ label: rotuloMes(m.mes), value: m.analises }))} casas={0} />
            </CardContent>
          </Card>
        )}
      </div>
    </div>
  );
}
