import { useEffect, useMemo, useRef, useState } from "react";
import { ChevronDown, Loader2, Plus, RotateCcw } from "lucide-react";
import { toast } from "sonner";
import { temPapelMinimo } from "../api/modelo";
import { useConfirm } from "../app/comum/Confirmacao";
import { ListaPaginada, type Coluna } from "../app/comum/ListaPaginada";
import { textos } from "../app/textos/textos";
import { Button, Card, CardContent, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, cn } from "../app/ui";
import { AcoesLinha } from "../app/comum/AcoesLinha";
import { buscaPorTextos } from "../app/comum/busca";
import { CabecalhoLista, contagem } from "../app/comum/CabecalhoLista";
import { mensagemDeErro, textoDoErro } from "../app/comum/erros";
import { usePapel } from "../api/papel";
import { alterarConfigConta, alterarFaixasConta, semId, substituirOuAcrescentar } from "./alterarConfigConta";
import { produtosPadrao } from "./catalogo";
import { carregarConfigConta } from "./configOrganizacao";
import { DialogoInsumo } from "./DialogoInsumo";
import { EditorFaixas } from "./EditorFaixas";
import { faixasPadrao } from "./faixas";
import { faixasAlteradas, normalizarFaixas } from "./faixasEdicao";
import { aplicarPresetCultura, PRESETS_CULTURA } from "./presets";
import { rotuloFormula } from "./seletores";
import { ORDEM_TIPOS_FORMULA, TIPOS_FORMULA } from "./tiposFormula";
import type { FaixasPorParametro, Formula, Produto } from "./tipos";
import { Falha } from "../app/comum/falha";

const TODAS = "todas";
const buscarProduto = buscaPorTextos<Produto>((p) => [p.nome]);

type Carga = "carregando" | "pronto" | "falhou";

export function PaginaInsumos() {
  const podeEditar = temPapelMinimo(usePapel(), "AGRONOMO");
  const confirmar = useConfirm();
  const [carga, setCarga] = useState<Carga>("carregando");
  const [produtos, setProdutos] = useState<Produto[] | null>(null);
  const [formulas, setFormulas] = useState<Formula[]>([]);
  const [faixas, setFaixas] = useState<FaixasPorParametro>(faixasPadrao);
  /** The bands as last read or written: a save sends only what the editor changed from them. */
  const faixasGuardadas = useRef<FaixasPorParametro>(faixas);
  const [filtro, setFiltro] = useState(TODAS);
  const [dialogo, setDialogo] = useState<{ aberto: boolean; produto: Produto | null }>({ aberto: false, produto: null });
  const [preset, setPreset] = useState("");
  const [painelAberto, setPainelAberto] = useState(false);
  const [salvandoFaixas, setSalvandoFaixas] = useState(false);
  const montado = useRef(true);

  useEffect(() => {
    montado.current = true;
    carregarConfigConta().then(
      (config) => {
        if (!montado.current) return;
        setProdutos(config.produtos);
        setFormulas(config.formulas);
        setFaixas(config.faixas);
        faixasGuardadas.current = config.faixas;
        setCarga("pronto");
      },
      (erro) => {
        // The organisation's lists are unknown: nothing is shown as theirs and nothing can be saved over them.
        if (!montado.current) return;
        setCarga("falhou");
        toast.error(textoDoErro(erro));
      },
    );
    return () => {
      montado.current = false;
    };
  }, []);

  const editor = podeEditar && carga === "pronto";

  /** Shows the changed list at once, applies the same change to the stored list, and rolls back on failure (the caller reports it). */
  async function escreverProdutos(alterar: (lista: Produto[]) => Produto[]) {
    if (carga !== "pronto" || !produtos) throw new Falha("Configuração não carregada.");
    const anterior = produtos;
    setProdutos(alterar(anterior));
    try {
      const gravada = await alterarConfigConta("produtos", alterar);
      if (montado.current) setProdutos(gravada);
    } catch (erro) {
      if (montado.current) setProdutos(anterior);
      throw erro;
    }
  }

  const acao = (alterar: (lista: Produto[]) => Produto[], sucesso: string) =>
    escreverProdutos(alterar).then(
      () => toast.success(sucesso),
      (erro) => toast.error(mensagemDeErro(erro)),
    );

  async function aplicarPreset() {
    const escolhido = PRESETS_CULTURA.find((p) => p.id === preset);
    if (!escolhido || !produtos) return;
    const sim = await confirmar({
      titulo: `Aplicar preset de ${escolhido.nome}?`,
      descricao: "Ajusta os alvos dos insumos (V2 da calagem, P crítico e K alvo) para a cultura. Você pode editar cada insumo depois.",
      confirmar: "Aplicar",
    });
    if (sim) await acao((l) => aplicarPresetCultura(l, escolhido), `Preset de ${escolhido.nome} aplicado`);
  }

  async function restaurarProdutos() {
    const sim = await confirmar({ titulo: textos.restaurarProdutos, descricao: textos.cfgRestaurarConfirma, confirmar: textos.restaurarProdutos });
    if (sim) await acao(() => produtosPadrao(), textos.cfgProdutoSalvo);
  }

  async function excluirProduto(p: Produto) {
    const sim = await confirmar({ titulo: textos.cfgExcluirConfirma, descricao: p.nome, confirmar: textos.cfgExcluir, perigo: true });
    if (sim) await acao((l) => semId(l, p.id), textos.cfgProdutoExcluido);
  }

  // The dialog shows a failure and stays open.
  async function salvarProduto(p: Produto) {
    await escreverProdutos((l) => substituirOuAcrescentar(l, p));
    toast.success(textos.cfgProdutoSalvo);
  }

  async function gravarFaixas(novas: FaixasPorParametro, gravar: () => Promise<FaixasPorParametro>, sucesso: string) {
    if (carga !== "pronto") return;
    setFaixas(novas);
    setSalvandoFaixas(true);
    try {
      const gravadas = await gravar();
      faixasGuardadas.current = gravadas;
      // What was written, with the parameters the user went on editing meanwhile as they are on screen.
      if (montado.current)
        setFaixas((atuais) => {
          const editando = Object.keys(faixasAlteradas(novas, atuais));
          return { ...gravadas, ...Object.fromEntries(editando.map((chave) => [chave, atuais[chave]])) };
        });
      toast.success(sucesso);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    } finally {
      if (montado.current) setSalvandoFaixas(false);
    }
  }

  function salvarFaixas() {
    const editadas = normalizarFaixas(faixas);
    void gravarFaixas(editadas, () => alterarFaixasConta(faixasGuardadas.current, editadas), "Faixas salvas");
  }

  async function restaurarFaixas() {
    const sim = await confirmar({
      titulo: "Restaurar faixas padrão?",
      descricao: "Volta todas as classes de interpretação ao padrão (cerrado).",
      confirmar: "Restaurar",
    });
    if (!sim) return;
    const padrao = faixasPadrao();
    // Every parameter goes back, whatever others saved meanwhile.
    await gravarFaixas(padrao, () => alterarConfigConta("faixas", () => padrao), "Faixas restauradas ao padrão");
  }

  const listados = useMemo(() => (produtos && filtro !== TODAS ? produtos.filter((p) => p.tipoFormula === filtro) : produtos), [produtos, filtro]);
  const colunas: Coluna<Produto>[] = [
    { titulo: textos.nomeProduto, render: (p) => <span className="font-medium">{p.nome}</span> },
    { titulo: textos.unidade, render: (p) => <span className="text-muted-foreground">{p.unidade}</span> },
    { titulo: textos.cfgColFormula, render: (p) => <span className="text-muted-foreground">{rotuloFormula(p, formulas)}</span> },
  ];

  return (
    <div className="space-y-5">
      <CabecalhoLista titulo={textos.produtosTitulo} subtitulo={contagem(produtos?.length ?? null, "insumo", "insumos")}>
        {podeEditar && (
          <>
            <Button variant="outline" disabled={!editor} onClick={() => void restaurarProdutos()}>
              <RotateCcw />
              {textos.restaurarProdutos}
            </Button>
            <Button disabled={!editor} onClick={() => setDialogo({ aberto: true, produto: null })}>
              <Plus />
              {textos.cfgNovoProduto}
            </Button>
          </>
        )}
      </CabecalhoLista>

      {podeEditar && (
        <Card>
          <CardContent className="flex flex-wrap items-end gap-3 p-5">
            <div className="space-y-1.5">
              <Label htmlFor="insumos-preset">Preset por cultura</Label>
              <Select value={preset} onValueChange={setPreset}>
                <SelectTrigger id="insumos-preset" className="w-[220px]">
                  <SelectValue placeholder="Escolha a cultura" />
                </SelectTrigger>
                <SelectContent>
                  {PRESETS_CULTURA.map((p) => (
                    <SelectItem key={p.id} value={p.id}>
                      {p.nome}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
            <Button variant="outline" disabled={!preset || !editor} onClick={() => void aplicarPreset()}>
              Aplicar
            </Button>
            <p className="min-w-[240px] flex-1 text-xs text-muted-foreground">
              Ajusta os alvos (V2, P crítico, K alvo) dos insumos para a cultura — ponto de partida, ajuste conforme sua região/laboratório.
            </p>
          </CardContent>
        </Card>
      )}

      <ListaPaginada
        itens={listados}
        colunas={colunas}
        buscar={buscarProduto}
        buscaPlaceholder={textos.cfgBusca}
        vazio={textos.cfgVazio}
        filtros={
          <Select value={filtro} onValueChange={setFiltro}>
            <SelectTrigger className="w-[230px]" aria-label={textos.cfgTodasFormulas}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={TODAS}>{textos.cfgTodasFormulas}</SelectItem>
              {ORDEM_TIPOS_FORMULA.map((tipo) => (
                <SelectItem key={tipo} value={tipo}>
                  {TIPOS_FORMULA[tipo].rotulo}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        }
        renderAcoes={
          editor
            ? (p) => (
                <AcoesLinha
                  podeEditar
                  podeExcluir
                  onEditar={() => setDialogo({ aberto: true, produto: p })}
                  onExcluir={() => void excluirProduto(p)}
                />
              )
            : undefined
        }
      />

      <div className="rounded-xl border bg-card">
        <button type="button" className="flex w-full items-start gap-3 p-5 text-left" aria-expanded={painelAberto} onClick={() => setPainelAberto((a) => !a)}>
          <div className="flex-1">
            <p className="font-semibold">Faixas de interpretação</p>
            <p className="text-sm text-muted-foreground">
              Classes de fertilidade (pH ácido/ideal, V% baixo/adequado, m% tóxico…) mostradas na análise. Padrão cerrado — edite conforme sua
              referência/laboratório.
            </p>
          </div>
          <ChevronDown className={cn("mt-1 h-5 w-5 shrink-0 transition-transform", painelAberto && "rotate-180")} />
        </button>
        {painelAberto && (
          <div className="space-y-4 border-t p-5">
            <EditorFaixas faixas={faixas} onChange={setFaixas} podeEditar={editor} />
            {podeEditar && (
              <div className="flex gap-2">
                <Button disabled={!editor || salvandoFaixas} onClick={salvarFaixas}>
                  {salvandoFaixas && <Loader2 className="animate-spin" />}
                  Salvar faixas
                </Button>
                <Button variant="outline" disabled={!editor || salvandoFaixas} onClick={() => void restaurarFaixas()}>
                  <RotateCcw />
                  {textos.restaurarProdutos}
                </Button>
              </div>
            )}
          </div>
        )}
      </div>

      <DialogoInsumo
        aberto={dialogo.aberto}
        inicial={dialogo.produto}
        formulas={formulas}
        onOpenChange={(aberto) => setDialogo((d) => ({ ...d, aberto }))}
        onSalvar={salvarProduto}
      />
    </div>
  );
}
