import { corDaClasse, criarClassesCor, PALETA_DOSE_PADRAO } from "./cores";
import { lerNumero } from "./numero";
import type { Anel, CamadaDose, Cor, GeometriaZona, Zona } from "./tipos";

// Server of the public KML icon set; a build setting.
const SERVIDOR_ICONES: string = (import.meta.env.LAVRINOX_SERVIDOR_ICONES_KML as string | undefined) || "https://maps.google.com";
const ICONE_PONTO = `${SERVIDOR_ICONES}/mapfiles/kml/shapes/placemark_circle.png`;

// Characters that XML 1.0 does not allow, even escaped.
const PROIBIDOS_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

export function escaparXml(texto: string): string {
  return String(texto)
    .replace(PROIBIDOS_XML, "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&apos;");
}

const hex2 = (v: number) => {
  const n = Math.round(v);
  return (Number.isFinite(n) ? Math.min(255, Math.max(0, n)) : 0).toString(16).padStart(2, "0");
};

/** KML colour text: alpha, blue, green, red. */
export function corKml(cor: Cor, alfa = 255): string {
  return hex2(alfa) + hex2(cor.b) + hex2(cor.g) + hex2(cor.r);
}

/** Shortest round-tripping text of a finite number; anything else is 0. */
const numero = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? String(v) : "0");

const coordenadas = (anel: Anel) =>
  (Array.isArray(anel) ? anel : [])
    .map((p) => (Array.isArray(p) ? `${numero(p[0])},${numero(p[1])},0` : "0,0,0"))
    .join(" ");

const anelKml = (anel: Anel) => `<LinearRing><coordinates>${coordenadas(anel)}</coordinates></LinearRing>`;

function poligonoKml(aneis: Anel[]): string {
  const lista = Array.isArray(aneis) ? aneis : [];
  let s = "<Polygon>";
  if (lista.length > 0) s += `<outerBoundaryIs>${anelKml(lista[0])}</outerBoundaryIs>`;
  for (const furo of lista.slice(1)) s += `<innerBoundaryIs>${anelKml(furo)}</innerBoundaryIs>`;
  return s + "</Polygon>";
}

function geometriaKml(g: GeometriaZona): string {
  if (g?.type === "MultiPolygon")
    return `<MultiGeometry>${(Array.isArray(g.coordinates) ? g.coordinates : []).map(poligonoKml).join("")}</MultiGeometry>`;
  return poligonoKml(g?.coordinates as Anel[]);
}

const nomeDaZona = (z: Zona) => z.nome ?? z.id;

const documento = (nome: string, corpo: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>${escaparXml(nome)}</name>${corpo}</Document></kml>`;

export interface PontoKml {
  nome: string;
  lon: number;
  lat: number;
}

/** Zone outlines of a field, optionally with its sampling points. */
export function kmlZonas(zonas: Zona[], opcoes: { talhao?: string } = {}, pontos: PontoKml[] = []): { kml: string } {
  const nome = opcoes.talhao ? `${opcoes.talhao} — zonas` : "Zonas";
  const estilo =
    '<Style id="zona"><LineStyle><color>ffffffff</color><width>1.6</width></LineStyle>' +
    "<PolyStyle><color>4dffffff</color><fill>1</fill><outline>1</outline></PolyStyle></Style>";
  const marcas = zonas
    .map((z) => `<Placemark><name>${escaparXml(nomeDaZona(z))}</name><styleUrl>#zona</styleUrl>${geometriaKml(z.geometry)}</Placemark>`)
    .join("");
  if (pontos.length === 0) return { kml: documento(nome, estilo + marcas) };
  const estiloPonto = `<Style id="ponto"><IconStyle><scale>1.1</scale><Icon><href>${escaparXml(ICONE_PONTO)}</href></Icon></IconStyle></Style>`;
  const marcasPonto = pontos
    .map(
      (p) =>
        `<Placemark><name>${escaparXml(p.nome)}</name><styleUrl>#ponto</styleUrl><Point><coordinates>${numero(p.lon)},${numero(p.lat)},0</coordinates></Point></Placemark>`,
    )
    .join("");
  return {
    kml: documento(
      nome,
      `${estilo}${estiloPonto}<Folder><name>Perímetros</name>${marcas}</Folder><Folder><name>Pontos de coleta</name>${marcasPonto}</Folder>`,
    ),
  };
}

/** Reader of the dose stored under a property name. */
export function leitorDoseCampo(campo: string): (zona: Zona) => number | null {
  return (zona) => lerNumero(zona.propriedades?.[campo]);
}

/** Doses of one layer, one per zone; only finite numbers count as doses. */
export function dosesDaCamada(zonas: Zona[], camada: CamadaDose): (number | null)[] {
  return zonas.map((z) => {
    const d = camada.leitorDose(z);
    return typeof d === "number" && Number.isFinite(d) ? d : null;
  });
}

/** Dose maps of an analysis: one folder per layer, one shown at a time. */
export function kmlMapasDose(zonas: Zona[], camadas: CamadaDose[], opcoes: { talhao?: string } = {}): { kml: string } {
  const nome = opcoes.talhao ? `${opcoes.talhao} — Mapas` : "Mapas";
  let corpo = '<Style id="radio"><ListStyle><listItemType>radioFolder</listItemType></ListStyle></Style><styleUrl>#radio</styleUrl>';
  camadas.forEach((camada, i) => {
    const doses = dosesDaCamada(zonas, camada);
    const classes = criarClassesCor(doses, camada.paleta ?? PALETA_DOSE_PADRAO);
    const rotulo = escaparXml(camada.rotulo);
    let estilos = "";
    let marcas = "";
    zonas.forEach((zona, j) => {
      const id = `c${i}-${j}`;
      const dose = doses[j];
      const texto = dose === null ? "sem dose" : String(dose);
      estilos +=
        `<Style id="${id}"><LineStyle><color>ffffffff</color><width>1.2</width></LineStyle>` +
        `<PolyStyle><color>${corKml(corDaClasse(classes, dose), 180)}</color><fill>1</fill><outline>1</outline></PolyStyle></Style>`;
      marcas +=
        `<Placemark><name>${escaparXml(nomeDaZona(zona))}</name><styleUrl>#${id}</styleUrl>` +
        `<description>${rotulo}: ${texto}</description><ExtendedData>` +
        `<Data name="insumo"><value>${rotulo}</value></Data><Data name="dose"><value>${texto}</value></Data>` +
        `</ExtendedData>${geometriaKml(zona.geometry)}</Placemark>`;
    });
    corpo += `<Folder><name>${rotulo}</name><visibility>${i === 0 ? 1 : 0}</visibility>${estilos}${marcas}</Folder>`;
  });
  return { kml: documento(nome, corpo) };
}
