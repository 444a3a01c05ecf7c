import { telaSobDemanda } from "./carregarTela";

/** The new-analysis wizard at "/analises/nova". */
export const NovaAnalise = telaSobDemanda(async () => (await import("./TelaNovaAnalise")).TelaNovaAnalise);
