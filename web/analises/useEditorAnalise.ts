import { useCallback, useEffect, useMemo, useState } from "react";
import { flushSync } from "react-dom";
import { api } from "../api/cliente";
import { mensagemDeErro } from "../app/comum/erros";
import type { Geometria } from "../geo/tipos";
import { produtosPadrao } from "../solo/catalogo";
import { FAIXAS_PADRAO } from "../solo/faixas";
import { anexarExpressoesFormula } from "../solo/formula";
import { entradasDoLaudo, normalizarConfigAnalise, recomendarPorEntradas, type RecomendacaoZona } from "../solo/motor";
import type { Entrada, FaixasPorParametro, Formula, Laudo, Produto } from "../solo/tipos";
import type { Casamento } from "./casamento";
import { aplicarDosesNasZonas, aplicarOverrides, camposDosProdutos, camposNumericos, doseValida } from "./doses";
import type { Overrides } from "./tipos";
import { Falha } from "../app/comum/falha";
import { tomarLeitura } from "./leituraAnalise";
import { textos } from "../app/textos/textos";

export interface ContextoRelatorio {
  produtor: string;
  documento: string | null;
  fazenda: string;
  local: string | null;
  talhao: string | null;
  areaHa: number | null;
}

const CONTEXTO_INICIAL: ContextoRelatorio = { produtor: "—", documento: null, fazenda: "—", local: null, talhao: null, areaHa: null };

/** A sign that failed at its save step. */
export class FalhaAoSalvar extends Error {
  constructor(causa: unknown) {
    super(causa instanceof Error ? causa.message : String(causa), { cause: causa });
    this.name = "FalhaAoSalvar";
  }
}

const ehGeometria = (g: unknown): g is Geometria => !!g && typeof g === "object" && Array.isArray((g as Geometria).zonas);

interface Documentos {
  nome: string;
  farmId: string;
  fieldId: string | null;
  safra: string | null;
  contexto: ContextoRelatorio;
  laudo: Laudo | null;
  geometria: Geometria | null;
  casamento: Casamento | null;
}

const VAZIO: Documentos = { nome: "", farmId: "", fieldId: null, safra: null, contexto: CONTEXTO_INICIAL, laudo: null, geometria: null, casamento: null };

const semEntrada = <T,>(mapa: Record<string, T>, chave: string): Record<string, T> => {
  const copia = { ...mapa };
  delete copia[chave];
  return copia;
};

/** One analysis in the editor: its documents, the doses on its zones and the actions on it. */
export function useEditorAnalise(id: string) {
  const [carregando, setCarregando] = useState(true);
  const [erro, setErro] = useState<string | null>(null);
  const [docs, setDocs] = useState<Documentos>(VAZIO);
  const [assinadoEm, setAssinadoEm] = useState<string | null>(null);
  const [produtos, setProdutosBrutos] = useState<Produto[]>(() => produtosPadrao());
  const [formulas, setFormulas] = useState<Formula[]>([]);
  const [produtividade, setProdutividadeBruta] = useState<number | undefined>();
  const [produtividadePorZona, setProdutividadePorZona] = useState<Record<string, number>>({});
  const [overrides, setOverrides] = useState<Overrides>({});
  const [faixas, setFaixas] = useState<Readonly<FaixasPorParametro>>(FAIXAS_PADRAO);
  const [sujo, setSujo] = useState(false);

  // Asked for before the editor is on the page (by the navigation to it, else as it is first
  // drawn): the page and its map are built while the answers come.
  const leitura = useMemo(() => tomarLeitura(id), [id]);
  useEffect(() => {
    let vale = true;
    setCarregando(true);
    setErro(null);
    setSujo(false);
    leitura.analise
      .then((a) => {
        if (!vale) return;
        // The analysis is drawn in this task, not a frame of the loading page later.
        flushSync(() => {
          const farm = a.farm as Partial<typeof a.farm> | undefined;
          const talhao = a.talhao as Partial<typeof a.talhao> | undefined;
          const local = [farm?.municipio, farm?.uf].filter((p) => !!p).join(" / ");
          setDocs({
            nome: a.nome,
            farmId: a.farmId,
            fieldId: a.fieldId ?? null,
            safra: a.safra ?? null,
            contexto: {
              produtor: farm?.producer?.nome || "—",
              documento: farm?.producer?.documento || null,
              fazenda: farm?.nome || "—",
              local: local || null,
              talhao: talhao?.nome || null,
              areaHa: typeof talhao?.areaHa === "number" ? talhao.areaHa : null,
            },
            laudo: (a.laudoJson as Laudo | null) ?? null,
            geometria: ehGeometria(a.geometriaJson) ? a.geometriaJson : null,
            casamento: (a.casamentoJson as Casamento | null) ?? null,
          });
          setAssinadoEm(a.assinadoEm ?? null);
          const bruto = a.configJson;
          if (bruto !== null && bruto !== undefined) {
            const config = normalizarConfigAnalise(bruto);
            if (config.produtos.length > 0) setProdutosBrutos(config.produtos);
            setOverrides(config.overrides);
            if (!Array.isArray(bruto)) {
              setFormulas(config.formulas);
              setProdutividadeBruta(config.produtividade);
              setProdutividadePorZona(config.produtividadePorZona ?? {});
            }
          }
          setCarregando(false);
        });
      })
      .catch((e: unknown) => {
        if (!vale) return;
        setErro(mensagemDeErro(e));
        setCarregando(false);
      });
    return () => {
      vale = false;
    };
  }, [leitura]);

  useEffect(() => {
    leitura.config
      // Drawn as it comes: an update left waiting would redraw the whole editor once it is shown.
      // Bands equal to those in force (the defaults, mostly) redraw nothing.
      .then((c) => flushSync(() => setFaixas((atual) => (JSON.stringify(atual) === JSON.stringify(c.faixas) ? atual : c.faixas))))
      .catch(() => {
        // The default bands stay.
      });
  }, [leitura]);

  const { laudo, geometria, casamento } = docs;
  const comExpressoes = useMemo(() => anexarExpressoesFormula(produtos, formulas), [produtos, formulas]);
  const temProdutividadeZona = Object.keys(produtividadePorZona).length > 0;
  const entradaPorId = useMemo(() => (laudo ? entradasDoLaudo(laudo) : new Map<string, Entrada>()), [laudo]);
  const recsPorZona: Record<string, RecomendacaoZona> = useMemo(
    () =>
      laudo && casamento
        ? recomendarPorEntradas(entradaPorId, casamento, comExpressoes, {
            ...(produtividade !== undefined ? { produtividade } : {}),
            ...(temProdutividadeZona ? { produtividadePorZona } : {}),
          })
        : {},
    [laudo, entradaPorId, casamento, comExpressoes, produtividade, produtividadePorZona, temProdutividadeZona],
  );
  const temRecomendacoes = Object.keys(recsPorZona).length > 0;
  const campos = useMemo(() => camposDosProdutos(produtos), [produtos]);
  const resultadoFinal = useMemo(
    () => (geometria && temRecomendacoes ? aplicarDosesNasZonas(geometria, aplicarOverrides(recsPorZona, overrides), campos) : geometria),
    [geometria, temRecomendacoes, recsPorZona, overrides, campos],
  );
  const zonas = useMemo(() => resultadoFinal?.zonas ?? [], [resultadoFinal]);
  const camposDose = useMemo(
    () => (temRecomendacoes ? produtos.map((p) => campos.get(p.id) as string) : camposNumericos(zonas)),
    [temRecomendacoes, produtos, campos, zonas],
  );
  const casamentoPorZona = useMemo(() => new Map((casamento?.pares ?? []).map((p) => [p.zonaId, p.identificacao])), [casamento]);
  const zonasSemAmostra = (casamento?.pares.length ?? 0) > 0 ? zonas.filter((z) => !casamentoPorZona.has(z.id)).length : 0;

  const setProdutos = useCallback((lista: Produto[]) => {
    setProdutosBrutos(lista);
    setSujo(true);
  }, []);
  const setProdutividade = useCallback((valor: number | undefined) => {
    setProdutividadeBruta(valor !== undefined && Number.isFinite(valor) ? valor : undefined);
    setSujo(true);
  }, []);
  const setProdutividadeZona = useCallback((zonaId: string, valor: number | undefined) => {
    setProdutividadePorZona((atual) =>
      valor === undefined || !Number.isFinite(valor) ? semEntrada(atual, zonaId) : { ...atual, [zonaId]: valor },
    );
    setSujo(true);
  }, []);
  /** Sets or (with null) removes a typed dose; only a finite dose not below zero is kept. */
  const definirOverride = useCallback((zonaId: string, produtoId: string, valor: number | null) => {
    setOverrides((atual) => {
      const daZona = { ...(Object.prototype.hasOwnProperty.call(atual, zonaId) ? atual[zonaId] : {}) };
      if (valor === null || Number.isNaN(valor)) delete daZona[produtoId];
      else if (doseValida(valor)) daZona[produtoId] = valor;
      else return atual;
      return Object.keys(daZona).length === 0 ? semEntrada(atual, zonaId) : { ...atual, [zonaId]: daZona };
    });
    setSujo(true);
  }, []);

  const salvar = useCallback(async () => {
    if (!docs.fieldId) throw new Falha(textos.editorSemTalhao);
    await api.analyses.save.mutate({
      id,
      farmId: docs.farmId,
      fieldId: docs.fieldId,
      nome: docs.nome,
      status: assinadoEm ? "CONCLUIDA" : "RASCUNHO",
      ...(docs.safra ? { safra: docs.safra } : {}),
      laudo: docs.laudo,
      geometria: docs.geometria,
      config: {
        produtos,
        overrides,
        formulas,
        ...(produtividade !== undefined ? { produtividade } : {}),
        ...(temProdutividadeZona ? { produtividadePorZona } : {}),
      },
      casamento: docs.casamento,
    });
    setSujo(false);
  }, [id, docs, assinadoEm, produtos, overrides, formulas, produtividade, produtividadePorZona, temProdutividadeZona]);

  const assinar = useCallback(async () => {
    await salvar().catch((erro: unknown) => {
      throw new FalhaAoSalvar(erro);
    });
    await api.analyses.assinar.mutate({ id });
    setAssinadoEm(new Date().toISOString());
  }, [salvar, id]);

  const reabrir = useCallback(async () => {
    await api.analyses.reabrir.mutate({ id });
    setAssinadoEm(null);
  }, [id]);

  return {
    carregando,
    erro,
    nome: docs.nome,
    fieldId: docs.fieldId,
    assinadoEm,
    contexto: docs.contexto,
    laudo,
    geometria,
    casamento,
    produtos,
    setProdutos,
    formulas,
    produtividade,
    setProdutividade,
    produtividadePorZona,
    setProdutividadeZona,
    overrides,
    definirOverride,
    resultadoFinal,
    zonas,
    camposDose,
    sujo,
    zonasSemAmostra,
    faixas,
    recsPorZona,
    casamentoPorZona,
    entradaPorId,
    salvar,
    assinar,
    reabrir,
  };
}

export type EditorAnaliseEstado = ReturnType<typeof useEditorAnalise>;
