import { useEffect } from "react";
import { useNavigate } from "react-router-dom";
import { BadgeCheck, ClipboardList, ExternalLink, Plus } from "lucide-react";
import { api } from "../api/cliente";
import { temPapelMinimo } from "../api/modelo";
import type { AnaliseResumo } from "../api/tipos";
import { ListaPaginada, type Coluna } from "../app/comum/ListaPaginada";
import { statusAnalise } from "../app/comum/statusAnalise";
import { formatarDataBr } from "../app/comum/formatos";
import { textos } from "../app/textos/textos";
import { Badge, Button } from "../app/ui";
import { AcoesLinha } from "../app/comum/AcoesLinha";
import { buscaPorTextos } from "../app/comum/busca";
import { CabecalhoLista, contagem } from "../app/comum/CabecalhoLista";
import { mensagemDeErro } from "../app/comum/erros";
import { usePapel } from "../api/papel";
import { useCarga } from "../app/comum/useCarga";
import { useExclusao } from "../app/comum/useExclusao";

const carregar = () => api.analyses.listAll.query();

export const buscarAnalise = buscaPorTextos<AnaliseResumo>((a) => [a.nome, a.farm?.nome, a.farm?.producer?.nome]);

function Status({ analise }: { analise: AnaliseResumo }) {
  const s = statusAnalise(analise);
  return (
    <Badge variant={s.variant} className="gap-1">
      {s.assinada && <BadgeCheck className="h-3.5 w-3.5" />}
      {s.label}
    </Badge>
  );
}

const COLUNAS: Coluna<AnaliseResumo>[] = [
  { titulo: textos.colAnalise, render: (a) => <span className="font-medium">{a.nome}</span> },
  {
    titulo: textos.colLocal,
    render: (a) => (
      <span className="text-muted-foreground">
        {a.farm?.producer?.nome} · {a.farm?.nome}
      </span>
    ),
  },
  { titulo: textos.colAtualizado, render: (a) => <span className="tabular-nums text-muted-foreground">{formatarDataBr(a.updatedAt)}</span> },
  { titulo: textos.colStatus, render: (a) => <Status analise={a} /> },
];

export function PaginaAnalises() {
  const navegar = useNavigate();
  // One role governs creating and deleting; the service refuses deletion below it too.
  const podeEditar = temPapelMinimo(usePapel(), "AGRONOMO");
  const { dados: analises, recarregar } = useCarga(carregar, mensagemDeErro);
  const excluir = useExclusao(recarregar);
  // With analyses listed, the editor they open is loaded meanwhile: its first opening then waits
  // for no script.
  const comAnalises = !!analises && analises.length > 0;
  useEffect(() => {
    if (comAnalises) import("./EditorAnalise").catch(() => undefined); // a failure is left to the opening
  }, [comAnalises]);
  const nova = podeEditar && (
    <Button onClick={() => navegar("/analises/nova")}>
      <Plus />
      {textos.analisesNova}
    </Button>
  );

  return (
    <div className="space-y-5">
      <CabecalhoLista titulo={textos.analisesTitulo} subtitulo={contagem(analises?.length ?? null, "análise", "análises")}>
        {nova}
      </CabecalhoLista>
      <ListaPaginada
        itens={analises}
        colunas={COLUNAS}
        buscar={buscarAnalise}
        buscaPlaceholder={textos.analisesBusca}
        vazio={
          <span className="flex flex-col items-center gap-3">
            <span className="flex h-12 w-12 items-center justify-center rounded-xl bg-primary/10 text-primary">
              <ClipboardList className="h-6 w-6" />
            </span>
            <span className="text-base font-semibold text-foreground">{textos.analisesVazioTitulo}</span>
            <span className="max-w-md">{textos.analisesVazioDesc}</span>
            {nova}
          </span>
        }
        renderAcoes={(a) => (
          <>
            <Button variant="outline" size="sm" onClick={() => navegar(`/analises/${a.id}`)}>
              <ExternalLink />
              {textos.abrir}
            </Button>
            <AcoesLinha
              podeEditar={false}
              podeExcluir={podeEditar}
              onEditar={() => undefined}
              onExcluir={() => void excluir("Excluir análise?", textos.analiseExcluirConfirma(a.nome), () => api.analyses.remove.mutate({ id: a.id }))}
            />
          </>
        )}
      />
    </div>
  );
}
