import { useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { LoaderCircle, RefreshCw, TrendingDown, TriangleAlert } from "lucide-react";
import { api } from "../api/cliente";
import type { ImagemNdviServico } from "../api/tipos";
import { GraficoLinha } from "../app/comum/GraficoLinha";
import { formatarDataBr } from "../app/comum/formatos";
import { textos } from "../app/textos/textos";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Skeleton,
} from "../app/ui";
import { alertaQuedaNdvi, classeNdvi } from "../zonas/ndvi";
import { LegendaNdvi } from "./LegendaNdvi";
import { MapaNdvi } from "./MapaNdvi";
import { ndviTexto, rotuloMesAno } from "./monitoramento";
import { useSerieNdvi } from "./useSerieNdvi";

export function AbaMonitoramento({ fieldId }: { fieldId: string }) {
  const navigate = useNavigate();
  const { pontos, preenchendo, carregando, erro, aviso, parado, tentarNovamente } = useSerieNdvi(fieldId);
  const [escolha, setEscolha] = useState<{ fieldId: string; data: string } | null>(null);
  const [imagem, setImagem] = useState<ImagemNdviServico | null>(null);
  const [carregandoImagem, setCarregandoImagem] = useState(false);

  const datas = (pontos ?? []).map((p) => p.data).reverse();
  // A date chosen for another field does not count.
  const data = escolha?.fieldId === fieldId ? escolha.data : null;
  const maisRecente = datas[0] as string | undefined;
  useEffect(() => {
    if (data === null && maisRecente !== undefined) setEscolha({ fieldId, data: maisRecente });
  }, [data, maisRecente, fieldId]);

  useEffect(() => {
    setImagem(null);
    if (data === null) {
      setCarregandoImagem(false);
      return;
    }
    let vivo = true;
    setCarregandoImagem(true);
    api.monitoring.imagem
      .query({ fieldId, data })
      .then(
        (i) => vivo && setImagem(i),
        () => vivo && setImagem(null),
      )
      .finally(() => vivo && setCarregandoImagem(false));
    return () => {
      vivo = false;
    };
  }, [fieldId, data]);

  if (carregando) {
    return (
      <Card>
        <CardContent className="space-y-4 p-6">
          <div className="flex items-center gap-2 text-sm text-muted-foreground">
            <LoaderCircle className="h-4 w-4 animate-spin text-primary" />
            {textos.monCarregando}
          </div>
          <Skeleton className="h-64 w-full" />
        </CardContent>
      </Card>
    );
  }

  if (erro !== null || pontos === null) {
    return (
      <Card>
        <CardContent className="flex flex-col items-center gap-3 p-10 text-center">
          <TriangleAlert className="h-8 w-8 text-amber-500" />
          <p className="max-w-md text-sm">{erro}</p>
          <Button variant="outline" onClick={() => navigate("/talhoes")}>
            {textos.monVoltarTalhoes}
          </Button>
        </CardContent>
      </Card>
    );
  }

  const pontosGrafico = pontos.map((p) => ({ label: rotuloMesAno(p.data), value: p.ndviMedio }));
  const alerta = alertaQuedaNdvi(pontos);
  const ultimo = pontos.length > 0 ? pontos[pontos.length - 1] : null;
  const classe = ultimo ? classeNdvi(ultimo.ndviMedio) : null;

  return (
    <div className="space-y-4">
      {preenchendo && aviso === null && (
        <div className="flex items-start gap-3 rounded-lg border border-primary/30 bg-primary/5 p-4 text-sm" data-aviso="preenchendo">
          <LoaderCircle className="mt-0.5 h-4 w-4 shrink-0 animate-spin text-primary" />
          <p>
            <strong>{textos.monMontando}</strong> {textos.monMontandoDesc(pontos.length)}
          </p>
        </div>
      )}
      {aviso !== null && (
        <div className="flex flex-wrap items-center gap-3 rounded-lg border border-amber-300 bg-amber-50 p-4 text-sm text-amber-900" role="alert">
          <TriangleAlert className="h-4 w-4 shrink-0 text-amber-600" />
          <p className="flex-1">{aviso}</p>
          {parado && (
            <Button variant="outline" size="sm" onClick={tentarNovamente}>
              <RefreshCw />
              Tentar novamente
            </Button>
          )}
        </div>
      )}
      {alerta?.alerta && (
        <div className="flex items-start gap-3 rounded-lg border border-amber-300 bg-amber-50 p-4 text-sm text-amber-900" data-aviso="queda">
          <TrendingDown className="mt-0.5 h-4 w-4 shrink-0 text-amber-600" />
          <p>
            <strong>{textos.monAlertaTitulo}</strong> {textos.monAlertaTexto(alerta.ultimo, alerta.baseline)}
          </p>
        </div>
      )}
      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle className="text-base">{textos.monEvolucaoTitulo}</CardTitle>
            <CardDescription>{textos.monEvolucaoDesc}</CardDescription>
          </CardHeader>
          <CardContent>
            {pontosGrafico.length < 2 ? (
              <p className="py-10 text-center text-sm text-muted-foreground">
                {preenchendo ? textos.monMontandoGrafico : textos.monSemCenas}
              </p>
            ) : (
              <>
                <GraficoLinha pontos={pontosGrafico} casas={2} />
                {ultimo && classe && (
                  <div className="mt-3 flex items-center justify-between gap-2 text-sm">
                    <span>
                      {textos.monUltimaLeitura} <span className="text-muted-foreground">{rotuloMesAno(ultimo.data)}</span>
                    </span>
                    <Badge variant="muted" style={{ color: classe.cor }} data-ultima-leitura="">
                      NDVI {ndviTexto(ultimo.ndviMedio)} · {classe.rotulo}
                    </Badge>
                  </div>
                )}
              </>
            )}
          </CardContent>
        </Card>
        <Card>
          <CardHeader className="flex-row items-start justify-between gap-3 space-y-0">
            <div className="space-y-1">
              <CardTitle className="text-base">{textos.monCenaTitulo}</CardTitle>
              <CardDescription>{textos.monCenaDesc}</CardDescription>
            </div>
            {datas.length > 0 && (
              <Select value={data ?? ""} onValueChange={(d) => setEscolha({ fieldId, data: d })}>
                <SelectTrigger className="w-[160px]" aria-label={textos.monEscolhaData}>
                  <SelectValue placeholder={textos.monEscolhaData} />
                </SelectTrigger>
                <SelectContent>
                  {datas.map((d) => (
                    <SelectItem key={d} value={d}>
                      {formatarDataBr(d)}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            )}
          </CardHeader>
          <CardContent className="space-y-3">
            {carregandoImagem ? (
              <>
                <div className="flex items-center gap-2 text-sm text-muted-foreground">
                  <LoaderCircle className="h-4 w-4 animate-spin text-primary" />
                  {textos.monCarregandoImagem}
                </div>
                <Skeleton className="h-[360px] w-full" />
              </>
            ) : imagem ? (
              <>
                <MapaNdvi imagem={imagem} />
                <LegendaNdvi />
              </>
            ) : (
              <p className="py-10 text-center text-sm text-muted-foreground">{textos.monSemImagem}</p>
            )}
          </CardContent>
        </Card>
      </div>
      <p className="rounded-lg border p-3 text-xs text-muted-foreground">{textos.monRodape}</p>
    </div>
  );
}
