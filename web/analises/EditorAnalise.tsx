import { telaSobDemanda } from "./carregarTela";

/** The analysis editor at "/analises/:id". */
export const EditorAnalise = telaSobDemanda(async () => (await import("./TelaEditorAnalise")).TelaEditorAnalise);
