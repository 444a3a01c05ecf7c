import { kml } from "@tmcw/togeojson";
import { JSDOM } from "jsdom";
import { describe, expect, it } from "vitest";
import { juntarEstilosRepetidos } from "./estilosRepetidos";
import { importarZonasKml } from "./importar";
import { kmlMapasDose, leitorDoseCampo } from "./kml";
import type { Zona } from "./tipos";

const leitorXml = new new JSDOM("").window.DOMParser();
const ler = (texto: string) => leitorXml.parseFromString(texto, "text/xml");

const anel = (x: number) => `${x},-23 ${x + 0.01},-23 ${x + 0.01},-22.99 ${x},-22.99 ${x},-23`;
const poligono = (x: number) => `<Polygon><outerBoundaryIs><LinearRing><coordinates>${anel(x)}</coordinates></LinearRing></outerBoundaryIs></Polygon>`;
const marca = (nome: string, x: number, extra = "") => `<Placemark><name>${nome}</name>${extra}${poligono(x)}</Placemark>`;
const estilo = (id: string, cor: string, extra = "") =>
  `<Style id="${id}"><LineStyle><color>ffffffff</color><width>1.2</width></LineStyle><PolyStyle><color>${cor}</color><fill>1</fill></PolyStyle>${extra}</Style>`;
const kmlDe = (corpo: string) => `<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>${corpo}</Document></kml>`;

const VERDE = "b400ff00";
const AZUL = "b4ff0000";

// Each case: a document, and how many of its Styles are handed to the converter as StyleMaps.
const CASOS: [string, string, number][] = [
  [
    "estilos compartilhados repetidos, em pastas e com id começando por #",
    kmlDe(
      estilo("a", VERDE) +
        estilo("b", VERDE) +
        `<Folder><name>Camada</name>${estilo("#c", VERDE)}${estilo("d", AZUL)}${estilo("e", AZUL)}` +
        marca("A", -47, "<styleUrl>#a</styleUrl>") +
        marca("B", -46.9, "<styleUrl>b</styleUrl>") +
        marca("C", -46.8, "<styleUrl>#c</styleUrl>") +
        marca("D", -46.7, "<styleUrl>#e</styleUrl>") +
        "</Folder>",
    ),
    3,
  ],
  [
    "StyleMap do Google Earth: os estilos que ela nomeia ou aponta ficam",
    kmlDe(
      estilo("n", VERDE) +
        estilo("h", VERDE) +
        estilo("m", VERDE) +
        '<StyleMap id="m"><Pair><key>normal</key><styleUrl>#n</styleUrl></Pair><Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair></StyleMap>' +
        estilo("x", VERDE) +
        marca("A", -47, "<styleUrl>#m</styleUrl>") +
        marca("B", -46.9, "<styleUrl>#x</styleUrl>"),
    ),
    0,
  ],
  [
    "StyleMap que vem antes do estilo repetido ao qual aponta",
    kmlDe(
      estilo("a", VERDE) +
        '<StyleMap id="m"><Pair><key>normal</key><styleUrl>#b</styleUrl></Pair></StyleMap>' +
        estilo("b", VERDE) +
        estilo("c", VERDE) +
        marca("A", -47, "<styleUrl>#m</styleUrl>") +
        marca("B", -46.9, "<styleUrl>#c</styleUrl>"),
    ),
    1,
  ],
  [
    "id dado a dois estilos: vale o último, nenhum dos dois muda",
    kmlDe(estilo("a", VERDE) + estilo("b", VERDE) + estilo("b", AZUL) + marca("A", -47, "<styleUrl>#b</styleUrl>")),
    0,
  ],
  [
    "estilos dentro da Placemark (como o GDAL escreve) e de CascadingStyle ficam",
    kmlDe(
      estilo("a", VERDE) +
        `<gx:CascadingStyle xmlns:gx="http://www.google.com/kml/ext/2.2" id="cs">${estilo("", VERDE)}</gx:CascadingStyle>` +
        marca("A", -47, estilo("p1", VERDE)) +
        marca("B", -46.9, `${estilo("p2", VERDE)}<styleUrl>#cs</styleUrl>`),
    ),
    0,
  ],
  [
    "ícone com hotSpot, rótulo, ExtendedData com SchemaData, MultiGeometry e furos",
    kmlDe(
      '<Schema id="s"><SimpleField name="dose" type="double"/></Schema>' +
        estilo("a", VERDE, '<IconStyle><scale>1.1</scale><hotSpot x="0.5" y="0" xunits="fraction" yunits="fraction"/><Icon><href>i.png</href></Icon></IconStyle><LabelStyle><scale>0.8</scale></LabelStyle>') +
        estilo("b", VERDE, '<IconStyle><scale>1.1</scale><hotSpot x="0.5" y="0" xunits="fraction" yunits="fraction"/><Icon><href>i.png</href></Icon></IconStyle><LabelStyle><scale>0.8</scale></LabelStyle>') +
        `<Placemark><name>A</name><styleUrl>#b</styleUrl><ExtendedData><SchemaData schemaUrl="#s"><SimpleData name="dose">2.5</SimpleData></SchemaData></ExtendedData>` +
        `<MultiGeometry>${poligono(-47)}${poligono(-46.9)}</MultiGeometry></Placemark>` +
        `<Placemark><name>B</name><styleUrl>#a</styleUrl><ExtendedData><Data name="insumo"><value>Calcário</value></Data></ExtendedData>` +
        `<Polygon><outerBoundaryIs><LinearRing><coordinates>-46,-23 -45.9,-23 -45.9,-22.9 -46,-22.9 -46,-23</coordinates></LinearRing></outerBoundaryIs>` +
        `<innerBoundaryIs><LinearRing><coordinates>-45.97,-22.97 -45.93,-22.97 -45.93,-22.93 -45.97,-22.97</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>`,
    ),
    1,
  ],
  [
    "estilo que guarda o que o conversor procura no documento inteiro fica",
    kmlDe(
      estilo("a", VERDE, '<SimpleField name="x" type="int"/>') +
        estilo("b", VERDE, '<SimpleField name="x" type="int"/>') +
        `<Placemark><name>A</name><styleUrl>#b</styleUrl><ExtendedData><SimpleData name="x">7</SimpleData></ExtendedData>${poligono(-47)}</Placemark>`,
    ),
    0,
  ],
];

describe("estilos repetidos", () => {
  it.each(CASOS)("%s: o conversor dá as mesmas feições", (_nome, texto, juntados) => {
    const doc = ler(texto);
    const antes = doc.getElementsByTagName("Style").length;
    juntarEstilosRepetidos(doc);
    expect(antes - doc.getElementsByTagName("Style").length).toBe(juntados);
    expect(kml(doc)).toEqual(kml(ler(texto)));
  });

  it("mapa de doses de duas camadas lido: um estilo por conteúdo, zonas com as mesmas propriedades", () => {
    const CAMPO = "Calcário (t/ha)";
    const zonas: Zona[] = Array.from({ length: 12 }, (_, i) => ({
      id: `z${i}`,
      nome: `Zona ${i + 1}`,
      geometry: { type: "Polygon", coordinates: [[[i, 0], [i + 1, 0], [i + 1, 1], [i, 0]]] },
      propriedades: { [CAMPO]: i % 3, outra: i % 2 },
    }));
    const camadas = [CAMPO, "outra"].map((c) => ({ rotulo: c, leitorDose: leitorDoseCampo(c) }));
    const texto = kmlMapasDose(zonas, camadas).kml;
    let lido: Document | undefined;
    const r = importarZonasKml(texto, { parseFromString: (t, tipo) => (lido = leitorXml.parseFromString(t, tipo)) });
    const estilos = Array.from(lido!.getElementsByTagName("Style")).filter((e) => e.getAttribute("id") !== "radio");
    expect(new Set(estilos.map((e) => e.innerHTML)).size).toBe(estilos.length);
    expect(estilos.length).toBeLessThan(zonas.length);
    const original = kml(ler(texto));
    expect(r.featureCollection).toEqual(original);
    expect(r.zonas.map((z) => z.propriedades)).toEqual(original.features.map((f) => f.properties));
    expect(r.zonas[0].propriedades).toMatchObject({ styleUrl: "#c0-0", fill: expect.any(String), dose: "0" });
  });
});
