import { describe, expect, it } from "vitest";
import { importarZonasShapefile } from "./importar";
import { lerShp } from "./shp";
import { converterComGdal, lerBytes, lerComGdal, mesmaGeometria, pastaParaGdal, poligonosDe } from "./teste/gdal";

// Units of 0.001° near -47, -23.
const m = (x: number, y: number) => [-47 + x / 1000, -23 + y / 1000];
const anel = (...p: number[][]) => [...p.map(([x, y]) => m(x, y)), m(p[0][0], p[0][1])];

// A field with a U-shaped lake around a peninsula that holds a pond; in the lake, a U-shaped
// island whose box covers the pond. Only a real containment test gives the pond to the field.
const campo = anel([0, 0], [100, 0], [100, 100], [0, 100]);
const lago = anel([10, 10], [10, 90], [40, 90], [40, 30], [60, 30], [60, 90], [90, 90], [90, 10]);
const lagoa = anel([45, 50], [45, 70], [55, 70], [55, 50]);
const ilha = anel([15, 15], [85, 15], [85, 85], [65, 85], [65, 25], [35, 25], [35, 85], [15, 85]);

describe("leitura do .shp", () => {
  const pasta = pastaParaGdal();

  const conjunto = (geometry: object, args: string[] = []) => {
    const shp = converterComGdal(
      pasta(),
      { type: "FeatureCollection", features: [{ type: "Feature", properties: { nome: "F" }, geometry }] },
      `s${Math.random().toString(36).slice(2)}.shp`,
      ["-f", "ESRI Shapefile", ...args],
    );
    return { caminho: shp, arquivos: { shp: lerBytes(shp), dbf: lerBytes(`${shp.slice(0, -4)}.dbf`) } };
  };

  it.each<[string, object, string[]]>([
    ["lago em U com ilha: cada furo fica no polígono que o contém", { type: "MultiPolygon", coordinates: [[campo, lago, lagoa], [ilha]] }, []],
    ["polígono com dois furos", { type: "Polygon", coordinates: [campo, anel([5, 5], [5, 20], [20, 20], [20, 5]), lagoa] }, []],
    ["três polígonos, um com furo", { type: "MultiPolygon", coordinates: [[ilha], [lagoa.slice().reverse()], [anel([200, 0], [300, 0], [300, 100], [200, 100]), anel([220, 20], [220, 40], [240, 40], [240, 20])]] }, []],
    ["polígono com Z", { type: "Polygon", coordinates: [campo.map((p) => [...p, 700]), lagoa.map((p) => [...p, 700])] }, ["-dim", "XYZ"]],
  ])("%s: as mesmas geometrias que o GDAL lê", (_n, geometria, args) => {
    const { caminho, arquivos } = conjunto(geometria, args);
    const nossa = importarZonasShapefile(arquivos).zonas[0].geometry;
    const gdal = lerComGdal(caminho)[0].geometry;
    expect(mesmaGeometria(poligonosDe(nossa), poligonosDe(gdal))).toBe(true);
  });

  it("o lago e a lagoa são furos do campo, não da ilha", () => {
    const z = importarZonasShapefile(conjunto({ type: "MultiPolygon", coordinates: [[campo, lago, lagoa], [ilha]] }).arquivos).zonas[0];
    const partes = poligonosDe(z.geometry).map((p) => p.length);
    expect(partes.sort()).toEqual([1, 3]);
  });
});

describe("lerShp: limite de feições", () => {
  /** A .shp of `n` null shapes. */
  function nulos(n: number): Uint8Array {
    const b = new Uint8Array(100 + 12 * n);
    const v = new DataView(b.buffer);
    v.setInt32(0, 9994);
    v.setInt32(24, b.length / 2);
    v.setInt32(28, 1000, true);
    v.setInt32(32, 5, true);
    for (let i = 0; i < n; i++) {
      v.setInt32(100 + 12 * i, i + 1);
      v.setInt32(104 + 12 * i, 2);
    }
    return b;
  }

  it("20.000 registros são lidos; 20.001 são recusados antes de montar as geometrias", () => {
    expect(lerShp(nulos(20000))).toHaveLength(20000);
    expect(() => lerShp(nulos(20001))).toThrowError(new Error("O arquivo tem 20.001 feições, mais que o máximo de 20.000; divida-o em arquivos menores."));
  });
});

describe("lerShp: registro cortado", () => {
  const pasta = pastaParaGdal();

  /** A set written by GDAL whose .shp has the content of record `n` (from 1) cut to `bytes`, the lengths in its headers kept consistent. */
  function cortado(geometria: object, n: number, bytes: number): { shp: Uint8Array; dbf: Uint8Array } {
    const feicoes = [1, 2].map((i) => ({ type: "Feature", properties: { nome: `Z${i}` }, geometry: geometria }));
    const caminho = converterComGdal(pasta(), { type: "FeatureCollection", features: feicoes }, `c${Math.random().toString(36).slice(2)}.shp`, ["-f", "ESRI Shapefile"]);
    const original = lerBytes(caminho);
    const v = new DataView(original.buffer, original.byteOffset, original.byteLength);
    let pos = 100;
    for (let k = 1; k < n; k++) pos += 8 + v.getInt32(pos + 4) * 2;
    const tamanho = v.getInt32(pos + 4) * 2;
    const shp = new Uint8Array([...original.subarray(0, pos + 8 + bytes), ...original.subarray(pos + 8 + tamanho)]);
    const w = new DataView(shp.buffer);
    w.setInt32(pos + 4, bytes / 2);
    w.setInt32(24, shp.length / 2);
    return { shp, dbf: lerBytes(`${caminho.slice(0, -4)}.dbf`) };
  }
  const poligono = { type: "Polygon", coordinates: [anel([0, 0], [100, 0], [100, 100])] };
  const multiponto = { type: "MultiPoint", coordinates: [m(0, 0), m(10, 10)] };

  it.each<[string, object, number, number]>([
    ["o último polígono só com o tipo e parte da caixa", poligono, 2, 20],
    ["o último polígono sem a contagem de pontos", poligono, 2, 40],
    ["o primeiro polígono cortado, seguido de outro registro", poligono, 1, 40],
    ["o último multiponto sem a contagem de pontos", multiponto, 2, 36],
    ["o primeiro multiponto sem parte dos pontos", multiponto, 1, 48],
  ])("%s: recusado em pt-BR, nomeando o registro", (_n, geometria, n, bytes) => {
    const mensagem = new Error(`O registro ${n} do arquivo .shp está cortado ou danificado.`);
    const conjunto = cortado(geometria, n, bytes);
    expect(() => lerShp(conjunto.shp)).toThrowError(mensagem);
    expect(() => importarZonasShapefile(conjunto)).toThrowError(mensagem);
  });
});
