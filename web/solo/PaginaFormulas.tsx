import { useEffect, useRef, useState } from "react";
import { CircleQuestionMark, Plus, TriangleAlert } from "lucide-react";
import { toast } from "sonner";
import { temPapelMinimo } from "../api/modelo";
import { useConfirm } from "../app/comum/Confirmacao";
import { ListaPaginada, type Coluna } from "../app/comum/ListaPaginada";
import { textos } from "../app/textos/textos";
import { Button, Input, Label, Textarea } from "../app/ui";
import { AcoesLinha } from "../app/comum/AcoesLinha";
import { buscaPorTextos } from "../app/comum/busca";
import { CabecalhoLista, contagem } from "../app/comum/CabecalhoLista";
import { DialogoCadastro } from "../app/comum/DialogoCadastro";
import { mensagemDeErro, textoDoErro } from "../app/comum/erros";
import { formatarNumero } from "../app/comum/formatos";
import { usePapel } from "../api/papel";
import { AjudaFormulas } from "./AjudaFormulas";
import { alterarConfigConta, semId, substituirOuAcrescentar } from "./alterarConfigConta";
import { carregarConfigConta } from "./configOrganizacao";
import { VARIAVEIS_FORMULA } from "./formula";
import { previaFormula, VALORES_LAUDO_EXEMPLO } from "./previaFormula";
import { novoIdFormula } from "./seletores";
import type { Formula } from "./tipos";

const buscarFormula = buscaPorTextos<Formula>((f) => [f.nome, f.expressao]);

const COLUNAS: Coluna<Formula>[] = [
  { titulo: textos.fmNome, render: (f) => <span className="font-medium">{f.nome}</span> },
  { titulo: textos.fmExpressao, render: (f) => <code className="text-xs">{f.expressao}</code> },
];

/** A click on a variable adds its name at the end, after one blank when there is text already. */
export function inserirVariavel(expressao: string, nome: string): string {
  return expressao === "" ? nome : `${expressao} ${nome}`;
}

function Previa({ expressao }: { expressao: string }) {
  const previa = previaFormula(expressao);
  if (!previa) return null;
  return (
    <div className="space-y-1 rounded-md border bg-muted/40 px-3 py-2 text-sm" aria-live="polite" data-previa>
      <p>
        Resultado num laudo de exemplo: <strong className="tabular-nums">{formatarNumero(previa.dose)}</strong>
      </p>
      <p className="text-xs text-muted-foreground">{VALORES_LAUDO_EXEMPLO}</p>
      {previa.avisos.map((aviso) => (
        <p key={aviso} className="flex items-center gap-1.5 text-destructive">
          <TriangleAlert className="h-4 w-4 shrink-0" />
          {aviso}
        </p>
      ))}
    </div>
  );
}

export function PaginaFormulas() {
  const podeEditar = temPapelMinimo(usePapel(), "AGRONOMO");
  const confirmar = useConfirm();
  const [formulas, setFormulas] = useState<Formula[] | null>(null);
  const [ajuda, setAjuda] = useState(false);
  const [aberto, setAberto] = useState(false);
  const [editando, setEditando] = useState<Formula | null>(null);
  const [nome, setNome] = useState("");
  const [expressao, setExpressao] = useState("");
  const montado = useRef(true);

  useEffect(() => {
    montado.current = true;
    carregarConfigConta().then(
      (config) => montado.current && setFormulas(config.formulas),
      (erro) => montado.current && toast.error(textoDoErro(erro)),
    );
    return () => {
      montado.current = false;
    };
  }, []);

  // Nothing is written until the organisation's formulas were read.
  const editor = podeEditar && formulas !== null;

  function abrir(f: Formula | null) {
    setEditando(f);
    setNome(f?.nome ?? "");
    setExpressao(f?.expressao ?? "");
    setAberto(true);
  }

  async function salvar() {
    const formula: Formula = { id: editando?.id ?? novoIdFormula(), nome: nome.trim(), expressao: expressao.trim() };
    const gravada = await alterarConfigConta("formulas", (l) => substituirOuAcrescentar(l, formula));
    if (montado.current) setFormulas(gravada);
    toast.success(textos.cadSalvo);
  }

  async function excluir(f: Formula) {
    if (!(await confirmar({ titulo: textos.fmExcluirConfirma, descricao: f.nome, confirmar: textos.cfgExcluir, perigo: true }))) return;
    try {
      const gravada = await alterarConfigConta("formulas", (l) => semId(l, f.id));
      if (montado.current) setFormulas(gravada);
      toast.success(textos.cadExcluido);
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    }
  }

  return (
    <div className="space-y-5">
      <CabecalhoLista titulo={textos.fmTitulo} subtitulo={contagem(formulas?.length ?? null, "fórmula", "fórmulas")}>
        <Button variant="outline" onClick={() => setAjuda((a) => !a)}>
          <CircleQuestionMark />
          {ajuda ? textos.fmAjudaOcultar : textos.fmAjudaVer}
        </Button>
        {podeEditar && (
          <Button disabled={!editor} onClick={() => abrir(null)}>
            <Plus />
            {textos.fmNova}
          </Button>
        )}
      </CabecalhoLista>
      {ajuda && <AjudaFormulas />}
      <ListaPaginada
        itens={formulas}
        colunas={COLUNAS}
        buscar={buscarFormula}
        buscaPlaceholder={textos.fmBusca}
        vazio={textos.fmVazio}
        renderAcoes={editor ? (f) => <AcoesLinha podeEditar podeExcluir onEditar={() => abrir(f)} onExcluir={() => void excluir(f)} /> : undefined}
      />
      <DialogoCadastro
        aberto={aberto}
        titulo={editando ? textos.fmEditar : textos.fmNova}
        podeSalvar={nome.trim() !== "" && expressao.trim() !== ""}
        onOpenChange={setAberto}
        onSalvar={salvar}
      >
        <div className="space-y-1.5">
          <Label htmlFor="formula-nome">{textos.fmNome}</Label>
          <Input id="formula-nome" autoFocus value={nome} onChange={(e) => setNome(e.target.value)} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="formula-expressao">{textos.fmExpressao}</Label>
          <Textarea
            id="formula-expressao"
            placeholder="se(P < 15, (15 - P) * 12, 0)"
            spellCheck={false}
            value={expressao}
            onChange={(e) => setExpressao(e.target.value)}
          />
        </div>
        <Previa expressao={expressao} />
        <div className="space-y-2">
          <p className="text-xs text-muted-foreground">
            {textos.exprVariaveis} {textos.exprCliqueInserir}
          </p>
          <div className="flex flex-wrap gap-1.5">
            {VARIAVEIS_FORMULA.map((v) => (
              <Button key={v.nome} type="button" variant="outline" size="sm" className="h-7" title={v.desc} onClick={() => setExpressao((e) => inserirVariavel(e, v.nome))}>
                <strong>{v.nome}</strong>
                <span className="font-normal text-muted-foreground">— {v.desc}</span>
              </Button>
            ))}
          </div>
          <p className="text-xs text-muted-foreground">{textos.exprFuncoes}</p>
        </div>
      </DialogoCadastro>
    </div>
  );
}
