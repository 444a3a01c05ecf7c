import { formatarNumero } from "../app/comum/formatos";
import {
  TOLERANCIA_COLUNA,
  celulasOrdenadas,
  normalizarTexto,
  valorAposRotulo,
  type CelulaTexto,
  type LinhaTexto,
  type TextoPdf,
} from "./textoPdf";
import type { Amostra, CabecalhoLaudo, ChaveParametro, Laudo, Parametros } from "./tipos";
import { UNIDADE_K_MG, UNIDADE_PARAMETRO, divisorDaUnidade, lerValorLaudo, motivoUnidade, normalizarUnidade } from "./valorLaudo";

export interface LeitorLaudo {
  nome: string;
  aceita(texto: TextoPdf): boolean;
  /** The report; what was read with a caveat or left out goes to `avisos` when given. */
  ler(texto: TextoPdf, avisos?: string[]): Laudo;
}

const NUMERO_SAFRAR = /^\d{3,5}\/\d{4}$/;
const PROFUNDIDADE = /^\d{1,3}\s*-\s*\d{1,3}$/;
const COLUNA_AMOSTRA = /^\d{3,5}$/;
const ACEITE = /ceres one|n[úu]mero safrar/i;

/** Row labels of the results table and the parameter each one fills. */
export const PARAMETROS_PDF: Readonly<Record<string, ChaveParametro>> = Object.freeze({
  "ph agua": "phAgua",
  "ph cacl2": "phCaCl2",
  "p mehlich": "pMehlich",
  s: "s",
  ca: "ca",
  mg: "mg",
  al: "al",
  "h+al": "hAl",
  "m.o": "mo",
  "c.o": "co",
  b: "b",
  cu: "cu",
  fe: "fe",
  mn: "mn",
  zn: "zn",
  sb: "sb",
  t: "t",
  v: "vPercent",
  m: "mPercent",
});

/** Ratio rows kept under `extras`. */
export const RAZOES_PDF: readonly string[] = Object.freeze([
  "ca/mg", "ca/k", "mg/k", "ca+mg/k", "ca/ctc", "mg/ctc", "k/ctc",
]);

const proprio = (objeto: object, chave: string) => Object.prototype.hasOwnProperty.call(objeto, chave);

function lerCabecalho(texto: TextoPdf): CabecalhoLaudo {
  const linhas = texto.paginas[0]?.linhas ?? [];
  const cabecalho: CabecalhoLaudo = {};
  const proprietario = valorAposRotulo(linhas, "Proprietário:");
  const propriedade = valorAposRotulo(linhas, "Propriedade:");
  const municipio = valorAposRotulo(linhas, "Município:");
  if (proprietario !== undefined) cabecalho.proprietario = proprietario;
  if (propriedade !== undefined) cabecalho.propriedade = propriedade;
  if (municipio !== undefined) cabecalho.municipio = municipio;
  return cabecalho;
}

interface LinhaAmostra {
  numeroSafrar: string;
  numeroCurto: string;
  talhao: string;
  identificacao: string;
  topoCm: number;
  baseCm: number;
}

function lerLinhaAmostra(linha: LinhaTexto): LinhaAmostra | undefined {
  const celulas = celulasOrdenadas(linha.celulas);
  const n = celulas.find((c) => NUMERO_SAFRAR.test(c.str.trim()));
  const d = celulas.find((c) => PROFUNDIDADE.test(c.str.trim()));
  if (!n || !d) return undefined;
  const i =
    celulas.find((c) => /amostra/i.test(c.str)) ??
    celulas.find(
      (c) =>
        c !== n &&
        c !== d &&
        n.x < c.x &&
        c.x < d.x &&
        c.str.trim() !== "" &&
        !NUMERO_SAFRAR.test(c.str.trim()) &&
        !PROFUNDIDADE.test(c.str.trim()),
    );
  if (!i) return undefined;
  const talhao = celulas
    .filter((c) => n.x < c.x && c.x < i.x && c.str.trim() !== "")
    .map((c) => c.str.trim())
    .join(" ");
  const numeroSafrar = n.str.trim();
  const identificacao = i.str.trim().replace(/\s+/g, " ").replace(/\s*-\s*/g, " - ");
  const [topo, base] = d.str.trim().split("-");
  return {
    numeroSafrar,
    numeroCurto: numeroSafrar.split("/")[0],
    talhao,
    identificacao,
    topoCm: Number(topo.trim()),
    baseCm: Number(base.trim()),
  };
}

type ResultadosPorColuna = Map<string, Parametros>;

function guardar(resultados: ResultadosPorColuna, coluna: string, chave: string, valor: number, extra: boolean) {
  let parametros = resultados.get(coluna);
  if (!parametros) {
    parametros = {};
    resultados.set(coluna, parametros);
  }
  if (extra) parametros.extras = { ...parametros.extras, [chave]: valor };
  else parametros[chave as ChaveParametro] = valor;
}

function lerResultadosPagina(linhas: readonly LinhaTexto[], resultados: ResultadosPorColuna, avisos: string[]) {
  const inicio = linhas.findIndex((l) => l.celulas.some((c) => normalizarTexto(c.str) === "determinacao"));
  if (inicio < 0) return;
  const colunas = celulasOrdenadas(linhas[inicio].celulas)
    .filter((c) => COLUNA_AMOSTRA.test(c.str.trim()))
    .map((c) => ({ numero: c.str.trim(), x: c.x }));
  if (colunas.length === 0) return;
  const limite = colunas.reduce((menor, c) => Math.min(menor, c.x), Infinity) - TOLERANCIA_COLUNA;

  for (const linha of linhas.slice(inicio + 1)) {
    const celulas = celulasOrdenadas(linha.celulas);
    const rotulos = celulas.filter((c) => c.x < limite);
    const valores = celulas.filter((c) => c.x >= limite);
    if (rotulos.length === 0) continue;
    const nome = normalizarTexto(rotulos[0].str);
    const destino = destinoDaLinha(nome, rotulos.slice(1).map((c) => c.str.trim()).join(" "));
    if (!destino) continue;
    const rotulo = rotulos[0].str.trim();
    const { chave, extra, unidade, escrita } = destino;
    const lidos = valores.flatMap((celula) => {
      const coluna = colunaMaisProxima(celula, colunas);
      return coluna === undefined ? [] : [{ celula, coluna }];
    });
    if (unidade !== undefined && escrita !== "" && divisorDaUnidade(escrita, unidade) === undefined) {
      if (lidos.some((v) => lerValorLaudo(v.celula.str, undefined) !== null))
        avisos.push(`${rotulo}: valores deixados de fora: ${motivoUnidade(escrita, unidade)}.`);
      continue;
    }
    for (const { celula, coluna } of lidos) {
      const lido = lerValorLaudo(celula.str, unidade, escrita);
      if (lido === null) continue;
      const onde = `Amostra ${coluna}, ${rotulo}: "${celula.str.trim()}"`;
      if (lido.valor === undefined) {
        avisos.push(`${onde} deixado de fora: ${lido.motivo}.`);
        continue;
      }
      if (lido.aviso) avisos.push(`${onde} lido como ${formatarNumero(lido.valor, 10)} (${lido.aviso}).`);
      guardar(resultados, coluna, chave, lido.valor, extra);
    }
  }
}

interface DestinoLinha {
  chave: string;
  extra: boolean;
  /** The unit the values are stored in; none for pH and ratios. */
  unidade?: string;
  /** The unit the row states ("" when none, or when it has no letters, as "-"). */
  escrita: string;
}

/** Where the values of a row go, by its label and unit; none for a row that is not read. */
function destinoDaLinha(nome: string, unidadeDaLinha: string): DestinoLinha | undefined {
  const escrita = /[a-zµ%]/i.test(unidadeDaLinha) ? unidadeDaLinha : "";
  if (RAZOES_PDF.includes(nome)) return { chave: nome.replace(/[/+]/g, "_"), extra: true, escrita };
  if (nome === "k") {
    // Potassium in mg/dm³ (or with no unit) is kept apart; in any other unit it is read as `k`.
    const emMg = escrita === "" || normalizarUnidade(escrita) === normalizarUnidade(UNIDADE_K_MG);
    return emMg ? { chave: "k_mg_dm3", extra: true, unidade: UNIDADE_K_MG, escrita } : { chave: "k", extra: false, unidade: UNIDADE_PARAMETRO.k, escrita };
  }
  if (!proprio(PARAMETROS_PDF, nome)) return undefined;
  const chave = PARAMETROS_PDF[nome];
  return { chave, extra: false, unidade: UNIDADE_PARAMETRO[chave], escrita };
}

function colunaMaisProxima(celula: CelulaTexto, colunas: readonly { numero: string; x: number }[]) {
  let melhor: { numero: string; x: number } | undefined;
  let distancia = Infinity;
  for (const coluna of colunas) {
    const d = Math.abs(celula.x - coluna.x);
    if (d < distancia) {
      melhor = coluna;
      distancia = d;
    }
  }
  return melhor && distancia <= TOLERANCIA_COLUNA ? melhor.numero : undefined;
}

/** Reader of the "Ceres One" report layout with Safrar sample numbers. */
export const leitorCeresSafrar: LeitorLaudo = {
  nome: "Ceres One / Safrar",
  aceita(texto) {
    return texto.paginas.some((p) => p.linhas.some((l) => l.celulas.some((c) => ACEITE.test(c.str))));
  },
  ler(texto, avisos = []) {
    const cabecalho = lerCabecalho(texto);
    const linhasAmostra = texto.paginas.flatMap((p) =>
      p.linhas.map(lerLinhaAmostra).filter((a): a is LinhaAmostra => a !== undefined),
    );
    const resultados: ResultadosPorColuna = new Map();
    for (const pagina of texto.paginas) lerResultadosPagina(pagina.linhas, resultados, avisos);

    const amostras: Amostra[] = linhasAmostra.map((a) => {
      const guardados = resultados.get(a.numeroCurto);
      const parametros: Parametros = guardados ? structuredClone(guardados) : {};
      if (parametros.extras && Object.keys(parametros.extras).length === 0) delete parametros.extras;
      return {
        id: a.identificacao,
        identificacao: a.identificacao,
        talhao: a.talhao,
        numeroSafrar: a.numeroSafrar,
        profundidade: { topoCm: a.topoCm, baseCm: a.baseCm },
        parametros,
        temCoordenadas: false,
      };
    });
    return { cabecalho, amostras };
  },
};
