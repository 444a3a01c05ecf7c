import { describe, expect, test } from "vitest";
import { formFazenda, formProdutor, podeSalvarFazenda, podeSalvarProdutor, registroFazenda, registroProdutor, registroTalhao, SEM_UF } from "./formularios";

describe("records the registry forms send", () => {
  test("a new producer leaves empty optional texts out and trims the rest", () => {
    expect(registroProdutor({ nome: "  João  ", documento: " ", contato: "(65) 3321-4455 " }, false)).toEqual({
      nome: "João",
      contato: "(65) 3321-4455",
    });
  });

  test("an edit sends null for a cleared optional text, so the stored value is removed", () => {
    expect(registroProdutor({ nome: "João", documento: "", contato: "" }, true)).toEqual({ nome: "João", documento: null, contato: null });
  });

  test.each([
    ["new farm without state", { nome: " Sede ", producerId: "p1", municipio: "", uf: SEM_UF }, false, { producerId: "p1", nome: "Sede" }],
    [
      "edited farm that lost municipality and state",
      { nome: "Sede", producerId: "p1", municipio: "  ", uf: SEM_UF },
      true,
      { producerId: "p1", nome: "Sede", municipio: null, uf: null },
    ],
    [
      "farm with a lower-case stored state",
      { nome: "Sede", producerId: "p1", municipio: "Sorriso", uf: "mt" },
      false,
      { producerId: "p1", nome: "Sede", municipio: "Sorriso", uf: "MT" },
    ],
  ])("%s", (_caso, form, editando, esperado) => {
    expect(registroFazenda(form, editando)).toEqual(esperado);
  });

  test("a field sends only its farm and trimmed name", () => {
    expect(registroTalhao({ nome: " Pivô 2 ", farmId: "f1" })).toEqual({ farmId: "f1", nome: "Pivô 2" });
  });

  test("editing shows stored bare digits through the masks", () => {
    expect(formProdutor({ id: "p", nome: "Ana", documento: "52998224725", contato: "65998765432" })).toEqual({
      nome: "Ana",
      documento: "529.982.247-25",
      contato: "(65) 99876-5432",
    });
    expect(formFazenda({ id: "f", nome: "Sede", producerId: "p", producer: { nome: "Ana" }, uf: null }, "x").uf).toBe(SEM_UF);
  });

  test.each([
    [{ nome: "   ", documento: "", contato: "" }, false],
    [{ nome: "Ana", documento: "", contato: "" }, true],
  ])("a producer named %j can be saved: %s", (form, esperado) => {
    expect(podeSalvarProdutor(form)).toBe(esperado);
  });

  test("a farm needs a name and a producer", () => {
    expect(podeSalvarFazenda({ nome: "Sede", producerId: "", municipio: "", uf: SEM_UF })).toBe(false);
    expect(podeSalvarFazenda({ nome: " ", producerId: "p1", municipio: "", uf: SEM_UF })).toBe(false);
    expect(podeSalvarFazenda({ nome: "Sede", producerId: "p1", municipio: "", uf: SEM_UF })).toBe(true);
  });
});
