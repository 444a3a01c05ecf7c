import JSZip from "jszip";
import { kmlMapasDose } from "./kml";
import { slugArquivo } from "./slug";
import type { ArquivoGerado, CamadaDose, Zona } from "./tipos";

/** The dose-map KML packed as a KMZ with the single entry "doc.kml". */
export async function exportarKmzDoses(
  zonas: Zona[],
  camadas: CamadaDose[],
  opcoes: { talhao?: string } = {},
): Promise<ArquivoGerado> {
  const zip = new JSZip();
  zip.file("doc.kml", kmlMapasDose(zonas, camadas, opcoes).kml);
  const bytes = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } });
  return { nomeArquivo: `${slugArquivo(opcoes.talhao || "talhao")}_mapas.kmz`, bytes };
}
