import { area } from "@turf/turf";
import { describe, expect, test } from "vitest";
import { areaGeometriaHa } from "../geo/area";
import type { GeometriaZona } from "../geo/tipos";
import {
  MENSAGEM_SEM_TALHAO,
  MENSAGEM_SEM_ZONAS,
  mensagemContornoNaoAtualizado,
  mensagemCruzada,
  mensagemVazia,
  numerarZonas,
  salvarZoneamento,
  type FeicaoZona,
  type PedidoSalvar,
  type ServicoZoneamento,
} from "./salvarZoneamento";
import { Falha } from "../app/comum/falha";

const quadrado = (lon: number, lat: number, lado = 0.01, props: Record<string, unknown> = {}): FeicaoZona => ({
  type: "Feature",
  properties: props,
  geometry: { type: "Polygon", coordinates: [[[lon, lat], [lon + lado, lat], [lon + lado, lat + lado], [lon, lat + lado], [lon, lat]]] },
});

type Passo = "listar" | "criar" | "atualizar" | "atualizarTalhao";

/**
 * A service that keeps zone sets in memory and fails the calls it is told to, once each:
 * `falhas` lists the steps that reject on their next call.
 */
function servicoRoteirizado(falhas: Passo[] = []) {
  const conjuntos: { id: string; dados: Record<string, unknown> }[] = [];
  const chamadas: { passo: Passo; dados?: Record<string, unknown> }[] = [];
  let contador = 0;
  const talvezFalhar = (passo: Passo) => {
    const i = falhas.indexOf(passo);
    if (i >= 0) {
      falhas.splice(i, 1);
      throw new Falha(`falha em ${passo}`);
    }
  };
  const servico: ServicoZoneamento = {
    async listar() {
      chamadas.push({ passo: "listar" });
      talvezFalhar("listar");
      return [...conjuntos].reverse().map((c) => ({ id: c.id }));
    },
    async criar(r) {
      chamadas.push({ passo: "criar", dados: r });
      talvezFalhar("criar");
      conjuntos.push({ id: `z${++contador}`, dados: r });
    },
    async atualizar(r) {
      chamadas.push({ passo: "atualizar", dados: r });
      talvezFalhar("atualizar");
      conjuntos.find((c) => c.id === r.id)!.dados = r;
    },
    async atualizarTalhao(r) {
      chamadas.push({ passo: "atualizarTalhao", dados: r });
      talvezFalhar("atualizarTalhao");
    },
  };
  return { servico, conjuntos, chamadas, passos: () => chamadas.map((c) => c.passo) };
}

const pedido = (mais: Partial<PedidoSalvar> = {}): PedidoSalvar => ({
  feicoes: [quadrado(-51, -23), quadrado(-50.99, -23)],
  fieldId: "t1",
  conjunto: { tipo: "novo" },
  nome: "",
  nomeTalhao: "Talhão 1",
  origem: "DESENHADO",
  ...mais,
});

describe("numbering on save", () => {
  test("zones take 1, 2, … in map order, replacing former numbers and keeping other properties", () => {
    const zonas = numerarZonas([
      quadrado(0, 0, 1, { id: "zona-3", nome: "Zona 3", numero: 3, ndviMedio: 0.61 }),
      quadrado(1, 0, 1),
    ]);
    expect(zonas.map((z) => z.properties)).toEqual([
      { id: "zona-1", nome: "Zona 1", numero: 1, ndviMedio: 0.61 },
      { id: "zona-2", nome: "Zona 2", numero: 2 },
    ]);
  });
});

describe("save sequence", () => {
  test("new set: created once with its name and numbered zones, then the union as the field's outline", async () => {
    const s = servicoRoteirizado();
    const r = await salvarZoneamento(pedido(), s.servico);
    expect(r).toEqual({ conjunto: { tipo: "existente", id: "z1" }, erro: null });
    expect(s.passos()).toEqual(["listar", "criar", "listar", "atualizarTalhao"]);
    const criado = s.chamadas[1].dados!;
    expect(criado).toMatchObject({ fieldId: "t1", nome: "Talhão 1", origem: "DESENHADO", nZonas: 2 });
    const contorno = s.chamadas[3].dados!;
    expect((contorno.geojson as GeometriaZona).type).toBe("Polygon");
    expect(contorno.areaHa).toBeCloseTo(area(contorno.geojson as GeometriaZona) / 10000, 9);
  });

  test("the editor stores Turf's area, the same the zones' tooltips and reports show", async () => {
    const s = servicoRoteirizado();
    await salvarZoneamento(pedido({ feicoes: [quadrado(-51, -23)] }), s.servico);
    const turfHa = area(quadrado(-51, -23).geometry) / 10000;
    expect(areaGeometriaHa(quadrado(-51, -23).geometry as GeometriaZona)).toBeCloseTo(turfHa, 9);
    expect(s.chamadas[1].dados!.areaHa).toBeCloseTo(turfHa, 9);
    expect(s.chamadas[3].dados!.areaHa).toBeCloseTo(turfHa, 9);
  });

  test("the field's area is the union's, not the sum of overlapping zones; the set keeps the sum", async () => {
    const s = servicoRoteirizado();
    await salvarZoneamento(pedido({ feicoes: [quadrado(-51, -23), quadrado(-50.995, -23)] }), s.servico);
    const umaZona = area(quadrado(-51, -23).geometry) / 10000;
    expect(s.chamadas[1].dados!.areaHa).toBeCloseTo(2 * umaZona, 6);
    expect(s.chamadas[3].dados!.areaHa).toBeCloseTo(1.5 * umaZona, 2);
  });

  test("edit mode updates the set it was opened with", async () => {
    const s = servicoRoteirizado();
    await s.servico.criar({ fieldId: "t1", nome: "x", origem: "GRADE", geojson: { type: "FeatureCollection", features: [] }, nZonas: 0, areaHa: 0 });
    s.chamadas.length = 0;
    const r = await salvarZoneamento(pedido({ conjunto: { tipo: "existente", id: "z1" }, nome: "  Safra 26 ", origem: "GRADE" }), s.servico);
    expect(r.erro).toBeNull();
    expect(s.passos()).toEqual(["atualizar", "atualizarTalhao"]);
    expect(s.chamadas[0].dados).toMatchObject({ id: "z1", nome: "Safra 26", origem: "GRADE" });
  });

  test("create fails: nothing else is written; the retry creates the set once", async () => {
    const s = servicoRoteirizado(["criar"]);
    const primeira = await salvarZoneamento(pedido(), s.servico);
    expect(primeira).toEqual({ conjunto: { tipo: "novo" }, erro: "falha em criar" });
    expect(s.passos()).toEqual(["listar", "criar"]);
    const segunda = await salvarZoneamento(pedido({ conjunto: primeira.conjunto }), s.servico);
    expect(segunda.erro).toBeNull();
    expect(s.conjuntos).toHaveLength(1);
  });

  test("outline update fails: the set stays saved, the message says so, and the retry updates that set", async () => {
    const s = servicoRoteirizado(["atualizarTalhao"]);
    const primeira = await salvarZoneamento(pedido(), s.servico);
    expect(primeira).toEqual({ conjunto: { tipo: "existente", id: "z1" }, erro: mensagemContornoNaoAtualizado("falha em atualizarTalhao") });
    const segunda = await salvarZoneamento(pedido({ conjunto: primeira.conjunto }), s.servico);
    expect(segunda).toEqual({ conjunto: { tipo: "existente", id: "z1" }, erro: null });
    expect(s.passos().slice(4)).toEqual(["atualizar", "atualizarTalhao"]);
    expect(s.conjuntos).toHaveLength(1);
  });

  test("the set was created but could not be found right after: the retry finds it instead of creating another", async () => {
    const s = servicoRoteirizado(["atualizarTalhao"]);
    // The second listing (right after the creation) fails.
    let listagens = 0;
    const servico: ServicoZoneamento = {
      ...s.servico,
      listar: async (id) => {
        if (++listagens === 2) throw new Falha("sem rede");
        return s.servico.listar(id);
      },
    };
    const primeira = await salvarZoneamento(pedido(), servico);
    expect(primeira).toEqual({ conjunto: { tipo: "criado", idsAntes: [] }, erro: "sem rede" });
    const segunda = await salvarZoneamento(pedido({ conjunto: primeira.conjunto }), servico);
    expect(segunda.conjunto).toEqual({ tipo: "existente", id: "z1" });
    expect(s.conjuntos).toHaveLength(1);
  });

  test.each([
    ["no zones", { feicoes: [] }, MENSAGEM_SEM_ZONAS],
    ["no field", { fieldId: null }, MENSAGEM_SEM_TALHAO],
    [
      "a bow-tie zone",
      { feicoes: [quadrado(-51, -23), { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: [[[-50, -23], [-49.99, -22.99], [-49.99, -23], [-50, -22.99], [-50, -23]]] } }] },
      mensagemCruzada(2),
    ],
    [
      "a sliver below a square metre",
      { feicoes: [quadrado(-51, -23, 0.000005)] },
      mensagemVazia(1),
    ],
    [
      "a zone without area",
      { feicoes: [{ type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: [[[-51, -23], [-51, -23], [-51, -23], [-51, -23]]] } }] },
      mensagemVazia(1),
    ],
  ] as [string, Partial<PedidoSalvar>, string][])("refused before writing: %s", async (_c, mais, mensagem) => {
    const s = servicoRoteirizado();
    expect(await salvarZoneamento(pedido(mais), s.servico)).toEqual({ conjunto: { tipo: "novo" }, erro: mensagem });
    expect(s.chamadas).toEqual([]);
  });
});
