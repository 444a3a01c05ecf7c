import { useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Download } from "lucide-react";
import { toast } from "sonner";
import { api } from "../api/cliente";
import { temPapelMinimo } from "../api/modelo";
import type { FieldResumo } from "../api/tipos";
import { ListaPaginada, type Coluna } from "../app/comum/ListaPaginada";
import { textos } from "../app/textos/textos";
import { Button, Input, Label } from "../app/ui";
import { baixarArquivo } from "../geo/baixar";
import { AcoesLinha } from "../app/comum/AcoesLinha";
import { BotaoNovo } from "../app/comum/BotaoNovo";
import { CabecalhoLista, contagem } from "../app/comum/CabecalhoLista";
import { DialogoCadastro } from "../app/comum/DialogoCadastro";
import { mensagemDeErro } from "../app/comum/erros";
import { buscarTalhao, talhoesDoFiltro } from "./filtros";
import { donoInicial, podeSalvarTalhao, registroTalhao, TODAS_FAZENDAS, type FormTalhao } from "./formularios";
import { kmlDoTalhao } from "./kmlTalhao";
import { usePapel } from "../api/papel";
import { FiltroDono, SeletorDono } from "./SeletorDono";
import { useCarga } from "../app/comum/useCarga";
import { useExclusao } from "../app/comum/useExclusao";
import { formatarNumero } from "../app/comum/formatos";

const carregar = async () => {
  const [talhoes, fazendas] = await Promise.all([api.fields.list.query(), api.farms.list.query()]);
  return { talhoes, fazendas };
};

const suave = (v: string) => <span className="text-muted-foreground">{v}</span>;

const COLUNAS: Coluna<FieldResumo>[] = [
  { titulo: textos.cadColNome, render: (t) => <span className="font-medium">{t.nome}</span> },
  { titulo: textos.talFazenda, render: (t) => suave(t.farm?.nome || textos.cadSemValor) },
  { titulo: textos.fazProdutor, render: (t) => suave(t.farm?.producer?.nome || textos.cadSemValor) },
  { titulo: textos.talColZonas, className: "text-right", render: (t) => (t.nZonas > 0 ? t.nZonas : textos.cadSemValor) },
  {
    titulo: textos.talArea,
    className: "text-right tabular-nums",
    render: (t) => (typeof t.areaHa === "number" ? formatarNumero(t.areaHa, 3) : textos.cadSemValor),
  },
];

async function exportarKml(talhao: FieldResumo) {
  try {
    const arquivo = await kmlDoTalhao(talhao);
    baixarArquivo(arquivo.nomeArquivo, arquivo.bytes);
  } catch (erro) {
    toast.error(mensagemDeErro(erro));
  }
}

export function PaginaTalhoes() {
  const navegar = useNavigate();
  const papel = usePapel();
  const podeEditar = temPapelMinimo(papel, "AGRONOMO");
  const podeExcluir = temPapelMinimo(papel, "ADMIN");
  const { dados, recarregar } = useCarga(carregar);
  const fazendas = useMemo(() => dados?.fazendas ?? [], [dados]);
  const excluir = useExclusao(recarregar);
  const [filtro, setFiltro] = useState(TODAS_FAZENDAS);
  const [aberto, setAberto] = useState(false);
  const [editando, setEditando] = useState<FieldResumo | null>(null);
  const [form, setForm] = useState<FormTalhao>({ nome: "", farmId: "" });
  const listados = useMemo(() => talhoesDoFiltro(dados?.talhoes ?? null, filtro), [dados, filtro]);

  function abrir(t: FieldResumo | null) {
    setEditando(t);
    setForm(t ? { nome: t.nome, farmId: t.farmId } : { nome: "", farmId: donoInicial(filtro, TODAS_FAZENDAS, fazendas) });
    setAberto(true);
  }

  async function salvar() {
    if (editando) await api.fields.update.mutate({ id: editando.id, ...registroTalhao(form) });
    else await api.fields.create.mutate(registroTalhao(form));
    toast.success(textos.cadSalvo);
    void recarregar();
  }

  return (
    <div className="space-y-5">
      <CabecalhoLista titulo={textos.talTitulo} subtitulo={contagem(dados?.talhoes.length ?? null, "talhão", "talhões")}>
        {podeEditar && (
          <BotaoNovo texto={textos.talNovo} onClick={() => abrir(null)} bloqueio={!dados ? "" : fazendas.length === 0 ? textos.talSemFazenda : null} />
        )}
      </CabecalhoLista>
      <ListaPaginada
        itens={listados}
        colunas={COLUNAS}
        buscar={buscarTalhao}
        buscaPlaceholder={textos.talBusca}
        vazio={textos.talVazio}
        filtros={<FiltroDono valor={filtro} onValor={setFiltro} todos={TODAS_FAZENDAS} rotuloTodos={textos.talFiltroFazenda} donos={fazendas} />}
        renderAcoes={(t) => (
          <>
            <Button variant="outline" size="sm" onClick={() => navegar(`/talhoes/${t.id}`)}>
              {textos.talAbrir}
            </Button>
            {t.nZonas > 0 && (
              <Button variant="ghost" size="icon" className="h-8 w-8" title="Exportar KML" aria-label="Exportar KML" onClick={() => void exportarKml(t)}>
                <Download />
              </Button>
            )}
            {podeEditar && (
              <AcoesLinha
                podeEditar={podeEditar}
                podeExcluir={podeExcluir}
                onEditar={() => abrir(t)}
                onExcluir={() => void excluir(textos.talExcluirConfirma, t.nome, () => api.fields.remove.mutate({ id: t.id }))}
              />
            )}
          </>
        )}
      />
      <DialogoCadastro
        aberto={aberto}
        titulo={editando ? textos.talEditar : textos.talNovo}
        podeSalvar={podeSalvarTalhao(form)}
        onOpenChange={setAberto}
        onSalvar={salvar}
      >
        <div className="space-y-1.5">
          <Label htmlFor="talhao-nome">{textos.cadColNome}</Label>
          <Input id="talhao-nome" autoFocus value={form.nome} onChange={(e) => setForm((f) => ({ ...f, nome: e.target.value }))} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="talhao-fazenda">{textos.talFazenda}</Label>
          <SeletorDono
            id="talhao-fazenda"
            valor={form.farmId}
            onValor={(farmId) => setForm((f) => ({ ...f, farmId }))}
            placeholder={textos.talSelFazenda}
            donos={fazendas}
          />
        </div>
        <p className="text-xs text-muted-foreground">{textos.talAreaDica}</p>
      </DialogoCadastro>
    </div>
  );
}
