import { writeFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { lerDbf } from "./dbf";
import { montarDbf } from "./shapefile";
import { converterComGdal, lerBytes, lerComGdal, pastaParaGdal } from "./teste/gdal";

const pontos = (props: Record<string, unknown>[]) => ({
  type: "FeatureCollection",
  features: props.map((properties) => ({ type: "Feature", properties, geometry: { type: "Point", coordinates: [-47, -23] } })),
});

describe("lerDbf: tabelas do GDAL", () => {
  const pasta = pastaParaGdal();

  /** The .dbf that ogr2ogr writes for these attributes, with its extra arguments. */
  const dbfDoGdal = (nome: string, props: Record<string, unknown>[], args: string[]) =>
    lerBytes(converterComGdal(pasta(), pontos(props), `${nome}.shp`, ["-f", "ESRI Shapefile", ...args]).slice(0, -4) + ".dbf");

  it.each<[string, Record<string, unknown>[], string[], unknown[]]>([
    [
      "UTF-8 com um valor cortado no meio de uma letra: só esse valor perde a letra cortada",
      [{ nome: "São João" }, { nome: "Açaí—🌱 x" }, { nome: "Três Irmãos" }],
      ["-lco", "ENCODING=UTF-8", "-sql", "SELECT CAST(nome AS character(10)) AS nome FROM {camada}"],
      ["São João", "Açaí—", "Três Irm"],
    ],
    ["Latin-1", [{ nome: "São João" }, { nome: "Ça" }], ["-lco", "ENCODING=ISO-8859-1"], ["São João", "Ça"]],
    ["UTF-8 inteiro", [{ nome: "São João" }, { nome: "Ça" }], ["-lco", "ENCODING=UTF-8"], ["São João", "Ça"]],
  ])("%s", (_rotulo, props, args, nomes) => {
    const dbf = dbfDoGdal(`t${Math.random().toString(36).slice(2)}`, props, args);
    expect(lerDbf(dbf).registros.map((r) => r?.nome)).toEqual(nomes);
  });
});

describe("lerDbf: textos de .cpg, como o GDAL os lê", () => {
  const pasta = pastaParaGdal();
  const LATIN = ["Talhão Conceição", "Açude São José"];
  // "€" is 0xA4 in ISO-8859-15, "¤" in Latin-1 and Windows-1252.
  const EURO = ["Preço € 5", "Açude"];

  // GDAL 3.6 leaves "8859_N" undecoded; GIS programs write it, and it names the part as plainly.
  it.each<[string, string, string[], boolean]>([
    ["ISO 8859-1", "ISO-8859-1", LATIN, true],
    ["8859_1", "ISO-8859-1", LATIN, false],
    ["65001", "UTF-8", LATIN, true],
    ["ISO-8859-15", "ISO-8859-15", EURO, true],
    ["885915", "ISO-8859-15", EURO, true],
    ["8859_15", "ISO-8859-15", EURO, false],
  ])("%j (tabela em %s): os nomes sem aviso", (cpg, codificacao, nomes, gdalLe) => {
    const shp = converterComGdal(pasta(), pontos(nomes.map((nome) => ({ nome }))), `c${Math.random().toString(36).slice(2)}.shp`, ["-f", "ESRI Shapefile", "-lco", `ENCODING=${codificacao}`]);
    const base = shp.slice(0, -4);
    // Only the .cpg tells the encoding: the header's code page byte is cleared.
    const dbf = lerBytes(`${base}.dbf`);
    dbf[29] = 0;
    writeFileSync(`${base}.dbf`, dbf);
    writeFileSync(`${base}.cpg`, cpg);
    if (gdalLe) expect(lerComGdal(shp).map((f) => f.properties.nome)).toEqual(nomes);
    expect(lerDbf(dbf, cpg)).toEqual({ registros: nomes.map((nome) => ({ nome })), avisos: [] });
  });
});

describe("lerDbf: campos numéricos", () => {
  it.each<[string, number | null]>([
    ["2,5", 2.5],
    ["2.5", 2.5],
    ["1.234,56", 1234.56],
    ["-0,75", -0.75],
    ["", null],
    ["*********", null],
    ["2,5 t", null],
  ])("%j lido como %j", (texto, esperado) => {
    const dbf = montarDbf([{ nome: "DOSE", tipo: "N", tamanho: 12, decimais: 2 }], [[texto.padStart(12, " ")]]);
    expect(lerDbf(dbf).registros).toEqual([{ DOSE: esperado }]);
  });
});

describe("lerDbf: tabelas que o GDAL lê", () => {
  const pasta = pastaParaGdal();

  it("Visual FoxPro (versão 0x30, 263 bytes após os campos): os mesmos valores que o GDAL lê", () => {
    const shp = converterComGdal(pasta(), pontos([{ nome: "Sede" }, { nome: "Várzea" }]), `v${Math.random().toString(36).slice(2)}.shp`, ["-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8"]);
    const base = shp.slice(0, -4);
    const dbf = lerBytes(`${base}.dbf`);
    const cabecalho = new DataView(dbf.buffer).getUint16(8, true);
    const foxpro = new Uint8Array(dbf.length + 263);
    foxpro.set(dbf.subarray(0, cabecalho));
    foxpro.set(dbf.subarray(cabecalho), cabecalho + 263);
    foxpro[0] = 0x30;
    new DataView(foxpro.buffer).setUint16(8, cabecalho + 263, true);
    writeFileSync(`${base}.dbf`, foxpro);
    expect(lerComGdal(shp).map((f) => f.properties.nome)).toEqual(["Sede", "Várzea"]);
    expect(lerDbf(foxpro).registros).toEqual([{ nome: "Sede" }, { nome: "Várzea" }]);
  });
});

describe("lerDbf: datas", () => {
  it.each<[string, [number, number, number] | null]>([
    ["20240229", [2024, 1, 29]],
    ["20241301", null],
    ["20230229", null],
    ["20240100", null],
    ["        ", null],
  ])("%j", (texto, esperado) => {
    const { registros } = lerDbf(montarDbf([{ nome: "DATA", tipo: "D" as "C", tamanho: 8, decimais: 0 }], [[texto]]));
    expect(registros[0]?.DATA).toEqual(esperado && new Date(...esperado));
  });
});
