import type { Aviso } from "./tipos";

/** A shapefile set chosen without its table. */
export const ERRO_SHAPEFILE_INCOMPLETO = "Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp.";

/** A points file read with no point in it. */
export const ERRO_SEM_PONTOS = "Nenhum ponto encontrado no arquivo.";

export const avisoSemFeicoes = (): Aviso => ({
  tipo: "sem_feicoes",
  mensagem: "O arquivo de geometria não contém nenhuma feição.",
});

export const avisoGeometriaIgnorada = (n: number, tipo: string): Aviso => ({
  tipo: "geometria_ignorada",
  mensagem: `Feição ${n} ignorada: geometria do tipo "${tipo}" não é uma área (zona).`,
});

/** Where a file stated a coordinate system that was not recognised. */
export type SistemaNaoReconhecido = "prj" | "crs";

const ONDE_SISTEMA: Record<SistemaNaoReconhecido, string> = { prj: "do arquivo .prj", crs: "(crs) do arquivo GeoJSON" };

export const avisoForaDeWgs84 = (naoReconhecido?: SistemaNaoReconhecido): Aviso => ({
  tipo: "fora_de_wgs84",
  mensagem: naoReconhecido
    ? `As coordenadas não parecem estar em WGS84 (lon/lat), e o sistema de coordenadas ${ONDE_SISTEMA[naoReconhecido]} não foi reconhecido, então elas não puderam ser convertidas. Reprojete o arquivo para WGS84 ou SIRGAS 2000 (lon/lat ou UTM) antes de importar.`
    : "As coordenadas não parecem estar em WGS84 (lon/lat). O arquivo pode estar em um sistema projetado (ex.: UTM). Inclua o arquivo .prj correspondente ou reprojete para WGS84 antes de importar.",
});

export const avisoZonaSemAneis = (nome: string): Aviso => ({
  tipo: "zona_sem_aneis",
  mensagem: `Zona "${nome}" deixada de fora do arquivo: o contorno não tem anéis utilizáveis.`,
});

export const avisoPontoInvalido = (id: string): Aviso => ({
  tipo: "ponto_invalido",
  mensagem: `Ponto "${id}" deixado de fora do arquivo: coordenadas inválidas.`,
});

export const avisoCoordenadasInvalidas = (n: number): Aviso => ({
  tipo: "coordenadas_invalidas",
  mensagem: `Feição ${n} ignorada: coordenadas ausentes ou inválidas (não numéricas ou infinitas).`,
});

export const avisoPontosSemPosicao = (n: number): Aviso => ({
  tipo: "coordenadas_invalidas",
  mensagem: n === 1 ? "1 ponto deixado de fora: coordenadas ausentes ou inválidas." : `${n} pontos deixados de fora: coordenadas ausentes ou inválidas.`,
});
