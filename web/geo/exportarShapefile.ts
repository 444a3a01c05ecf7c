import JSZip from "jszip";
import { avisoPontoInvalido, avisoZonaSemAneis } from "./avisos";
import { dosesDaCamada } from "./kml";
import { idsQueColidem, poligonosGravaveis, shapefilePoligonos, shapefilePontos, type ConjuntoShapefile, type PontoShapefile } from "./shapefile";
import { limitarNomeArquivo, slugArquivo } from "./slug";
import type { Anel, ArquivoGerado, Aviso, CamadaDose, Zona } from "./tipos";
import { Falha } from "../app/comum/falha";

const OPCOES_ZIP = { type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } } as const;

/** dBASE field name of a dose layer: ASCII, 10 characters at most. */
export function nomeCampoDbf(rotulo: string): string {
  const nome = Array.from(rotulo.normalize("NFD").replace(/[\u0300-\u036f]/g, ""))
    .map((ch) => (/^[A-Za-z0-9_]$/.test(ch) ? ch : "_"))
    .join("")
    .slice(0, 10);
  return nome === "" ? "valor" : nome;
}

function adicionarConjunto(zip: JSZip, prefixo: string, base: string, c: ConjuntoShapefile): void {
  zip.file(`${prefixo}${base}.shp`, c.shp);
  zip.file(`${prefixo}${base}.shx`, c.shx);
  zip.file(`${prefixo}${base}.dbf`, c.dbf);
  zip.file(`${prefixo}${base}.prj`, c.prj);
  zip.file(`${prefixo}${base}.cpg`, c.cpg);
}

/** One polygon shapefile set per dose layer, each in its own folder. */
export async function exportarShapefilesDoses(
  zonas: Zona[],
  camadas: CamadaDose[],
  opcoes: { talhao?: string } = {},
): Promise<ArquivoGerado> {
  const base = slugArquivo(opcoes.talhao || "talhao");
  const avisos: Aviso[] = [];
  const gravaveis: Zona[] = [];
  const poligonos: Anel[][][] = [];
  for (const zona of zonas) {
    const p = poligonosGravaveis(zona.geometry);
    if (p) {
      gravaveis.push(zona);
      poligonos.push(p);
    } else avisos.push(avisoZonaSemAneis(zona.nome ?? zona.id));
  }
  const zip = new JSZip();
  const usados = new Set<string>();
  for (const camada of camadas) {
    const nome = `${base}_${slugArquivo(camada.rotulo)}`;
    let pasta = limitarNomeArquivo(nome);
    for (let n = usados.size; usados.has(pasta); n++) pasta = limitarNomeArquivo(nome, `_${n}`);
    usados.add(pasta);
    zip.folder(pasta);
    const conjunto = shapefilePoligonos(poligonos, nomeCampoDbf(camada.rotulo), dosesDaCamada(gravaveis, camada));
    adicionarConjunto(zip, `${pasta}/`, pasta, conjunto);
  }
  const bytes = await zip.generateAsync(OPCOES_ZIP);
  const arquivo: ArquivoGerado = { nomeArquivo: `${base}_shapefiles.zip`, bytes };
  if (avisos.length > 0) arquivo.avisos = avisos;
  return arquivo;
}

export const mensagemIdsColidem = (a: string, b: string) =>
  `Os IDs "${a}" e "${b}" ficariam iguais no shapefile, cujo campo ID guarda só 24 caracteres (e letras do Latin-1). ` +
  "Mude um deles antes de exportar.";

/**
 * The sampling points as one point shapefile set at the archive's root; refused, before anything
 * is written, when two ids would become one in the "ID" field.
 */
export async function exportarShapefileAmostragem(
  pontos: PontoShapefile[],
  opcoes: { nomeBase?: string; talhao?: string } = {},
): Promise<ArquivoGerado> {
  const colisao = idsQueColidem(pontos);
  if (colisao) throw new Falha(mensagemIdsColidem(...colisao));
  const base = limitarNomeArquivo(opcoes.nomeBase ? slugArquivo(opcoes.nomeBase) : `${slugArquivo(opcoes.talhao || "talhao")}_amostragem`);
  const avisos: Aviso[] = [];
  const validos = pontos.filter((p) => {
    const ok = Number.isFinite(p.lon) && Number.isFinite(p.lat);
    if (!ok) avisos.push(avisoPontoInvalido(String(p.id ?? "")));
    return ok;
  });
  const zip = new JSZip();
  adicionarConjunto(zip, "", base, shapefilePontos(validos));
  const bytes = await zip.generateAsync(OPCOES_ZIP);
  const arquivo: ArquivoGerado = { nomeArquivo: `${base}.zip`, bytes };
  if (avisos.length > 0) arquivo.avisos = avisos;
  return arquivo;
}
