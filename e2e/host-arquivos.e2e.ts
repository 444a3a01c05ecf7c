// Files inside the desktop window: chosen through the native file chooser (a real
// <input type=file>) or dragged from another program, and read with the product's readers — a PNG, a report PDF through
// the PDF library's module worker, a zipped shapefile set and a loose one —, and a dose
// map handed to the product's download, landing in the user's download folder.
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import JSZip from "jszip";
import { build } from "vite";
import { afterAll, beforeAll, expect, test } from "vitest";
import { exportarShapefilesDoses } from "../web/geo/exportarShapefile";
import { leitorDoseCampo } from "../web/geo/kml";
import type { Zona } from "../web/geo/tipos";
import { PAGINA_EXEMPLO, gerarLaudoPdf } from "../web/solo/fixturas/laudoCeresPdf";
import { abrirJanela, type Janela } from "./apoio/host";
import { DIST } from "./apoio/pagina";


let pasta: string;
let janela: Janela;
const arquivo = (nome: string) => join(pasta, "arquivos", nome);

const ZONAS: Zona[] = [
  {
    id: "zona-1",
    nome: "Zona 1",
    geometry: { type: "Polygon", coordinates: [[[-50, -15], [-49.99, -15], [-49.99, -15.01], [-50, -15]]] },
    propriedades: { numero: 1, "Gesso (t/ha)": 2.5 },
  },
];

beforeAll(async () => {
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-host-arquivos-"));
  await build({
    configFile: fileURLToPath(new URL("./janela/arquivos/vite.config.ts", import.meta.url)),
    build: { outDir: join(pasta, "pagina") },
  });
  const zip = await exportarShapefilesDoses(ZONAS, [{ rotulo: "Gesso (t/ha)", leitorDose: leitorDoseCampo("Gesso (t/ha)") }], {
    talhao: "Sede",
  });
  const conjunto = await JSZip.loadAsync(zip.bytes);
  const escrever = (nome: string, bytes: Uint8Array | Buffer) => writeFile(arquivo(nome), bytes);
  await rm(join(pasta, "arquivos"), { recursive: true, force: true });
  await import("node:fs/promises").then((fs) => fs.mkdir(join(pasta, "arquivos")));
  await escrever(zip.nomeArquivo, zip.bytes);
  for (const e of Object.values(conjunto.files).filter((e) => !e.dir && !e.name.endsWith(".shx")))
    await escrever(e.name.split("/").pop()!, await e.async("uint8array"));
  await escrever("logo.png", await readFile(join(DIST, "favicon-32.png")));
  await escrever("laudo.pdf", gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] }));
  janela = await abrirJanela({ paginas: join(pasta, "pagina") });
  await janela.esperar(`return document.body.dataset.pronto === "sim";`);
}, 120000);

afterAll(async () => {
  await janela?.fechar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

async function escolher(nomes: string[]): Promise<unknown> {
  const antes = await janela.avaliar<number>("return window.lidos.length;");
  janela.aoEscolherArquivos(nomes.map(arquivo));
  await janela.clicar("#rotulo");
  return janela.esperar(`return window.lidos[${antes}];`);
}

test("files chosen in the native file chooser are read by the product's readers", async () => {
  const casos: [string[], object][] = [
    [["logo.png"], { tipo: "image/png", inicio: "data:image/png;base64,", tamanho: [32, 32] }],
    [["laudo.pdf"], { laudo: ["1234/2024", "1235/2024", "1236/2024"] }],
    [["sede_shapefiles.zip"], { zonas: [["Zona 1", [2.5]]] }],
    [["sede_gesso_t_ha.dbf", "sede_gesso_t_ha.prj", "sede_gesso_t_ha.shp"], { zonas: [["Zona 1", [2.5]]] }],
  ];
  for (const [nomes, esperado] of casos) {
    expect(await escolher(nomes), nomes.join(" ")).toEqual({ origem: "escolha", nomes, ...esperado });
  }
  expect(janela.dialogos.map((d) => [d.tipo, d.titulo, d.varios])).toEqual(
    Array(casos.length).fill(["arquivos", "Selecionar arquivos", true]),
  );
  expect(await janela.errosPagina()).toEqual([]);
}, 120000);

test("files dragged from another program onto the window are read by the product's readers", async () => {
  const casos: [string[], object][] = [
    [["laudo.pdf"], { laudo: ["1234/2024", "1235/2024", "1236/2024"] }],
    [["sede_gesso_t_ha.dbf", "sede_gesso_t_ha.prj", "sede_gesso_t_ha.shp"], { zonas: [["Zona 1", [2.5]]] }],
  ];
  for (const [nomes, esperado] of casos) {
    const antes = await janela.avaliar<number>("return window.lidos.length;");
    await janela.arrastarArquivos(nomes.map(arquivo), "#soltar");
    expect(await janela.esperar(`return window.lidos[${antes}];`), nomes.join(" ")).toEqual({ origem: "soltura", nomes, ...esperado });
  }
  expect(await janela.errosPagina()).toEqual([]);
});

test("the shell gives a page the files of a drop once, and none of a drag that was not dropped", async () => {
  const listaSoltos = () => janela.avaliar<unknown[]>(`return (await fetch("/__soltura/lista")).json();`);
  const antes = await janela.avaliar<number>("return window.lidos.length;");
  await janela.arrastarArquivos([arquivo("laudo.pdf")], "#soltar");
  await janela.esperar(`return window.lidos[${antes}];`);
  expect(await listaSoltos()).toEqual([]);

  await janela.arrastarArquivos([arquivo("logo.png")], "#soltar", { soltar: false });
  await new Promise((r) => setTimeout(r, 1000));
  expect(await listaSoltos()).toEqual([]);
  expect(await janela.avaliar("return window.lidos.length;")).toBe(antes + 1);
  expect(await janela.avaliar(`return (await fetch("/__soltura/0123456789abcdef0123456789abcdef").then(() => "lido", () => "recusado"));`)).toBe("recusado");
});

test("a file dropped where the page takes none leaves the page where it was", async () => {
  const endereco = await janela.avaliar<string>("window.__semSair = true; return location.href;");
  await janela.arrastarArquivos([arquivo("logo.png")], "#rotulo");
  await new Promise((r) => setTimeout(r, 1000));
  expect(await janela.avaliar("return [location.href, window.__semSair];")).toEqual([endereco, true]);
});

test("a dose map handed to the product's download lands in the download folder with its name", async () => {
  const baixado = await janela.baixar(async () => expect(await janela.avaliar("return window.baixarMapa();")).toBe("talhao_3_mapas.kmz"));
  expect(baixado.caminho).toBe(join(janela.pastaDownloads, "talhao_3_mapas.kmz"));
  const kml = await (await JSZip.loadAsync(baixado.bytes)).file("doc.kml")!.async("string");
  expect(kml).toContain("Talhão 3");
  expect(kml).toContain("Calcário (t/ha)");

  // Saving it again keeps the first file and numbers the second.
  expect((await janela.baixar(() => janela.avaliar("return window.baixarMapa();"))).nome).toBe("talhao_3_mapas (1).kmz");
  expect(janela.recusados).toEqual([]);
});

test("a file chooser that is cancelled leaves the page without files", async () => {
  const antes = await janela.avaliar<number>("return window.lidos.length;");
  janela.aoDialogo(() => null);
  const dialogo = janela.proximoDialogo();
  await janela.clicar("#rotulo");
  await dialogo;
  await new Promise((r) => setTimeout(r, 500));
  expect(await janela.avaliar("return window.lidos.length;")).toBe(antes);
});
