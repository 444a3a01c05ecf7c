// The report scripts, each loaded from the embedded assets the first time a report asks for it;
// the build preloads each script with the PDF library module it imports.
export const carregarScriptRelatorio = () => import("./relatorioPdf");
export const carregarScriptLogo = () => import("./logoRelatorio");
export const carregarScriptMapaSatelite = () => import("./mapaSatelite");
export const carregarScriptEvolucao = () => import("./evolucao");
