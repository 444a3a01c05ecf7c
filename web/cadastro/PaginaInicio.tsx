import { useCallback, useEffect, useRef, useState } from "react";
import { Link } from "react-router-dom";
import { ArrowRight, Check, CircleCheck, ClipboardList, LandPlot, Plus, RefreshCw, TriangleAlert, Users, Warehouse, type LucideIcon } from "lucide-react";
import { temPapelMinimo } from "../api/modelo";
import { useAuth } from "../api/sessao";
import type { AnaliseResumo } from "../api/tipos";
import { formatarDataBr } from "../app/comum/formatos";
import { textos } from "../app/textos/textos";
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Skeleton, cn } from "../app/ui";
import { carregarResumoInicio, passosFeitos, saudacao, type Contagens, type PassoInicio, type ResumoInicio } from "./inicio";

export const ATALHOS_INICIO: readonly { rota: string; icone: LucideIcon; chave: keyof Contagens; rotulo: string }[] = [
  { rota: "/produtores", icone: Users, chave: "prod", rotulo: textos.navProdutores },
  { rota: "/fazendas", icone: Warehouse, chave: "faz", rotulo: textos.navFazendas },
  { rota: "/talhoes", icone: LandPlot, chave: "tal", rotulo: textos.navTalhoes },
  { rota: "/analises", icone: ClipboardList, chave: "ana", rotulo: textos.navAnalises },
];

const PASSOS: readonly { chave: PassoInicio; rota: string; icone: LucideIcon; titulo: string; descricao: string }[] = [
  { chave: "prod", rota: "/produtores", icone: Users, titulo: textos.onbProdutorTitulo, descricao: textos.onbProdutorDesc },
  { chave: "faz", rota: "/fazendas", icone: Warehouse, titulo: textos.onbFazendaTitulo, descricao: textos.onbFazendaDesc },
  { chave: "tal", rota: "/talhoes", icone: LandPlot, titulo: textos.onbTalhaoTitulo, descricao: textos.onbTalhaoDesc },
  { chave: "ana", rota: "/analises/nova", icone: ClipboardList, titulo: textos.onbAnaliseTitulo, descricao: textos.onbAnaliseDesc },
];

type Estado = { tipo: "carregando" } | { tipo: "falhou" } | ({ tipo: "pronto" } & ResumoInicio);

export function PaginaInicio() {
  const { sessao } = useAuth();
  const editor = temPapelMinimo(sessao?.orgAtual?.role ?? "VISUALIZADOR", "AGRONOMO");
  const [estado, setEstado] = useState<Estado>({ tipo: "carregando" });
  const pedido = useRef(0);

  const carregar = useCallback(() => {
    const este = ++pedido.current;
    setEstado({ tipo: "carregando" });
    carregarResumoInicio().then(
      (resumo) => este === pedido.current && setEstado({ tipo: "pronto", ...resumo }),
      () => este === pedido.current && setEstado({ tipo: "falhou" }),
    );
  }, []);

  useEffect(() => {
    carregar();
    return () => {
      pedido.current += 1;
    };
  }, [carregar]);

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-bold tracking-tight">{saudacao(sessao?.nome, textos.inicioSaudacao, textos.inicioTitulo)}</h1>
        <p className="text-sm text-muted-foreground">{textos.inicioSubtitulo}</p>
      </div>
      {editor && <ChamadaNovaAnalise />}
      {estado.tipo === "falhou" ? (
        <FalhaInicio onTentar={carregar} />
      ) : estado.tipo === "pronto" && estado.contagens.ana === 0 ? (
        <PrimeirosPassos contagens={estado.contagens} />
      ) : (
        <>
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-4">
            {ATALHOS_INICIO.map((a) => (
              <Atalho key={a.rota} {...a} valor={estado.tipo === "pronto" ? estado.contagens[a.chave] : null} />
            ))}
          </div>
          {estado.tipo === "pronto" && estado.recentes.length > 0 && <AnalisesRecentes itens={estado.recentes} />}
        </>
      )}
    </div>
  );
}

function ChamadaNovaAnalise() {
  return (
    <Link to="/analises/nova" className="block transition-transform hover:scale-[1.01]">
      <Card className="border-0 bg-gradient-to-r from-primary to-emerald-500 text-primary-foreground">
        <CardContent className="flex items-center gap-4 p-5">
          <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-white/20">
            <Plus className="h-6 w-6" />
          </span>
          <div className="min-w-0 flex-1">
            <h2 className="text-lg font-semibold">{textos.inicioNovaTitulo}</h2>
            <p className="text-sm opacity-90">{textos.inicioNovaDesc}</p>
          </div>
          <ArrowRight className="h-5 w-5 shrink-0" />
        </CardContent>
      </Card>
    </Link>
  );
}

function Atalho({ rota, icone: Icone, rotulo, valor }: { rota: string; icone: LucideIcon; rotulo: string; valor: number | null }) {
  return (
    <Link to={rota} className="group block">
      <Card className="transition-colors group-hover:border-primary/40">
        <CardContent className="space-y-3 p-5">
          <div className="flex items-center justify-between">
            <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-primary/10 text-primary">
              <Icone className="h-5 w-5" />
            </span>
            <ArrowRight className="h-4 w-4 text-muted-foreground opacity-0 transition-opacity group-hover:opacity-100" />
          </div>
          {valor === null ? <Skeleton className="h-9 w-16" /> : <p className="text-3xl font-bold tabular-nums">{valor}</p>}
          <p className="text-sm text-muted-foreground">{rotulo}</p>
        </CardContent>
      </Card>
    </Link>
  );
}

function rotuloStatus(a: AnaliseResumo) {
  if (a.assinadoEm) return <Badge variant="success">{textos.inicioAssinada}</Badge>;
  if (a.status === "CONCLUIDA") return <Badge variant="muted">{textos.inicioConcluida}</Badge>;
  return <Badge variant="warning">{textos.inicioRascunho}</Badge>;
}

export function AnalisesRecentes({ itens }: { itens: readonly AnaliseResumo[] }) {
  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between space-y-0">
        <CardTitle>{textos.inicioRecentes}</CardTitle>
        <Link to="/analises" className="text-sm font-semibold text-primary hover:underline">
          {textos.inicioVerTodas}
        </Link>
      </CardHeader>
      <CardContent className="divide-y p-0">
        {itens.map((a) => (
          <Link key={a.id} to={`/analises/${a.id}`} className="flex items-center gap-3 px-5 py-3 hover:bg-accent/40">
            <div className="min-w-0 flex-1">
              <p className="truncate font-medium">{a.nome}</p>
              <p className="truncate text-xs text-muted-foreground">
                {a.farm?.producer?.nome} · {a.farm?.nome}
              </p>
            </div>
            {a.safra && <Badge variant="muted">{a.safra}</Badge>}
            {rotuloStatus(a)}
            <span className="hidden text-xs tabular-nums text-muted-foreground sm:inline">{formatarDataBr(a.updatedAt)}</span>
            <ArrowRight className="h-4 w-4 shrink-0 text-muted-foreground" />
          </Link>
        ))}
      </CardContent>
    </Card>
  );
}

export function PrimeirosPassos({ contagens }: { contagens: Contagens }) {
  const { feitos, atual } = passosFeitos(contagens);
  return (
    <Card>
      <CardHeader>
        <CardTitle>{textos.onbTitulo}</CardTitle>
        <CardDescription>{textos.onbSubtitulo}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-2">
        {PASSOS.map((p, i) => {
          const feito = feitos[p.chave];
          const Icone = p.icone;
          return (
            <Link
              key={p.chave}
              to={p.rota}
              aria-current={p.chave === atual ? "step" : undefined}
              className={cn(
                "flex items-center gap-3 rounded-lg border p-3 transition-colors hover:bg-accent/40",
                p.chave === atual && "border-primary/40 bg-primary/5",
              )}
            >
              <span
                className={cn(
                  "flex h-9 w-9 shrink-0 items-center justify-center rounded-full",
                  feito ? "bg-emerald-100 text-emerald-600" : "bg-primary/10 text-primary",
                )}
              >
                {feito ? <CircleCheck className="h-5 w-5" /> : <Icone className="h-5 w-5" />}
              </span>
              <div className="min-w-0 flex-1">
                <p className="flex items-center gap-1.5 font-medium">
                  <span className="text-xs text-muted-foreground">{i + 1}.</span>
                  {p.titulo}
                  {feito && <Check className="h-4 w-4 text-emerald-600" aria-label="feito" />}
                </p>
                <p className="text-xs text-muted-foreground">{p.descricao}</p>
              </div>
              {!feito && <ArrowRight className="h-4 w-4 shrink-0 text-muted-foreground" />}
            </Link>
          );
        })}
      </CardContent>
    </Card>
  );
}

function FalhaInicio({ onTentar }: { onTentar(): void }) {
  return (
    <Card role="alert">
      <CardContent className="flex flex-col items-center gap-3 p-8 text-center">
        <TriangleAlert className="h-8 w-8 text-amber-500" />
        <p className="font-medium">Não foi possível carregar o resumo da organização.</p>
        <p className="text-sm text-muted-foreground">Verifique a conexão com o serviço Lavrinox e tente de novo.</p>
        <Button variant="outline" onClick={onTentar}>
          <RefreshCw />
          Tentar novamente
        </Button>
      </CardContent>
    </Card>
  );
}
