// Files written per feature (one Style per Placemark, most of them alike) make the KML converter
// read the same colours again for every Style. Each repeated shared Style is handed to it as a
// StyleMap pointing at the first Style of the same content: the converter resolves it to the very
// same style, so every Placemark keeps its styleUrl and its style properties, at one lookup
// instead of a dozen.

const idNormal = (id: string) => (id[0] === "#" ? id : `#${id}`);

// Shared styles sit in the document's containers; a Style anywhere else (in a Placemark, a Pair,
// a CascadingStyle) is read in place and stays.
const CONTEINERES = new Set(["kml", "Document", "Folder"]);

// Elements the converter looks up across the whole document: a Style holding one stays as it is.
const LIDOS_NO_DOCUMENTO = /<(Style|SimpleField|Placemark|GroundOverlay|NetworkLink)/;

function compartilhado(estilo: Element): boolean {
  for (let pai = estilo.parentNode; pai !== null && pai.nodeType === 1; pai = pai.parentNode)
    if (!CONTEINERES.has((pai as Element).localName)) return false;
  return true;
}

/** What the converter reads of a Style, or null when the Style must stay. */
function conteudo(estilo: Element): string | null {
  let texto: unknown;
  try {
    texto = estilo.innerHTML;
  } catch {
    return null;
  }
  return typeof texto === "string" && !LIDOS_NO_DOCUMENTO.test(texto) ? texto : null;
}

/** Replaces each repeated shared Style of a parsed KML document by a StyleMap to its first copy. */
export function juntarEstilosRepetidos(doc: Document): void {
  const estilos = Array.from(doc.getElementsByTagName("Style"));
  if (estilos.length < 2 || !doc.documentElement) return;
  // StyleMaps are resolved in document order: the ids they carry or point to keep their Styles.
  const reservados = new Set<string>();
  for (const mapa of Array.from(doc.getElementsByTagName("StyleMap"))) {
    reservados.add(idNormal(mapa.getAttribute("id") || ""));
    for (const url of Array.from(mapa.getElementsByTagName("styleUrl"))) reservados.add(idNormal(url.textContent || ""));
  }
  // An id given to two Styles resolves to the last one: such Styles stay.
  const vezes = new Map<string, number>();
  for (const estilo of estilos) {
    const id = idNormal(estilo.getAttribute("id") || "");
    vezes.set(id, (vezes.get(id) ?? 0) + 1);
  }
  const primeiros = new Map<string, string>();
  const mapas = doc.createDocumentFragment();
  for (const estilo of estilos) {
    const bruto = estilo.getAttribute("id");
    if (!bruto) continue;
    const id = idNormal(bruto);
    if (reservados.has(id) || vezes.get(id) !== 1 || !compartilhado(estilo)) continue;
    const chave = conteudo(estilo);
    if (chave === null) continue;
    const primeiro = primeiros.get(chave);
    if (primeiro === undefined) {
      primeiros.set(chave, id);
      continue;
    }
    const mapa = doc.createElementNS(estilo.namespaceURI, "StyleMap");
    mapa.setAttribute("id", bruto);
    const url = doc.createElementNS(estilo.namespaceURI, "styleUrl");
    url.textContent = primeiro;
    mapa.appendChild(url);
    mapas.appendChild(mapa);
    estilo.remove();
  }
  doc.documentElement.appendChild(mapas);
}
