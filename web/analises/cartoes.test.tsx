// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import JSZip from "jszip";
import { useState } from "react";
import { ACEITE_ARQUIVOS_GEO } from "../geo/arquivosCompactados";
import { shapefilePontos } from "../geo/shapefile";
import type { Geometria, Zona } from "../geo/tipos";
import { PAGINA_EXEMPLO, gerarLaudoPdf } from "../solo/fixturas/laudoCeresPdf";
import type { Laudo } from "../solo/tipos";
import type { Casamento } from "./casamento";
import { CampoNumero } from "../solo/CampoNumero";
import { PainelLaudo } from "./PainelLaudo";
import { PainelPareamento, type EstadoPareamento } from "./PainelPareamento";
import { PainelZona, recusarDose } from "./PainelZona";
import { TabelaLaudoManual } from "./TabelaLaudoManual";

// Node has no DOMMatrix for the browser build of the PDF library; the legacy build reads the same.
vi.mock("pdfjs-dist", () => import("pdfjs-dist/legacy/build/pdf.mjs"));

const erros = vi.hoisted(() => [] as string[]);
vi.mock("sonner", () => ({ toast: { error: (m: string) => erros.push(m), success: () => {}, loading: () => "", warning: () => {} } }));

afterEach(() => {
  cleanup();
  erros.length = 0;
});

describe("typed report grid", () => {
  test("three empty rows read no sample; the last row cannot be removed", () => {
    const onLaudo = vi.fn();
    render(<TabelaLaudoManual onLaudo={onLaudo} />);
    expect(screen.getByText("0 amostra(s)")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Usar este laudo" }) as HTMLButtonElement).disabled).toBe(true);
    for (let i = 0; i < 2; i++) fireEvent.click(screen.getAllByRole("button", { name: "Remover linha" })[0]);
    const [ultima] = screen.getAllByRole("button", { name: "Remover linha" }) as HTMLButtonElement[];
    expect(ultima.disabled).toBe(true);
  });

  test("rows with an identification become samples; decimal commas and an empty depth are read", () => {
    const onLaudo = vi.fn();
    render(<TabelaLaudoManual onLaudo={onLaudo} />);
    fireEvent.change(screen.getByLabelText("Identificação (linha 1)"), { target: { value: "A1" } });
    fireEvent.change(screen.getByLabelText("pH CaCl₂ (linha 1)"), { target: { value: "5,2" } });
    fireEvent.change(screen.getByLabelText("Talhão (linha 2)"), { target: { value: "sem id" } });
    expect(screen.getByText("1 amostra(s)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Usar este laudo" }));
    const laudo = onLaudo.mock.calls[0][0] as Laudo;
    expect(laudo.amostras).toEqual([{ id: "A1", profundidade: { topoCm: 0, baseCm: 20 }, parametros: { phCaCl2: 5.2 }, temCoordenadas: false }]);
  });

  test("the reader's warnings are shown under the grid, numbered by its rows", () => {
    const onLaudo = vi.fn();
    render(<TabelaLaudoManual onLaudo={onLaudo} />);
    fireEvent.change(screen.getByLabelText("Identificação (linha 1)"), { target: { value: "A1" } });
    fireEvent.change(screen.getByLabelText("K (linha 1)"), { target: { value: "< 0,1" } });
    fireEvent.change(screen.getByLabelText("P (linha 1)"), { target: { value: "12 mg/dm3" } });
    fireEvent.change(screen.getByLabelText("Ca (linha 1)"), { target: { value: "-2" } });
    expect(screen.getByText('Linha 1: "< 0,1" em K (cmolc/dm³) lido como 0,1 (abaixo do limite de detecção).')).toBeTruthy();
    expect(screen.getByText('Linha 1: "-2" em Ca (cmolc/dm³) deixado de fora: teores negativos não são aceitos.')).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Usar este laudo" }));
    expect((onLaudo.mock.calls[0][0] as Laudo).amostras[0].parametros).toEqual({ pMehlich: 12, k: 0.1 });
  });
});

describe("report card", () => {
  test("a PDF report's reader warnings are shown with its preview; a report without any shows none", async () => {
    const comAvisos = {
      ...PAGINA_EXEMPLO,
      resultados: PAGINA_EXEMPLO.resultados!.map((l) => (l.rotulo === "K" && l.unidade === "cmolc/dm³" ? { ...l, valores: ["< 0,1", "0,08", "0,31"] } : l)),
    };
    const onLaudo = vi.fn();
    render(<PainelLaudo onLaudo={onLaudo} />);
    const seletor = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    const escolher = async (pagina: typeof PAGINA_EXEMPLO) => {
      const bytes = gerarLaudoPdf({ paginas: [pagina] });
      const arquivo = Object.assign(new File([bytes.slice()], "laudo.pdf"), { arrayBuffer: async () => bytes.slice().buffer });
      const chamadas = onLaudo.mock.calls.length;
      await act(async () => {
        fireEvent.change(seletor, { target: { files: [arquivo] } });
      });
      await waitFor(() => expect(onLaudo.mock.calls.length).toBe(chamadas + 1), { timeout: 15000 });
    };

    await escolher(comAvisos);
    expect((onLaudo.mock.calls[0][0] as Laudo).amostras[0].parametros.k).toBe(0.1);
    expect(screen.getByText("Revise estes valores do laudo:")).toBeTruthy();
    expect(screen.getByText('Amostra 1234, K: "< 0,1" lido como 0,1 (abaixo do limite de detecção).')).toBeTruthy();
    expect(screen.getByText("3 amostras extraídas")).toBeTruthy();

    // Without the organic matter in g/dm³, which has no exact conversion to %.
    await escolher({ ...PAGINA_EXEMPLO, resultados: PAGINA_EXEMPLO.resultados!.filter((l) => l.unidade !== "g/dm³") });
    expect(screen.queryByText("Revise estes valores do laudo:")).toBeNull();
  });
});

describe("number field of an override", () => {
  function Campo({ onValor }: { onValor(v: number | null): void }) {
    const [valor, setValor] = useState<number | undefined>(100);
    return (
      <CampoNumero
        aria-label="dose"
        valor={valor}
        recusar={recusarDose}
        onValor={(v) => {
          onValor(v);
          setValor(v ?? undefined);
        }}
      />
    );
  }

  test.each([
    ["-5", "A dose não pode ser negativa.", []],
    ["12.5", null, [12.5]],
    ["", null, [null]],
  ])("typing %j", (texto, mensagem, recebidos) => {
    const onValor = vi.fn();
    render(<Campo onValor={onValor} />);
    fireEvent.change(screen.getByLabelText("dose"), { target: { value: texto } });
    expect(onValor.mock.calls.map((c) => c[0])).toEqual(recebidos);
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(mensagem);
  });
});

describe("zone panel", () => {
  const rec = { produtoId: "ureia", nome: "Ureia", unidade: "kg/ha", dose: 100, detalhamento: "N 100", avisos: [] };
  const zona: Zona = { id: "z1", nome: "Zona 1", geometry: { type: "Polygon", coordinates: [[[0, 0], [0.01, 0], [0.01, 0.01], [0, 0.01], [0, 0]]] }, propriedades: {} };

  // A stored override that is not a usable dose is shown as the map and the files use it: not at all.
  test.each<[string, Record<string, number>, string, boolean]>([
    ["a typed dose", { ureia: 130 }, "130 kg/ha", true],
    ["a typed zero", { ureia: 0 }, "0 kg/ha", true],
    ["a stored negative dose", { ureia: -5 }, "100 kg/ha", false],
    ["a stored dose as text", { ureia: "80" as unknown as number }, "100 kg/ha", false],
  ])("%s", (_caso, overrides, mostrada, ajustada) => {
    render(<PainelZona zona={zona} recomendacoes={[rec]} overrides={overrides} onOverride={() => {}} podeEditar onProdutividade={() => {}} onFechar={() => {}} />);
    expect(screen.getByText(mostrada)).toBeTruthy();
    expect(screen.queryByText("ajustado à mão") !== null).toBe(ajustada);
    expect(screen.queryByText(/voltar ao calculado/) !== null).toBe(ajustada);
  });
});

const quadrado = (x: number) => ({ type: "Polygon" as const, coordinates: [[[x, 0], [x + 1, 0], [x + 1, 1], [x, 1], [x, 0]]] });
const zonas: Zona[] = [
  { id: "z1", nome: "Zona 1", geometry: quadrado(0), propriedades: { amostra: "A" } },
  { id: "z2", nome: "Zona 2", geometry: quadrado(1), propriedades: { amostra: "B" } },
  { id: "z3", nome: "Zona 3", geometry: quadrado(2), propriedades: { amostra: "X" } },
];
const geometria: Geometria = { zonas, featureCollection: { type: "FeatureCollection", features: [] }, avisos: [] };
const laudo: Laudo = {
  cabecalho: {},
  amostras: ["A", "B", "C"].map((id) => ({ id, profundidade: { topoCm: 0, baseCm: 20 }, parametros: {}, temCoordenadas: false })),
};

// jsdom's File cannot be read as text; the readers need only these two methods.
function arquivoPontos(pontos: [number, number, string][]): File {
  const texto = JSON.stringify({
    type: "FeatureCollection",
    features: pontos.map(([x, y, id]) => ({ type: "Feature", properties: { amostra_id: id }, geometry: { type: "Point", coordinates: [x, y] } })),
  });
  return Object.assign(new File([texto], "pontos.geojson"), {
    text: async () => texto,
    arrayBuffer: async () => new TextEncoder().encode(texto).buffer,
  });
}

describe("pairing card", () => {
  function Cartao({ inicial, onEstado, onCasamento }: { inicial?: EstadoPareamento | null; onEstado?(e: EstadoPareamento): void; onCasamento(c: Casamento): void }) {
    return <PainelPareamento resultado={geometria} laudo={laudo} onCasamento={onCasamento} estado={inicial} onEstado={onEstado} />;
  }

  async function enviar(arquivo: File) {
    const seletor = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    await act(async () => {
      fireEvent.change(seletor, { target: { files: [arquivo] } });
    });
    // The readers load with the first file; the picker is enabled again once it is read.
    await waitFor(() => expect(seletor.disabled).toBe(false), { timeout: 15000 });
  }

  test("asks for both inputs until there are a report and zones", () => {
    render(<PainelPareamento resultado={geometria} laudo={null} onCasamento={() => {}} />);
    expect(screen.getByText(/Carregue o laudo \(PDF\) e a geometria/)).toBeTruthy();
  });

  test("counts the pairs of the automatic field and of the GPS points, and lists samples without a zone", async () => {
    const casamentos: Casamento[] = [];
    render(<Cartao onCasamento={(c) => casamentos.push(c)} />);
    expect(screen.getByText("2 de 3 zonas ligadas")).toBeTruthy();
    expect(casamentos.at(-1)?.pares.map((p) => p.identificacao)).toEqual(["A", "B"]);
    expect(screen.getByText("C")).toBeTruthy();

    await enviar(arquivoPontos([[2.5, 0.5, "C"], [9, 9, "A"], [0.5, 0.5, "Q"]]));
    await waitFor(() => expect(screen.getByText("1 zonas pareadas por GPS · 1 ponto(s) fora de zona · 1 sem amostra no laudo")).toBeTruthy());
    expect(screen.getByText("3 de 3 zonas ligadas")).toBeTruthy();
    expect(casamentos.at(-1)?.pares.map((p) => p.identificacao)).toEqual(["A", "B", "C"]);
    expect(screen.queryByText("Amostras sem zona")).toBeNull();
  });

  test("takes what the zone editor takes: a zipped shapefile set of points is opened and paired", async () => {
    render(<Cartao onCasamento={() => {}} />);
    expect(document.querySelector<HTMLInputElement>('input[type="file"]')!.accept).toBe(ACEITE_ARQUIVOS_GEO);
    const zip = new JSZip();
    for (const [ext, conteudo] of Object.entries(shapefilePontos([{ id: "C", lon: 2.5, lat: 0.5 }]))) zip.file(`pontos.${ext}`, conteudo);
    const bytes = await zip.generateAsync({ type: "uint8array" });
    await enviar(Object.assign(new File([bytes.slice()], "pontos.zip"), { arrayBuffer: async () => bytes.slice().buffer }));
    await waitFor(() => expect(screen.getByText("1 zonas pareadas por GPS")).toBeTruthy());
    expect(erros).toEqual([]);
  });

  test("a file without points keeps the earlier points and says so", async () => {
    render(<Cartao onCasamento={() => {}} />);
    await enviar(arquivoPontos([[2.5, 0.5, "C"]]));
    await waitFor(() => expect(screen.getByText(/zonas pareadas por GPS/)).toBeTruthy());
    await enviar(arquivoPontos([]));
    await waitFor(() => expect(erros).toEqual(["Nenhum ponto encontrado no arquivo."]));
    expect(screen.getByText("1 zonas pareadas por GPS")).toBeTruthy();
  });

  test("shown again with its kept state, the card keeps the GPS points", async () => {
    let guardado: EstadoPareamento | null = null;
    const primeiro = render(<Cartao onEstado={(e) => (guardado = e)} onCasamento={() => {}} />);
    await enviar(arquivoPontos([[2.5, 0.5, "C"]]));
    await waitFor(() => expect(screen.getByText("3 de 3 zonas ligadas")).toBeTruthy());
    primeiro.unmount();

    const casamentos: Casamento[] = [];
    render(<Cartao inicial={guardado} onCasamento={(c) => casamentos.push(c)} />);
    expect(screen.getByText("3 de 3 zonas ligadas")).toBeTruthy();
    expect(casamentos[0].pares).toHaveLength(3);
  });
});
