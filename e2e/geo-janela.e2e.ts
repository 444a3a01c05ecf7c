// The KML reader inside the desktop window's own engine (WebKitGTK): documents that declare
// entities are refused before the engine's XML parser sees them, each well within a time limit.
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, test } from "vitest";
import { carregarPacote, empacotar, rodarNaJanela, servirComCors, type ServidorCors } from "./apoio/sonda";

const ERRO_DTD = "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";
const risos = (niveis: number) =>
  '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY a0 "ha">' +
  Array.from({ length: niveis }, (_, i) => `<!ENTITY a${i + 1} "${`&a${i};`.repeat(10)}">`).join("") +
  `]><kml><Document><Placemark><name>&a${niveis};</name></Placemark></Document></kml>`;
const CASOS: Record<string, string> = {
  risos: risos(8),
  quadratica: `<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY x "${"x".repeat(50000)}">]><kml><Document><Placemark><name>${"&x;".repeat(40000)}</name></Placemark></Document></kml>`,
  externa: '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY e SYSTEM "file:///etc/passwd">]><kml><Document><name>&e;</name></Document></kml>',
  normal:
    '<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>A</name><Polygon><outerBoundaryIs><LinearRing>' +
    "<coordinates>-47,-23 -46.9,-23 -46.9,-22.9 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>",
};

let servidor: ServidorCors;
beforeAll(async () => {
  const pacote = await empacotar(fileURLToPath(new URL("../web/geo/teste/janela.ts", import.meta.url)));
  servidor = await servirComCors({ "/geo.js": pacote, ...Object.fromEntries(Object.entries(CASOS).map(([k, v]) => [`/${k}.kml`, v])) });
});
afterAll(() => servidor?.fechar());

test("KML com DOCTYPE ou entidades é recusado na janela antes do parser, em pouco tempo; um KML comum é lido", async () => {
  const resultado = (await rodarNaJanela(
    `${carregarPacote(`${servidor.origem}/geo.js`)}
    const saida = {};
    for (const nome of ${JSON.stringify(Object.keys(CASOS))}) {
      const texto = await (await fetch(${JSON.stringify(servidor.origem)} + "/" + nome + ".kml")).text();
      saida[nome] = globalThis.geoTeste.importarKml(texto);
    }
    return saida;`,
    60000,
  )) as Record<string, { zonas?: number; erro?: string; ms: number }>;
  for (const nome of ["risos", "quadratica", "externa"]) {
    expect(resultado[nome].erro, nome).toBe(ERRO_DTD);
    expect(resultado[nome].ms, nome).toBeLessThan(1000);
  }
  expect(resultado.normal).toMatchObject({ zonas: 1 });
}, 90000);
