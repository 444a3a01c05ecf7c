import type { Amostra, ChaveParametro, Laudo, Parametros, Profundidade } from "./tipos";
import { formatarNumero } from "../app/comum/formatos";
import { UNIDADE_PARAMETRO, lerValorLaudo } from "./valorLaudo";

export { lerNumeroTolerante } from "./valorLaudo";

export interface CampoLaudo {
  chave: "id" | "talhao" | "profundidade" | ChaveParametro;
  rotulo: string;
  grupo: "identificacao" | "quimica";
  obrigatorio: boolean;
  aliases: string[];
}

function campo(
  chave: CampoLaudo["chave"],
  rotulo: string,
  grupo: CampoLaudo["grupo"],
  aliases: string[],
): CampoLaudo {
  return { chave, rotulo, grupo, obrigatorio: chave === "id", aliases };
}

/** The columns a typed report may have, in the order the grid shows them. */
export const CAMPOS_LAUDO: readonly CampoLaudo[] = [
  campo("id", "Identificação (chave da amostra)", "identificacao", [
    "id", "identificacao", "identificador", "amostra", "ponto", "nome", "rotulo", "label",
  ]),
  campo("talhao", "Talhão", "identificacao", ["talhao", "gleba", "campo", "field"]),
  campo("profundidade", "Profundidade (cm)", "identificacao", ["profundidade", "prof", "camada", "depth"]),
  campo("phCaCl2", "pH CaCl₂", "quimica", ["ph cacl2", "ph", "phcacl2", "ph sal"]),
  campo("phAgua", "pH em água", "quimica", ["ph em agua", "ph agua", "ph h2o"]),
  campo("pMehlich", "P (mg/dm³)", "quimica", ["p mehlich", "p resina", "p", "fosforo", "pmehlich"]),
  campo("k", "K (cmolc/dm³)", "quimica", ["k", "potassio"]),
  campo("ca", "Ca (cmolc/dm³)", "quimica", ["ca", "calcio"]),
  campo("mg", "Mg (cmolc/dm³)", "quimica", ["mg", "magnesio"]),
  campo("al", "Al (cmolc/dm³)", "quimica", ["al", "aluminio"]),
  campo("hAl", "H+Al (cmolc/dm³)", "quimica", ["h al", "hal", "acidez potencial"]),
  campo("sb", "SB — soma de bases", "quimica", ["sb", "soma de bases", "soma bases"]),
  campo("t", "CTC (T) a pH 7", "quimica", ["ctc", "t", "ctc ph7", "capacidade de troca"]),
  campo("vPercent", "V% (saturação por bases)", "quimica", ["v", "sat bases", "saturacao por bases", "saturacao bases"]),
  campo("mPercent", "m% (saturação por Al)", "quimica", ["m", "sat al", "saturacao por aluminio", "saturacao aluminio"]),
  campo("mo", "M.O. (%)", "quimica", ["mo", "m o", "materia organica", "mos"]),
  campo("s", "S — enxofre (mg/dm³)", "quimica", ["s", "enxofre", "s so4"]),
  campo("b", "B — boro (mg/dm³)", "quimica", ["b", "boro"]),
  campo("cu", "Cu (mg/dm³)", "quimica", ["cu", "cobre"]),
  campo("fe", "Fe (mg/dm³)", "quimica", ["fe", "ferro"]),
  campo("mn", "Mn (mg/dm³)", "quimica", ["mn", "manganes"]),
  campo("zn", "Zn (mg/dm³)", "quimica", ["zn", "zinco"]),
  campo("argilaPercent", "Argila (%)", "quimica", ["argila", "clay"]),
];

export const CHAVES_QUIMICAS: readonly ChaveParametro[] = CAMPOS_LAUDO.filter((c) => c.grupo === "quimica").map(
  (c) => c.chave as ChaveParametro,
);

const ROTULOS = new Map(CAMPOS_LAUDO.map((c) => [c.chave, c.rotulo]));

export const PROFUNDIDADE_PADRAO: Readonly<Profundidade> = Object.freeze({ topoCm: 0, baseCm: 20 });

/** Text of a cell; null, undefined and absent cells are blank. */
function textoCelula(valor: unknown): string {
  return valor === null || valor === undefined ? "" : String(valor).trim();
}

/** Reads "0-20", "20–40 cm" or "40" as a layer depth; 0–20 cm when no digits. */
export function lerProfundidadeTexto(texto?: string | null): Profundidade {
  const numeros = (texto ?? "").match(/\d+/g)?.map(Number) ?? [];
  if (numeros.length >= 2) return { topoCm: numeros[0], baseCm: numeros[1] };
  if (numeros.length === 1) return { topoCm: 0, baseCm: numeros[0] };
  return { ...PROFUNDIDADE_PADRAO };
}

export type ColunasTabela = Partial<Record<CampoLaudo["chave"], number>>;

export interface ResultadoTabela {
  laudo: Laudo;
  avisos: string[];
  erros: string[];
}

/**
 * Reads a typed or pasted table of samples into a report. Never throws. Warnings number the rows
 * from `primeiraLinha` (2: the line under a sheet's header; 1 for the typed grid).
 */
export function laudoDaTabela(
  linhas: readonly (readonly unknown[])[],
  colunas: ColunasTabela,
  { primeiraLinha = 2 }: { primeiraLinha?: number } = {},
): ResultadoTabela {
  const indice = (chave: CampoLaudo["chave"]) =>
    Object.prototype.hasOwnProperty.call(colunas, chave) ? colunas[chave] : undefined;
  if (indice("id") === undefined) {
    return {
      laudo: { cabecalho: {}, amostras: [] },
      avisos: [],
      erros: ["Indique qual coluna é a Identificação da amostra (a chave que casa com a zona)."],
    };
  }
  const valor = (linha: readonly unknown[], chave: CampoLaudo["chave"]): string | undefined => {
    const i = indice(chave);
    if (i === undefined || i < 0 || i >= linha.length) return undefined;
    return textoCelula(linha[i]);
  };

  const amostras: Amostra[] = [];
  const avisos: string[] = [];
  linhas.forEach((linha, o) => {
    const id = valor(linha, "id");
    if (!id) {
      if (linha.some((c) => textoCelula(c) !== "")) avisos.push(`Linha ${o + primeiraLinha} ignorada: sem identificação.`);
      return;
    }
    const parametros: Parametros = {};
    for (const chave of CHAVES_QUIMICAS) {
      const texto = valor(linha, chave);
      const lido = lerValorLaudo(texto, UNIDADE_PARAMETRO[chave]);
      if (lido === null) continue;
      if (lido.valor === undefined) avisos.push(`Linha ${o + primeiraLinha}: "${texto}" em ${ROTULOS.get(chave)} deixado de fora: ${lido.motivo}.`);
      else {
        parametros[chave] = lido.valor;
        if (lido.aviso) avisos.push(`Linha ${o + primeiraLinha}: "${texto}" em ${ROTULOS.get(chave)} lido como ${formatarNumero(lido.valor, 10)} (${lido.aviso}).`);
      }
    }
    const talhao = valor(linha, "talhao");
    amostras.push({
      id,
      ...(talhao ? { talhao } : {}),
      profundidade: lerProfundidadeTexto(valor(linha, "profundidade")),
      parametros,
      temCoordenadas: false,
    });
  });

  if (indice("profundidade") === undefined && amostras.length > 0) {
    avisos.push("Sem coluna de profundidade — assumido 0–20 cm em todas as amostras.");
  }
  const erros =
    amostras.length === 0 ? ["Nenhuma amostra válida encontrada (toda linha precisa de identificação)."] : [];
  return { laudo: { cabecalho: {}, amostras }, avisos, erros };
}
