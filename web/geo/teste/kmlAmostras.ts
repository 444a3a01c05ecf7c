// KML documents for the direct reader's tests, in Node and in the window: one holding most of
// what zone files hold, the pieces it is made of, random mutations of a document, and one of many
// Placemarks for the feature cap.

const NS = 'xmlns="http://www.opengis.net/kml/2.2"';
export const doc = (corpo: string, prologo = '<?xml version="1.0" encoding="UTF-8"?>') => `${prologo}<kml ${NS}><Document>${corpo}</Document></kml>`;
const anel = (x: number, y = -23.5) => `${x},${y},0 ${x + 0.001},${y},0 ${x + 0.001},${y + 0.001},0 ${x},${y + 0.001},0 ${x},${y},0`;
export const poligono = (x: number, furo = "") =>
  `<Polygon><outerBoundaryIs><LinearRing><coordinates>${anel(x)}</coordinates></LinearRing></outerBoundaryIs>${furo}</Polygon>`;
export const marca = (corpo: string, atributos = "") => `<Placemark${atributos}>${corpo}</Placemark>`;

// A document with most of what zone files hold, for the cases below and the mutations.
export const RICO = doc(
  `<name>Fazenda &amp; Cia</name><open>1</open>
  <Style id="verde"><LineStyle><color>ff00ff00</color><width>2</width></LineStyle><PolyStyle><color>7f00ff00</color><fill>1</fill><outline>0</outline></PolyStyle></Style>
  <Style id="ponto"><IconStyle><color>ff0000ff</color><scale>1.1</scale><heading>30</heading><hotSpot x="0.5" y="0" xunits="fraction" yunits="pixels"/><Icon><href>https://example.com/p.png</href></Icon></IconStyle><LabelStyle><color>#fff</color><scale>0.8</scale></LabelStyle></Style>
  <StyleMap id="mapa"><Pair><key>normal</key><styleUrl>#verde</styleUrl></Pair><Pair><key>highlight</key><styleUrl>#ponto</styleUrl></Pair></StyleMap>
  <Schema name="zonas" id="zonas"><SimpleField name="dose" type="double"/><SimpleField name="n" type="int"/><SimpleField name="ativa" type="bool"/><SimpleField name="obs" type="string"/></Schema>
  <!-- zonas do talhão -->
  <Folder><name>Zonas</name>
    ${marca(`<name>Zona 1</name><visibility>0</visibility><styleUrl>#mapa</styleUrl><description><![CDATA[<b>alta</b> & boa]]></description><ExtendedData><SchemaData schemaUrl="#zonas"><SimpleData name="dose">2.5</SimpleData><SimpleData name="n"> 7 </SimpleData><SimpleData name="ativa">True</SimpleData><SimpleData name="obs">a &lt; b</SimpleData><SimpleData name="livre">x</SimpleData></SchemaData></ExtendedData>${poligono(-47, `<innerBoundaryIs><LinearRing><coordinates>-46.9997,-23.4997 -46.9993,-23.4997 -46.9993,-23.4993</coordinates></LinearRing></innerBoundaryIs>`)}`, ' id="z1"')}
    ${marca(`<name>Zona &#50; &#x41;</name><styleUrl>verde</styleUrl><Style><PolyStyle><color>ff0000ff</color></PolyStyle></Style><ExtendedData><Data name="talhao"><displayName>Talhão</displayName><value>Sede</value></Data><Data name="vazio"/></ExtendedData><MultiGeometry>${poligono(-46.99)}${poligono(-46.98)}<Point><coordinates>-46.985,-23.4995,0</coordinates></Point></MultiGeometry>`, " id=''")}
    <?instrucao ignorada?>
    ${marca(`<name>  espaços
  e linhas  </name><description>texto <i>misto</i> e <![CDATA[cdata]]> fim</description><TimeSpan><begin>2024-01</begin><end>2024-06</end></TimeSpan><LineString><coordinates>
      -47,-23.6 -46.9,-23.6
      -46.9,-23.5 </coordinates></LineString>`)}
    ${marca(`<name>Ponto</name><styleUrl>#ponto</styleUrl><TimeStamp><when>2024-03-01</when></TimeStamp><Point><coordinates> -47.1 , -23.1 , 10 </coordinates></Point>`)}
    ${marca(`<name>Sem geometria</name><address>Rua 1</address><phoneNumber>123</phoneNumber>`)}
  </Folder>
  <NetworkLink><name>camada</name><Link><href>layers/outra.kml</href></Link></NetworkLink>`,
);

/** `quantas` copies of the text, each with one or two characters or pieces of markup put in, taken out or swapped at random places. */
export function mutacoes(texto: string, quantas: number, semente: number): string[] {
  const sortear = (n: number) => ((semente = (semente * 48271) % 2147483647) % n);
  const trocas = ["<", ">", "&", ";", '"', "'", "/", "!", "?", "-", "[", "]", "=", " ", "\n", "a", ":", "#", "1", ",", "\u0001", "&amp;", "<![CDATA[", "]]>", "<!--", "-->", "</x>", "<x>"];
  return Array.from({ length: quantas }, () => {
    let t = texto;
    for (let m = sortear(4) === 0 ? 2 : 1; m > 0; m--) {
      const p = sortear(t.length);
      const tipo = sortear(3);
      const troca = trocas[sortear(trocas.length)];
      t = t.slice(0, p) + (tipo === 1 ? "" : troca) + t.slice(tipo === 2 ? p : p + 1);
    }
    return t;
  });
}

/** A document of `n` copies of one zone's Placemark. */
export const kmlDePlacemarks = (n: number) =>
  `<?xml version="1.0"?><kml ${NS}><Document>${"<Placemark><name>Z</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-47,-23 -46.99,-23 -46.99,-22.99 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>".repeat(n)}</Document></kml>`;
