import { describe, expect, test } from "vitest";
import { areaGeometriaHa } from "../geo/area";
import { PALETA_DOSE_PADRAO, COR_SEM_DOSE, corNaPaleta } from "../geo/cores";
import type { GeometriaZona, Zona } from "../geo/tipos";
import {
  classesDaColoracao,
  colecaoDasZonas,
  corCss,
  enquadramento,
  estiloZona,
  numeroRotuloZona,
  tooltipZonaHtml,
  unidadeDoCampo,
} from "./mapaZonas";

// A square in northern Paraná, `lado` degrees on each side.
function quadrado(lon: number, lat: number, lado = 0.002): GeometriaZona {
  return {
    type: "Polygon",
    coordinates: [[[lon, lat], [lon + lado, lat], [lon + lado, lat + lado], [lon, lat + lado], [lon, lat]]],
  };
}

const zona = (id: string, propriedades: Zona["propriedades"] = {}, nome?: string): Zona => ({
  id,
  nome,
  geometry: quadrado(-51.2, -23.3),
  propriedades,
});

const textoDe = (html: string) => html.replace(/<[^>]+>/g, "|").replace(/\|+/g, "|");

describe("zone number shown on the map", () => {
  test.each([
    ["numero wins over name and id", { numero: 8, __nome: "Zona 3", __zonaId: "zona-5" }, 8],
    ["numero as text with comma", { numero: "2,0", __nome: "x", __zonaId: "x" }, 2],
    ["Zona 03", { __nome: "Zona 03", __zonaId: "a" }, 3],
    ["gleba7", { __nome: "gleba7", __zonaId: "a" }, 7],
    ["Talhão 12", { __nome: "Talhão 12", __zonaId: "a" }, 12],
    ["TALHAO 4 in capitals", { __nome: "TALHAO 4", __zonaId: "a" }, 4],
    ["bare digits", { __nome: " 5 ", __zonaId: "a" }, 5],
    ["name without number falls to the id", { __nome: "Zona A", __zonaId: "zona-04" }, 4],
    ["nome when __nome is absent", { nome: "Zonas 9" }, 9],
    ["name when nome is absent", { name: "glebas 0011" }, 11],
    ["five digits and a foreign id", { __nome: "12345", __zonaId: "p-12" }, null],
    ["word inside a longer text", { __nome: "Minha zona 2", __zonaId: "z" }, null],
    ["id needs the zona- form", { __nome: "norte", __zonaId: "zona_3" }, null],
    ["numeric id is not a zona- id", { __nome: "", __zonaId: 7 }, null],
  ])("%s", (_caso, props, esperado) => {
    expect(numeroRotuloZona(props)).toBe(esperado);
  });
});

describe("zone tooltip", () => {
  const quatroHa = quadrado(-51.2, -23.3, 0.002 * Math.sqrt(4 / areaGeometriaHa(quadrado(-51.2, -23.3))));

  test("area, dose and total with the unit of the property", () => {
    const props = { __nome: "Zona 3", __zonaId: "zona-3", "Calcário (t/ha)": 1.5 };
    const texto = textoDe(tooltipZonaHtml(props, quatroHa, "Calcário (t/ha)"));
    expect(texto).toBe("|Zona 3|Área|4 ha|Dose|1,5 t/ha|Total na zona|6 t|");
  });

  test("without colouring only the area; a non-polygon is 0 ha with no total", () => {
    expect(textoDe(tooltipZonaHtml({ __nome: "Zona 3" }, quatroHa))).toBe("|Zona 3|Área|4 ha|");
    const ponto = { type: "Point", coordinates: [-51, -23] };
    expect(textoDe(tooltipZonaHtml({ __nome: "P", "Boro (g/ha)": "2,5" }, ponto, "Boro (g/ha)"))).toBe(
      "|P|Área|0 ha|Dose|2,5 g/ha|",
    );
  });

  test("name falls back through nome, name and the id; markup in names is escaped", () => {
    expect(textoDe(tooltipZonaHtml({ nome: "Norte" }, null))).toMatch(/^\|Norte\|/);
    expect(textoDe(tooltipZonaHtml({ name: "Sul" }, null))).toMatch(/^\|Sul\|/);
    expect(textoDe(tooltipZonaHtml({ __zonaId: 12 }, null))).toMatch(/^\|12\|/);
    expect(textoDe(tooltipZonaHtml({}, null))).toMatch(/^\|Zona\|/);
    const html = tooltipZonaHtml({ __nome: '<img src=x onerror="a()"> & co' }, null, 'K <b>"x"</b> (kg/ha)');
    expect(html).toContain("&lt;img src=x onerror=&quot;a()&quot;&gt; &amp; co");
    expect(html).not.toContain("<img");
  });

  test("a dose that is not a number shows no dose row", () => {
    expect(textoDe(tooltipZonaHtml({ __nome: "Z", Dose: "n/d" }, quatroHa, "Dose"))).toBe("|Z|Área|4 ha|");
  });

  test.each([
    ["Calcário (t/ha)", "t"],
    ["Boro (g/ha)", "g"],
    ["KCl (kg/ha)  ", "kg"],
    ["Gesso (Mg/ha) (t/ha)", "t"],
    ["Dose", "kg"],
    ["Mistura (/ha)", "kg"],
    ["Adubo (kg/ha) extra", "kg"],
    ["Foliar (L/ha)", "L"],
  ])("unit of %j is %j", (campo, unidade) => {
    expect(unidadeDoCampo(campo)).toBe(unidade);
  });
});

describe("colouring", () => {
  const campo = "KCl (kg/ha)";

  test("numeric texts with a decimal comma take part; a zone without a value is grey", () => {
    const zonas = [zona("a", { [campo]: "1.234,5" }), zona("b", { [campo]: 100 }), zona("c", {})];
    const classes = classesDaColoracao(zonas, campo)!;
    expect(classes.classes[0].min).toBe(100);
    expect(classes.classes[4].max).toBe(1234.5);
    const [fa, fb, fc] = colecaoDasZonas(zonas).features.map((f) => estiloZona(f.properties, classes, campo, undefined).fillColor);
    expect(fa).toBe(corCss(PALETA_DOSE_PADRAO[4]));
    expect(fb).toBe(corCss(PALETA_DOSE_PADRAO[0]));
    expect(fc).toBe(corCss(COR_SEM_DOSE));
  });

  test("no numeric value at all: no classes, every zone grey", () => {
    const zonas = [zona("a", { [campo]: "—" }), zona("b")];
    const classes = classesDaColoracao(zonas, campo)!;
    expect(classes.classes).toEqual([]);
    expect(estiloZona(colecaoDasZonas(zonas).features[0].properties, classes, campo, undefined).fillColor).toBe("rgb(160, 160, 160)");
  });

  test("one value for all: a single class in the ramp's middle colour", () => {
    const classes = classesDaColoracao([zona("a", { [campo]: 3 }), zona("b", { [campo]: "3" })], campo)!;
    expect(classes.classes).toHaveLength(1);
    expect(classes.classes[0].cor).toEqual(corNaPaleta(PALETA_DOSE_PADRAO, 0.5));
  });

  test("without a property there are no classes and the fill is the plain green", () => {
    expect(classesDaColoracao([zona("a")], undefined)).toBeNull();
    expect(estiloZona(colecaoDasZonas([zona("a")]).features[0].properties, null, undefined, undefined).fillColor).toBe("#34d399");
  });

  test("the selected zone is outlined in yellow, matched on the id as text", () => {
    const [a, b] = colecaoDasZonas([{ ...zona("x"), id: 7 as unknown as string }, zona("y")]).features;
    expect(estiloZona(a.properties, null, undefined, "7")).toMatchObject({ color: "#fde725", weight: 3, opacity: 0.9 });
    expect(estiloZona(b.properties, null, undefined, "7")).toMatchObject({ color: "rgba(255,255,255,0.7)", weight: 1.2 });
  });
});

describe("features and fitting", () => {
  test("features keep the zone order and carry id and name; the name falls back to the id", () => {
    const fc = colecaoDasZonas([zona("zona-2", { numero: 2 }, "Zona 2"), zona("zona-1", {}, "")]);
    expect(fc.features.map((f) => [f.properties.__zonaId, f.properties.__nome, f.properties.numero])).toEqual([
      ["zona-2", "Zona 2", 2],
      ["zona-1", "zona-1", undefined],
    ]);
  });

  test("the fitting key changes with the set of zones, not with their doses or names", () => {
    const base = [zona("a", { d: 1 }, "A"), zona("b", { d: 2 }, "B")];
    const chave = enquadramento(colecaoDasZonas(base)).chave;
    const outrasDoses = base.map((z) => ({ ...z, nome: z.nome + "!", propriedades: { d: 9 } }));
    expect(enquadramento(colecaoDasZonas(outrasDoses)).chave).toBe(chave);
    expect(enquadramento(colecaoDasZonas(base.slice(0, 1))).chave).not.toBe(chave);
    const movida = [base[0], { ...base[1], geometry: quadrado(-50, -22) }];
    expect(enquadramento(colecaoDasZonas(movida)).chave).not.toBe(chave);
  });

  test("extent skips non-finite positions; no positions, no extent", () => {
    const torta: Zona = { id: "t", geometry: { type: "Polygon", coordinates: [[[NaN, 1], [-51, -23], [-50, -22]]] }, propriedades: {} };
    expect(enquadramento(colecaoDasZonas([torta])).limites).toEqual([-51, -23, -50, -22]);
    expect(enquadramento(colecaoDasZonas([])).limites).toBeNull();
  });
});
