import { useMemo, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { ArrowLeft, ChevronLeft, ChevronRight, Loader2, SlidersHorizontal } from "lucide-react";
import { toast } from "sonner";
import { temPapelMinimo } from "../api/modelo";
import { useAuth } from "../api/sessao";
import { useProtegerSaida } from "../app/comum/ProtecaoSaida";
import { textos } from "../app/textos/textos";
import { Badge, Button, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeleton } from "../app/ui";
import { BotaoRelatorio } from "./BotaoRelatorio";
import { CaixaAviso, CaixaErro } from "./caixas";
import { CampoNumero } from "../solo/CampoNumero";
import { campoDosePadrao } from "./doses";
import { EditorInsumosAnalise } from "./EditorInsumosAnalise";
import { mensagemDeErro } from "../app/comum/erros";
import { MapaZonas } from "../zonas/MapaZonas";
import { PainelExportacao } from "./PainelExportacao";
import { PainelZona } from "./PainelZona";
import { ResumoTalhao } from "./ResumoTalhao";
import { FalhaAoSalvar, useEditorAnalise } from "./useEditorAnalise";

const SEM_COLORACAO = "nenhuma";
const valorColoracao = (campo: string) => `c:${campo}`;

/** The page of one analysis; keyed by its id so nothing of one analysis is carried into another. */
/** The analysis editor at "/analises/:id". */
export function EditorAnalise() {
  const { id = "" } = useParams();
  return <EditorDaAnalise key={id} id={id} />;
}

interface Acao {
  carregando: string;
  sucesso: string;
  /** The toast's prefix for a failure. */
  erro: string;
  executar(): Promise<void>;
}

function EditorDaAnalise({ id }: { id: string }) {
  const navigate = useNavigate();
  const { sessao } = useAuth();
  const ed = useEditorAnalise(id);
  const agronomo = !!sessao?.orgAtual && temPapelMinimo(sessao.orgAtual.role, "AGRONOMO");
  const podeEditar = agronomo && !ed.assinadoEm;
  useProtegerSaida(podeEditar && ed.sujo, textos.editorSairDesc);
  const [ocupado, setOcupado] = useState(false);
  const [zonaId, setZonaId] = useState<string | null>(null);
  const [editandoProdutos, setEditandoProdutos] = useState(false);
  // The user's choice of colouring ("" is "Sem coloração"); until there is one, the default of the
  // first dose properties seen, taken in the same render so the map is drawn coloured at once.
  const [escolhaCor, setColoracao] = useState<string | undefined>();
  const corInicial = useRef<string | undefined>(undefined);
  if (corInicial.current === undefined && ed.camposDose.length > 0) corInicial.current = campoDosePadrao(ed.camposDose);
  const coloracao = escolhaCor ?? corInicial.current;

  const indice = zonaId === null ? -1 : ed.zonas.findIndex((z) => z.id === zonaId);
  const zona = indice >= 0 ? ed.zonas[indice] : undefined;
  const chaveZonas = useMemo(() => ed.zonas.map((z) => z.id).join("\u0000"), [ed.zonas]);
  const campoCor = coloracao && ed.camposDose.includes(coloracao) ? coloracao : undefined;
  // A draft without report, zones or a single pair is continued in the wizard.
  const incompleta = !ed.carregando && !ed.erro && podeEditar && (!ed.laudo || !ed.geometria || !ed.casamento?.pares.length);

  async function rodar(acao: Acao) {
    setOcupado(true);
    const aviso = toast.loading(acao.carregando);
    try {
      await acao.executar();
      toast.success(acao.sucesso, { id: aviso });
    } catch (erro) {
      // A sign whose save step failed is a failed save.
      const prefixo = erro instanceof FalhaAoSalvar ? textos.erroSalvar : acao.erro;
      toast.error(`${prefixo}: ${mensagemDeErro(erro instanceof FalhaAoSalvar ? erro.cause : erro)}`, { id: aviso });
    } finally {
      setOcupado(false);
    }
  }

  const salvar = () => rodar({ carregando: textos.editorSalvando, sucesso: textos.editorSalvo, erro: textos.erroSalvar, executar: ed.salvar });
  const reabrir = () =>
    rodar({ carregando: textos.editorReabrindo, sucesso: textos.editorReaberta, erro: textos.editorErroReabrir, executar: ed.reabrir });
  const assinar = () =>
    rodar({ carregando: textos.editorAssinando, sucesso: textos.editorAssinado, erro: textos.editorErroAssinar, executar: ed.assinar });

  function conteudo() {
    if (ed.carregando)
      return (
        <div className="space-y-3">
          <Skeleton className="h-24" />
          <Skeleton className="h-40" />
          <Skeleton className="h-24" />
        </div>
      );
    if (ed.erro)
      return (
        <CaixaErro>
          {textos.erro} {ed.erro}
        </CaixaErro>
      );
    if (ed.zonas.length === 0) return <p className="text-sm text-muted-foreground">{textos.editorSemZonas}</p>;
    if (zona)
      return (
        <div className="space-y-3">
          <div className="flex items-center justify-between gap-2">
            <Button type="button" variant="outline" size="sm" disabled={indice === 0} onClick={() => setZonaId(ed.zonas[indice - 1].id)}>
              <ChevronLeft /> {textos.editorZonaAnterior}
            </Button>
            <span className="text-sm font-medium">{textos.editorZonaContador(indice + 1, ed.zonas.length)}</span>
            <Button
              type="button"
              variant="outline"
              size="sm"
              disabled={indice === ed.zonas.length - 1}
              onClick={() => setZonaId(ed.zonas[indice + 1].id)}
            >
              {textos.editorZonaProxima} <ChevronRight />
            </Button>
          </div>
          <PainelZona
            zona={zona}
            identificacao={ed.casamentoPorZona.get(zona.id)}
            entrada={(() => {
              const amostra = ed.casamentoPorZona.get(zona.id);
              return amostra === undefined ? undefined : ed.entradaPorId.get(amostra);
            })()}
            recomendacoes={ed.recsPorZona[zona.id]?.recomendacoes}
            overrides={ed.overrides[zona.id]}
            onOverride={(produtoId, valor) => ed.definirOverride(zona.id, produtoId, valor)}
            podeEditar={podeEditar}
            produtividadeZona={ed.produtividadePorZona[zona.id]}
            produtividadeGlobal={ed.produtividade}
            onProdutividade={(v) => ed.setProdutividadeZona(zona.id, v)}
            faixas={ed.faixas}
            onFechar={() => setZonaId(null)}
          />
        </div>
      );
    if (editandoProdutos)
      return (
        <div className="space-y-3">
          <Button type="button" variant="outline" size="sm" onClick={() => setEditandoProdutos(false)}>
            {textos.editorFecharProdutos}
          </Button>
          <EditorInsumosAnalise
            produtos={ed.produtos}
            onChange={ed.setProdutos}
            podeEditar={podeEditar}
            formulas={ed.formulas}
            titulo={textos.produtosAnaliseTitulo}
            instrucao={textos.produtosAnaliseInstrucao}
          />
        </div>
      );
    return (
      <div className="space-y-4">
        <BotaoRelatorio
          nomeAnalise={ed.nome}
          assinadoEm={ed.assinadoEm}
          contexto={ed.contexto}
          zonas={ed.zonas}
          camposDose={ed.camposDose}
          coloracao={campoCor}
          casamentoPorZona={ed.casamentoPorZona}
          entradaPorId={ed.entradaPorId}
        />
        <div className="grid grid-cols-2 gap-2">
          <Button type="button" variant="outline" onClick={() => setZonaId(ed.zonas[0].id)}>
            {textos.editorEditarPorZona}
          </Button>
          <Button type="button" variant="outline" disabled={!podeEditar} onClick={() => setEditandoProdutos(true)}>
            <SlidersHorizontal /> {textos.editorAjustarProdutos}
          </Button>
        </div>
        <div className="space-y-1 rounded-md border p-3">
          <label htmlFor="produtividade-analise" className="text-sm font-semibold">
            {textos.editorProdutividade}
          </label>
          <CampoNumero
            id="produtividade-analise"
            classeCampo="h-8"
            valor={ed.produtividade}
            disabled={!podeEditar}
            placeholder="ex.: 3,6"
            onValor={(v) => ed.setProdutividade(v === null ? undefined : v)}
          />
          <p className="text-xs text-muted-foreground">{textos.editorProdutividadeNota}</p>
        </div>
        <ResumoTalhao zonas={ed.zonas} campo={campoCor ?? ""} />
        <PainelExportacao key={chaveZonas} zonas={ed.zonas} campos={ed.camposDose} talhaoPadrao={ed.contexto.talhao ?? undefined} />
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0">
      <div className="relative isolate min-w-0 flex-1">
        <MapaZonas
          resultado={ed.resultadoFinal ?? undefined}
          coloracao={campoCor ? { campo: campoCor } : undefined}
          onZonaClick={setZonaId}
          zonaSelecionadaId={zona?.id}
          cheio
          aguardandoZonas={ed.carregando}
        />
        {!ed.carregando && ed.zonas.length > 0 && ed.camposDose.length > 0 && (
          <div className="absolute right-3 top-3 z-[1000] w-64 max-w-[calc(100%-4.5rem)]">
            <Select
              value={campoCor ? valorColoracao(campoCor) : SEM_COLORACAO}
              onValueChange={(v) => setColoracao(v === SEM_COLORACAO ? "" : v.slice(2))}
            >
              <SelectTrigger aria-label="Coloração do mapa" className="bg-card/95">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={SEM_COLORACAO}>{textos.editorSemColoracao}</SelectItem>
                {ed.camposDose.map((c) => (
                  <SelectItem key={c} value={valorColoracao(c)}>
                    {c}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        )}
      </div>
      <aside className="flex w-[40%] min-w-[420px] max-w-[640px] flex-col border-l bg-background">
        <div className="flex items-center justify-between gap-2 border-b p-3">
          <Button type="button" variant="ghost" size="sm" onClick={() => navigate("/analises")}>
            <ArrowLeft /> {textos.editorVoltar}
          </Button>
          <div className="flex items-center gap-2">
            {ed.assinadoEm ? (
              <>
                <Badge variant="success">{textos.editorAssinada}</Badge>
                {agronomo && (
                  <Button type="button" variant="outline" size="sm" disabled={ocupado} onClick={() => void reabrir()}>
                    {textos.editorReabrir}
                  </Button>
                )}
              </>
            ) : (
              // Nothing to save or sign while the analysis is loading or could not be loaded.
              podeEditar &&
              !ed.carregando &&
              !ed.erro && (
                <>
                  <Button type="button" variant="outline" size="sm" disabled={ocupado} onClick={() => void salvar()}>
                    {ocupado && <Loader2 className="animate-spin" />}
                    {textos.editorSalvar}
                  </Button>
                  <Button type="button" size="sm" disabled={ocupado} onClick={() => void assinar()}>
                    {textos.editorConcluir}
                  </Button>
                </>
              )
            )}
          </div>
        </div>
        <div className="min-h-0 flex-1 space-y-4 overflow-y-auto p-4">
          <div>
            <h2 className="text-lg font-semibold">{ed.carregando ? "…" : ed.nome}</h2>
            {podeEditar && ed.sujo && <p className="text-xs text-amber-700">• Alterações não salvas</p>}
          </div>
          {ed.zonasSemAmostra > 0 && (
            <CaixaAviso className="p-2">{textos.editorZonasSemAmostra(ed.zonasSemAmostra)}</CaixaAviso>
          )}
          {incompleta && (
            <div className="space-y-2 rounded-md border border-dashed p-3 text-sm">
              <p>{textos.editorIncompleta}</p>
              <Button type="button" variant="outline" size="sm" onClick={() => navigate(`/analises/nova?rascunho=${encodeURIComponent(id)}`)}>
                {textos.editorContinuarAssistente}
              </Button>
            </div>
          )}
          {conteudo()}
        </div>
      </aside>
    </div>
  );
}
