import { useEffect, useMemo, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { Loader2 } from "lucide-react";
import { toast } from "sonner";
import { api } from "../api/cliente";
import { useProtegerSaida } from "../app/comum/ProtecaoSaida";
import { textos } from "../app/textos/textos";
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from "../app/ui";
import type { Geometria } from "../geo/tipos";
import { produtosPadrao } from "../solo/catalogo";
import { carregarConfigConta } from "../solo/configOrganizacao";
import { normalizarConfigAnalise } from "../solo/motor";
import type { Formula, Laudo, Produto } from "../solo/tipos";
import {
  PASSOS,
  casamentoVigente,
  chaveDoAssistente,
  entradaSalvar,
  nomePadrao,
  podeContinuar,
  podeSalvarRascunho,
  produtosRecomendados,
  safraPadrao,
  temTrabalho,
  zonasDoTalhao,
  type ContextoAnalise,
  type EstadoAssistente,
  type PareamentoFeito,
  type StatusAnalise,
} from "./assistente";
import type { Casamento } from "./casamento";
import { mensagemDeErro } from "../app/comum/erros";
import { IndicadorPassos } from "./IndicadorPassos";
import { MapaZonas } from "../zonas/MapaZonas";
import { PainelLaudo } from "./PainelLaudo";
import { PainelPareamento, type EstadoPareamento } from "./PainelPareamento";
import { PassoContexto } from "./PassoContexto";
import { PassoProdutos } from "./PassoProdutos";
import { geometriaDoConjunto } from "../geo/geojson";
import { idsDeAmostras } from "./pareamento";

const MapaDoTalhao = ({ geometria }: { geometria: Geometria | null }) => (
  <div className="h-[560px] overflow-hidden rounded-lg border">
    <MapaZonas resultado={geometria ?? undefined} cheio />
  </div>
);

const ehGeometria = (g: unknown): g is Geometria => !!g && typeof g === "object" && Array.isArray((g as Geometria).zonas);

/** The new-analysis wizard: context, report, pairing, products and review, then save. */
export function NovaAnalise() {
  const navigate = useNavigate();
  const [parametros] = useSearchParams();
  const [passo, setPasso] = useState(0);
  const [ctx, setCtx] = useState<ContextoAnalise>(() => {
    const hoje = new Date();
    return { producerId: "", farmId: "", fieldId: "", nome: nomePadrao(hoje), safra: safraPadrao(hoje), produtividade: null };
  });
  const [laudo, setLaudo] = useState<Laudo | null>(null);
  const [geometria, setGeometria] = useState<Geometria | null>(null);
  const [geometriaDoTalhao, setGeometriaDoTalhao] = useState<string | null>(null);
  const [carregandoZonas, setCarregandoZonas] = useState(false);
  const [pareamento, setPareamento] = useState<PareamentoFeito | null>(null);
  const [estadoPareamento, setEstadoPareamento] = useState<EstadoPareamento | null>(null);
  const [produtos, setProdutos] = useState<Produto[]>(() => produtosPadrao());
  const [formulas, setFormulas] = useState<Formula[]>([]);
  const [selecionados, setSelecionados] = useState<ReadonlySet<string>>(() => new Set());
  const [seguirRecomendados, setSeguirRecomendados] = useState(true);
  const [salvando, setSalvando] = useState(false);
  // A saved draft being continued: saving overwrites it.
  const [rascunhoId, setRascunhoId] = useState<string | undefined>();

  // A pairing counts only for the field, zones and report it was made for.
  const chave = useMemo(
    () => chaveDoAssistente({ ctx, geometria, geometriaDoTalhao, carregandoZonas, laudo }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key follows the field, its zones and the report, not the rest of the form.
    [ctx.fieldId, geometria, geometriaDoTalhao, carregandoZonas, laudo],
  );
  const casamento = casamentoVigente(pareamento, chave);
  const estado: EstadoAssistente = {
    ctx,
    laudo,
    geometria,
    geometriaDoTalhao,
    carregandoZonas,
    casamento,
    produtos,
    formulas,
    selecionados,
  };
  const zonas = zonasDoTalhao(estado);
  const liberarSaida = useProtegerSaida(temTrabalho(estado), textos.wizSairDesc);
  const geometriaDoCampo = zonas.length > 0 ? geometria : null;

  useEffect(() => {
    carregarConfigConta()
      .then((config) => {
        setProdutos(config.produtos);
        setFormulas(config.formulas);
      })
      .catch(() => {
        // The default catalogue stays.
      });
  }, []);

  // Entry from a field's page (?field=) or to continue a saved draft (?rascunho=).
  useEffect(() => {
    const campo = parametros.get("field");
    const rascunho = parametros.get("rascunho");
    if (rascunho) void continuarRascunho(rascunho);
    else if (campo) void entrarPeloTalhao(campo);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read once, on entry.
  }, []);

  async function produtorDaFazenda(farmId: string): Promise<string | undefined> {
    const fazendas = await api.farms.list.query({});
    return fazendas.find((f) => f.id === farmId)?.producerId;
  }

  async function entrarPeloTalhao(fieldId: string) {
    try {
      const talhao = await api.fields.get.query({ id: fieldId });
      const producerId = await produtorDaFazenda(talhao.farmId);
      setCtx((c) => ({ ...c, producerId: producerId ?? c.producerId, farmId: talhao.farmId, fieldId }));
    } catch {
      // The wizard starts empty.
    }
  }

  async function continuarRascunho(id: string) {
    try {
      const a = await api.analyses.get.query({ id });
      const producerId = (await produtorDaFazenda(a.farmId)) ?? "";
      const config = normalizarConfigAnalise(a.configJson);
      const geo = ehGeometria(a.geometriaJson) && a.geometriaJson.zonas.length > 0 && a.fieldId ? a.geometriaJson : null;
      const laudoSalvo = (a.laudoJson as Laudo | null) ?? null;
      const casamentoSalvo = (a.casamentoJson as Casamento | null) ?? null;
      if (geo && a.fieldId) {
        setGeometria(geo);
        setGeometriaDoTalhao(a.fieldId);
      }
      setLaudo(laudoSalvo);
      const base = { ctx: { ...ctx, fieldId: a.fieldId ?? "" }, geometria: geo, geometriaDoTalhao: a.fieldId, carregandoZonas: false, laudo: laudoSalvo };
      setPareamento(geo && casamentoSalvo ? { casamento: casamentoSalvo, chave: chaveDoAssistente(base) } : null);
      // A draft saved before its report was read holds every product by default, not a choice:
      // the selection follows the report as in a fresh wizard.
      if (config.produtos.length > 0 && laudoSalvo) {
        setSelecionados(new Set(config.produtos.map((p) => p.id)));
        setSeguirRecomendados(false);
      }
      setCtx({
        producerId,
        farmId: a.farmId,
        fieldId: a.fieldId ?? "",
        nome: a.nome,
        safra: a.safra ?? "",
        produtividade: config.produtividade ?? null,
      });
      setRascunhoId(a.id);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    }
  }

  // Zones of the chosen field; a stored draft's zones for the same field are kept.
  useEffect(() => {
    const fieldId = ctx.fieldId;
    if (!fieldId || geometriaDoTalhao === fieldId) return;
    let vale = true;
    setCarregandoZonas(true);
    (async () => {
      const [atual] = await api.zones.list.query({ fieldId });
      const geojson = atual ? (await api.zones.get.query({ id: atual.id })).geojson : undefined;
      const geo = atual ? geometriaDoConjunto(geojson) : null;
      if (!vale) return;
      setGeometria(geo);
      setGeometriaDoTalhao(fieldId);
      setPareamento(null);
    })()
      .catch(() => {
        // Nothing is shown; the gate stays closed.
      })
      .finally(() => vale && setCarregandoZonas(false));
    return () => {
      vale = false;
      setCarregandoZonas(false);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a field's zones are read when the field changes, not when they arrive.
  }, [ctx.fieldId]);

  /** A change of the form: another field drops the zones and the pairing of the former one at once. */
  function mudarContexto(novo: ContextoAnalise) {
    if (novo.fieldId !== ctx.fieldId) {
      setGeometria(null);
      setGeometriaDoTalhao(null);
      setPareamento(null);
    }
    setCtx(novo);
  }

  const recomendados = useMemo(() => produtosRecomendados(laudo, produtos, formulas), [laudo, produtos, formulas]);
  useEffect(() => {
    if (seguirRecomendados) setSelecionados(recomendados);
  }, [recomendados, seguirRecomendados]);

  async function salvar(status: StatusAnalise) {
    setSalvando(true);
    const aviso = toast.loading(textos.salvandoAnalise);
    try {
      const { id } = await api.analyses.save.mutate(entradaSalvar(estado, status, rascunhoId));
      toast.success(status === "RASCUNHO" ? textos.rascunhoSalvo : textos.analiseSalva, { id: aviso });
      liberarSaida();
      navigate(`/analises/${id}`);
    } catch (erro) {
      toast.error(`${textos.erroSalvar}: ${mensagemDeErro(erro)}`, { id: aviso });
    } finally {
      setSalvando(false);
    }
  }

  const ultimo = passo === PASSOS.length - 1;
  const rascunhoPossivel = podeSalvarRascunho(ctx) && !salvando;

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h2 className="text-2xl font-semibold">{textos.wizTitulo}</h2>
          {rascunhoId && <p className="text-sm text-muted-foreground">{textos.wizRetomando}</p>}
        </div>
        <div className="flex gap-2">
          <span title={podeSalvarRascunho(ctx) ? undefined : textos.wizRascunhoDica}>
            <Button type="button" variant="outline" disabled={!rascunhoPossivel} onClick={() => void salvar("RASCUNHO")}>
              {textos.wizSalvarRascunho}
            </Button>
          </span>
          <Button type="button" variant="ghost" disabled={salvando} onClick={() => navigate("/analises")}>
            {textos.cancelarWizard}
          </Button>
        </div>
      </div>

      <Card>
        <CardContent className="p-4">
          <IndicadorPassos passos={PASSOS} atual={passo} onIr={(i) => i <= passo && setPasso(i)} />
        </CardContent>
      </Card>

      {passo === 0 && (
        <div className="space-y-3">
          <PassoContexto ctx={ctx} setCtx={mudarContexto} />
          {ctx.fieldId && !carregandoZonas && geometriaDoTalhao === ctx.fieldId && (
            zonas.length > 0 ? (
              <p className="text-sm text-primary">
                ✓ {textos.zonasCarregadasN(zonas.length)} (do talhão).
              </p>
            ) : (
              <div className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-dashed p-4 text-sm">
                <span>Este talhão ainda não tem zonas. Defina as zonas dele para criar a análise.</span>
                <Button
                  type="button"
                  variant="outline"
                  onClick={() => {
                    // The field has no zones yet: the wizard cannot go on, and leaves without asking.
                    liberarSaida();
                    navigate(`/talhoes/${ctx.fieldId}`);
                  }}
                >
                  Definir zonas do talhão
                </Button>
              </div>
            )
          )}
          {ctx.fieldId && carregandoZonas && (
            <p className="flex items-center gap-2 text-sm text-muted-foreground">
              <Loader2 className="h-4 w-4 animate-spin" />
            </p>
          )}
        </div>
      )}

      {passo === 1 && <PainelLaudo onLaudo={setLaudo} />}

      {passo === 2 && (
        <div className="grid gap-4 lg:grid-cols-2">
          <MapaDoTalhao geometria={geometriaDoCampo} />
          <PainelPareamento
            resultado={geometriaDoCampo}
            laudo={laudo}
            onCasamento={(c) => setPareamento({ casamento: c, chave })}
            estado={estadoPareamento}
            onEstado={setEstadoPareamento}
          />
        </div>
      )}

      {passo === 3 && (
        <PassoProdutos
          laudo={laudo}
          produtos={produtos}
          formulas={formulas}
          recomendados={recomendados}
          selecionados={selecionados}
          onSelecionar={(s) => {
            setSeguirRecomendados(false);
            setSelecionados(s);
          }}
          produtividade={ctx.produtividade ?? undefined}
        />
      )}

      {passo === 4 && (
        <div className="grid gap-4 lg:grid-cols-2">
          <MapaDoTalhao geometria={geometriaDoCampo} />
          <Card>
            <CardHeader>
              <CardTitle>{textos.revisaoTitulo}</CardTitle>
              <CardDescription>{textos.revisaoDesc}</CardDescription>
            </CardHeader>
            <CardContent className="space-y-4">
              <dl className="grid grid-cols-2 gap-3">
                {(
                  [
                    [idsDeAmostras(laudo).length, textos.resumoLaudo],
                    [zonas.length, textos.resumoZonas],
                    [casamento?.pares.length ?? 0, textos.resumoPares],
                    [selecionados.size, textos.resumoProdutos],
                  ] as const
                ).map(([n, rotulo]) => (
                  <div key={rotulo} className="rounded-md border p-3">
                    <dd className="text-2xl font-semibold tabular-nums">{n}</dd>
                    <dt className="text-xs text-muted-foreground">{rotulo}</dt>
                  </div>
                ))}
              </dl>
              <p className="text-sm">
                {textos.ctxNome}: <strong>{ctx.nome}</strong>
              </p>
            </CardContent>
          </Card>
        </div>
      )}

      <div className="flex justify-between">
        <Button type="button" variant="outline" disabled={passo === 0 || salvando} onClick={() => setPasso((p) => Math.max(0, p - 1))}>
          {textos.voltar}
        </Button>
        {ultimo ? (
          <Button type="button" disabled={salvando} onClick={() => void salvar("CONCLUIDA")}>
            {salvando && <Loader2 className="animate-spin" />}
            {textos.finalizar}
          </Button>
        ) : (
          <Button type="button" disabled={!podeContinuar(passo, estado)} onClick={() => setPasso((p) => p + 1)}>
            {textos.continuar}
          </Button>
        )}
      </div>
    </div>
  );
}
