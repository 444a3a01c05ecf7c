import { useEffect, useRef, useState, type ChangeEvent, type FormEvent } from "react";
import { useLocation, useNavigate, useParams, useSearchParams } from "react-router-dom";
import { ArrowLeft, Loader2, Save, Search } from "lucide-react";
import { toast } from "sonner";
import type { Feature, MultiPolygon, Polygon } from "geojson";
import { lerPontosColeta } from "../geo/leitores";
import { ERRO_SEM_PONTOS } from "../geo/avisos";
import { api } from "../api/cliente";
import { useProtegerSaida } from "../app/comum/ProtecaoSaida";
import type { ZoneamentoOrigem } from "../api/modelo";
import type { FieldResumo } from "../api/tipos";
import {
  Button,
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  cn,
  variantesBotao,
} from "../app/ui";
import { geometriaDoConjunto } from "../geo/geojson";
import type { PontoExtraido } from "../geo/ponto";
import { ACEITE_ARQUIVOS_GEO, expandirArquivos } from "../geo/arquivosCompactados";
import { buscarLocal } from "./buscaLocal";
import { mensagemDeErro } from "../app/comum/erros";
import { aguardarComposicao, MENSAGEM_COMPOSICAO_PREENCHENDO } from "./composicaoNdvi";
import { amostrasDosPontos, escolherAtributo } from "./geradores";
import { MENSAGEM_FALHA_GRADE, gerarGrade, lerHectaresCelula, recusaGrade, unirPoligonos, type CelulaGrade } from "./grade";
import { zonasDeAmostras } from "./idw";
import { MapaEditor } from "./mapaEditor";
import { zonasDeRaster } from "./raster";
import { salvarZoneamento, type ConjuntoAlvo, type ServicoZoneamento } from "./salvarZoneamento";
import type { Raster } from "./tipos";

const ZONAS_OPCOES = ["2", "3", "4", "5", "6", "7"];
const MESES_OPCOES = ["12", "24", "36"];
const ORIGENS_MANTIDAS: ZoneamentoOrigem[] = ["GRADE", "NDVI", "INTERPOLACAO"];
const MENSAGEM_SEM_CONTORNO = "Desenhe primeiro o contorno do talhão.";

const servicoZoneamento: ServicoZoneamento = {
  listar: (fieldId) => api.zones.list.query({ fieldId }),
  criar: (r) => api.zones.create.mutate(r),
  atualizar: (r) => api.zones.update.mutate(r),
  atualizarTalhao: (r) => api.fields.update.mutate(r),
};

const ehArea = (g: unknown): g is Polygon | MultiPolygon => {
  const t = (g as { type?: unknown } | null)?.type;
  return t === "Polygon" || t === "MultiPolygon";
};

/** Select of the number of zones a generator makes, 2 to 7. */
function SelecaoZonas({ valor, aoMudar, rotulo, className }: { valor: string; aoMudar: (v: string) => void; rotulo: string; className?: string }) {
  return (
    <Select value={valor} onValueChange={aoMudar}>
      <SelectTrigger className={className} aria-label={rotulo}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {ZONAS_OPCOES.map((n) => (
          <SelectItem key={n} value={n}>
            {n} zonas
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

/** Page where a field's zones are drawn, generated and saved as a zone set. */
export function EditorZonas() {
  const { id } = useParams();
  const { pathname } = useLocation();
  const [parametros] = useSearchParams();
  const edicao = id !== undefined && pathname.endsWith("/editar");
  const campoParam = parametros.get("field");
  const navegar = useNavigate();

  const caixaMapa = useRef<HTMLDivElement>(null);
  const mapaRef = useRef<MapaEditor | null>(null);
  const conjunto = useRef<ConjuntoAlvo>({ tipo: "novo" });
  const cacheRaster = useRef<{ chave: string; raster: Raster } | null>(null);

  const [nome, setNome] = useState("");
  const [fieldId, setFieldId] = useState<string | null>(null);
  const [talhoes, setTalhoes] = useState<FieldResumo[]>([]);
  const [origem, setOrigem] = useState<ZoneamentoOrigem>("DESENHADO");
  const [contorno, setContorno] = useState<CelulaGrade | null>(null);
  const [haCelula, setHaCelula] = useState("5");
  const [zonasNdvi, setZonasNdvi] = useState("3");
  const [meses, setMeses] = useState("24");
  const [pontos, setPontos] = useState<PontoExtraido[] | null>(null);
  const [campos, setCampos] = useState<string[]>([]);
  const [atributo, setAtributo] = useState("");
  const [zonasInterp, setZonasInterp] = useState("3");
  const [dialogo, setDialogo] = useState(false);
  const [ocupadoNdvi, setOcupadoNdvi] = useState(false);
  // The service answered that the composite is still being made.
  const [preenchendoNdvi, setPreenchendoNdvi] = useState(false);
  const [ocupadoInterp, setOcupadoInterp] = useState(false);
  const [salvando, setSalvando] = useState(false);
  const [busca, setBusca] = useState("");
  // Zones drawn, edited or generated since the page opened or last saved.
  const [sujo, setSujo] = useState(false);
  const liberarSaida = useProtegerSaida(sujo, "Há zonas desenhadas ou alteradas que ainda não foram salvas. Se sair agora, elas serão perdidas.");

  useEffect(() => {
    const mapa = new MapaEditor(caixaMapa.current!);
    mapaRef.current = mapa;
    mapa.aoEditar(() => setSujo(true));
    setSujo(false);
    let vivo = true;
    conjunto.current = edicao ? { tipo: "existente", id: id! } : { tipo: "novo" };
    cacheRaster.current = null;
    setNome("");
    setOrigem("DESENHADO");
    setContorno(null);
    setFieldId(edicao ? null : campoParam);
    api.fields.list
      .query()
      .then((l) => vivo && setTalhoes(l))
      .catch(() => undefined);
    if (edicao)
      api.zones.get
        .query({ id: id! })
        .then((z) => {
          if (!vivo) return;
          setNome(z.nome);
          setFieldId(z.fieldId);
          setOrigem(ORIGENS_MANTIDAS.includes(z.origem) ? z.origem : "DESENHADO");
          const { zonas } = geometriaDoConjunto(z.geojson);
          mapa.desenharZonas({
            features: zonas.map((zona) => ({
              type: "Feature",
              geometry: zona.geometry,
              properties: { ...zona.propriedades, id: zona.id, ...(zona.nome ? { nome: zona.nome } : {}) },
            })),
          });
          if (zonas.length > 0) mapa.ajustar();
        })
        .catch((e: unknown) => vivo && toast.error(mensagemDeErro(e)));
    else if (campoParam)
      api.fields.get
        .query({ id: campoParam })
        .then((t) => {
          if (!vivo || !ehArea(t.geojson)) return;
          setContorno({ type: "Feature", properties: {}, geometry: t.geojson });
          mapa.adicionarContorno(t.geojson);
          mapa.ajustar();
        })
        .catch(() => undefined);
    return () => {
      vivo = false;
      mapa.remover();
      mapaRef.current = null;
    };
  }, [id, edicao, campoParam]);

  const talhao = talhoes.find((t) => t.id === fieldId);
  // Results of slow actions are dropped when the page moved to another map meanwhile.
  const aindaNoMapa = (mapa: MapaEditor) => mapaRef.current === mapa;

  /** The outline the generators work on: the remembered one after a generator, else the union of the map. */
  function contornoParaGerar(mapa: MapaEditor): CelulaGrade | null {
    if (origem !== "DESENHADO" && contorno) return contorno;
    const feicoes = mapa.feicoes();
    if (feicoes.length === 0) {
      toast.error(MENSAGEM_SEM_CONTORNO);
      return null;
    }
    let uniao: CelulaGrade | null;
    try {
      uniao = unirPoligonos(feicoes.map((f) => ({ type: "Feature", properties: {}, geometry: f.geometry })));
    } catch (e) {
      toast.error(mensagemDeErro(e));
      return null;
    }
    if (!uniao) {
      toast.error("Não foi possível ler o contorno.");
      return null;
    }
    setContorno(uniao);
    return uniao;
  }

  function mostrarGeradas(mapa: MapaEditor, features: Feature[], nova: ZoneamentoOrigem) {
    mapa.limpar();
    mapa.desenharZonas({ features });
    setOrigem(nova);
    setSujo(true);
    mapa.ajustar();
  }

  function gerarZonasGrade() {
    const mapa = mapaRef.current;
    if (!mapa) return;
    if (!mapa.temZonas()) return void toast.error(MENSAGEM_SEM_CONTORNO);
    const lido = lerHectaresCelula(haCelula);
    if ("recusa" in lido) return void toast.error(lido.recusa);
    const { ha } = lido;
    const alvo = contornoParaGerar(mapa);
    if (!alvo) return;
    const recusa = recusaGrade(alvo, ha);
    if (recusa) return void toast.error(recusa);
    let celulas: CelulaGrade[];
    try {
      celulas = gerarGrade(alvo, ha);
    } catch (e) {
      return void toast.error(mensagemDeErro(e));
    }
    if (celulas.length === 0) return void toast.error(MENSAGEM_FALHA_GRADE);
    mostrarGeradas(mapa, celulas.map((c, i) => ({ ...c, properties: { ...c.properties, numero: i + 1 } })), "GRADE");
    toast.success(`${celulas.length} zonas geradas`);
  }

  async function gerarZonasSatelite() {
    const mapa = mapaRef.current;
    if (!mapa) return;
    const alvo = contornoParaGerar(mapa);
    if (!alvo) return;
    setOcupadoNdvi(true);
    try {
      const chave = `${JSON.stringify(alvo.geometry)}|${meses}`;
      let raster = cacheRaster.current?.chave === chave ? cacheRaster.current.raster : null;
      if (!raster) {
        const entrada = { contorno: alvo.geometry, meses: Number(meses), ...(fieldId ? { fieldId } : {}) };
        const pronta = await aguardarComposicao(() => api.zones.ndviComposite.mutate(entrada), {
          continuar: () => aindaNoMapa(mapa),
          aoPreencher: () => setPreenchendoNdvi(true),
        });
        if (!pronta) return;
        raster = pronta;
        // One made while dates of the period were still to be read may change: asked again next time.
        if (!pronta.datasPendentes) cacheRaster.current = { chave, raster };
      }
      const { featureCollection } = zonasDeRaster(raster, { nZonas: Number(zonasNdvi) });
      mostrarGeradas(mapa, featureCollection.features, "NDVI");
      toast.success(`${featureCollection.features.length} zonas geradas do histórico de satélite (Zona 1 = menor vigor)`);
    } catch (e) {
      if (aindaNoMapa(mapa)) toast.error(mensagemDeErro(e));
    } finally {
      setOcupadoNdvi(false);
      setPreenchendoNdvi(false);
    }
  }

  async function escolherPontos(e: ChangeEvent<HTMLInputElement>) {
    const arquivos = [...(e.target.files ?? [])];
    e.target.value = "";
    if (arquivos.length === 0) return;
    try {
      const lidos = await lerPontosColeta(await expandirArquivos(arquivos));
      if (lidos.pontos.length === 0) return void toast.error(ERRO_SEM_PONTOS);
      setPontos(lidos.pontos);
      setCampos(lidos.campos);
      setAtributo(escolherAtributo(lidos.campos));
      for (const a of lidos.avisos) toast.warning(a.mensagem);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    }
  }

  async function gerarZonasAmostras() {
    const mapa = mapaRef.current;
    if (!mapa || !pontos) return;
    const alvo = contornoParaGerar(mapa);
    if (!alvo) return;
    const amostras = amostrasDosPontos(pontos, atributo);
    if (amostras.length < 3) return void toast.error("A coluna escolhida tem menos de 3 valores numéricos.");
    setOcupadoInterp(true);
    try {
      // Lets "Gerando…" show before the interpolation takes the thread.
      await new Promise((ok) => setTimeout(ok, 0));
      const { featureCollection } = zonasDeAmostras(amostras, alvo.geometry as Polygon | MultiPolygon, { nZonas: Number(zonasInterp) });
      if (!aindaNoMapa(mapa)) return;
      mostrarGeradas(mapa, featureCollection.features, "INTERPOLACAO");
      toast.success(`${featureCollection.features.length} zonas geradas por interpolação (Zona 1 = menor valor)`);
      setDialogo(false);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    } finally {
      setOcupadoInterp(false);
    }
  }

  async function buscar(e: FormEvent) {
    e.preventDefault();
    const mapa = mapaRef.current;
    try {
      const lugar = await buscarLocal(busca);
      if (lugar && mapa && aindaNoMapa(mapa)) mapa.voarPara(lugar.lat, lugar.lon);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    }
  }

  async function salvar() {
    const mapa = mapaRef.current;
    if (!mapa) return;
    setSalvando(true);
    try {
      const r = await salvarZoneamento(
        { feicoes: mapa.feicoes(), fieldId, conjunto: conjunto.current, nome, nomeTalhao: talhao?.nome ?? "", origem },
        servicoZoneamento,
      );
      if (!aindaNoMapa(mapa)) return;
      conjunto.current = r.conjunto;
      if (r.erro) toast.error(r.erro);
      else {
        toast.success("Zoneamento salvo");
        liberarSaida();
        navegar(`/talhoes/${fieldId}/zonas`);
      }
    } finally {
      setSalvando(false);
    }
  }

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="ghost" size="icon" aria-label="Voltar" onClick={() => navegar(fieldId ? `/talhoes/${fieldId}/zonas` : "/talhoes")}>
          <ArrowLeft />
        </Button>
        <div className="min-w-0 flex-1">
          <h1 className="truncate text-2xl font-bold tracking-tight">{talhao?.nome ?? "…"}</h1>
          <p className="text-sm text-muted-foreground">{talhao?.farm.nome ?? "Desenhe ou gere as zonas e salve."}</p>
        </div>
        <form className="flex items-end gap-2" onSubmit={(e) => void buscar(e)}>
          <div className="space-y-1.5">
            <Label htmlFor="editor-busca">Buscar local</Label>
            <Input id="editor-busca" className="w-56" placeholder="ex.: Londrina, PR" value={busca} onChange={(e) => setBusca(e.target.value)} />
          </div>
          <Button type="submit" variant="outline" size="icon" title="Buscar" aria-label="Buscar">
            <Search />
          </Button>
        </form>
        <Button onClick={() => void salvar()} disabled={salvando}>
          {salvando ? <Loader2 className="animate-spin" /> : <Save />}
          {salvando ? "Salvando…" : "Salvar"}
        </Button>
      </div>

      <div className="flex flex-wrap items-end gap-x-6 gap-y-3 rounded-xl border bg-card p-3">
        <div className="flex items-end gap-2">
          <div className="space-y-1.5">
            <Label htmlFor="editor-ha">ha por célula (grade)</Label>
            <Input id="editor-ha" inputMode="decimal" className="w-28" value={haCelula} onChange={(e) => setHaCelula(e.target.value)} />
          </div>
          <Button variant="outline" onClick={gerarZonasGrade}>
            Gerar grade
          </Button>
        </div>
        <div className="flex items-end gap-2">
          <div className="space-y-1.5">
            <Label>Zonas por satélite (NDVI)</Label>
            <div className="flex gap-2">
              <SelecaoZonas valor={zonasNdvi} aoMudar={setZonasNdvi} rotulo="Número de zonas por satélite" className="w-28" />
              <Select value={meses} onValueChange={setMeses}>
                <SelectTrigger className="w-44" aria-label="Período do histórico">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {MESES_OPCOES.map((m) => (
                    <SelectItem key={m} value={m}>
                      últimos {m} meses
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          </div>
          <Button variant="outline" onClick={() => void gerarZonasSatelite()} disabled={ocupadoNdvi}>
            {ocupadoNdvi && <Loader2 className="animate-spin" />}
            {ocupadoNdvi ? "Gerando…" : "Gerar por satélite"}
          </Button>
        </div>
        <div className="space-y-1.5">
          <Label>Zonas por amostras</Label>
          <Button variant="outline" className="flex" onClick={() => setDialogo(true)}>
            Gerar por amostras
          </Button>
        </div>
      </div>

      {preenchendoNdvi && (
        <p role="status" data-aviso="composicao-preenchendo" className="flex items-center gap-2 text-sm text-primary">
          <Loader2 className="size-4 animate-spin" />
          {MENSAGEM_COMPOSICAO_PREENCHENDO}
        </p>
      )}

      <p className="text-xs text-muted-foreground">
        Desenhe o contorno e as zonas com as ferramentas no canto do mapa; ou desenhe só o contorno e clique <b>Gerar grade</b> (células
        iguais) ou <b>Gerar por satélite</b> (divide pelas manchas de vigor do histórico de imagens — Zona 1 = menor vigor). Você pode
        editar vértices, cortar e apagar.
      </p>

      <div ref={caixaMapa} className="h-[68vh] w-full overflow-hidden rounded-xl border" />

      <Dialog open={dialogo} onOpenChange={setDialogo}>
        <DialogContent aria-describedby={undefined}>
          <DialogHeader>
            <DialogTitle>Gerar zonas por amostras (interpolação)</DialogTitle>
          </DialogHeader>
          <p className="text-sm text-muted-foreground">
            Suba um arquivo de pontos com o valor de um parâmetro (pH, P, K, V%…). O sistema interpola (IDW) e divide o talhão em zonas por
            faixa — recortado no contorno.
          </p>
          <div className="flex items-center gap-3">
            <label className={cn(variantesBotao({ variant: "outline", size: "sm" }), "cursor-pointer")}>
              Escolher arquivo de pontos
              <input type="file" multiple accept={ACEITE_ARQUIVOS_GEO} className="hidden" onChange={(e) => void escolherPontos(e)} />
            </label>
            {pontos && <span className="text-sm text-muted-foreground">{pontos.length} pontos carregados</span>}
          </div>
          {campos.length > 0 && (
            <div className="grid grid-cols-2 gap-3">
              <div className="space-y-1.5">
                <Label>Coluna com o valor</Label>
                <Select value={atributo} onValueChange={setAtributo}>
                  <SelectTrigger aria-label="Coluna com o valor">
                    <SelectValue placeholder="Selecione a coluna" />
                  </SelectTrigger>
                  <SelectContent>
                    {campos.map((c) => (
                      <SelectItem key={c} value={c}>
                        {c}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
              </div>
              <div className="space-y-1.5">
                <Label>Nº de zonas</Label>
                <SelecaoZonas valor={zonasInterp} aoMudar={setZonasInterp} rotulo="Nº de zonas" />
              </div>
            </div>
          )}
          <Button onClick={() => void gerarZonasAmostras()} disabled={ocupadoInterp || atributo === ""}>
            {ocupadoInterp && <Loader2 className="animate-spin" />}
            {ocupadoInterp ? "Gerando…" : "Gerar zonas"}
          </Button>
        </DialogContent>
      </Dialog>
    </div>
  );
}
