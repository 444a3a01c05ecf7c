import { useState } from "react";
import { FileDown, Loader2 } from "lucide-react";
import { toast } from "sonner";
import { useAuth } from "../api/sessao";
import { textos } from "../app/textos/textos";
import { Button } from "../app/ui";
import { baixarArquivo } from "../geo/baixar";
import type { Zona } from "../geo/tipos";
import { carregarScriptLogo, carregarScriptMapaSatelite, carregarScriptRelatorio } from "../relatorios/carregar";
import type { Entrada } from "../solo/tipos";
import { mensagemDeErro } from "../app/comum/erros";
import { analiseSoloDasZonas } from "./relatorio";
import type { ContextoRelatorio } from "./useEditorAnalise";
import { Falha } from "../app/comum/falha";

export interface BotaoRelatorioProps {
  nomeAnalise: string;
  assinadoEm: string | null;
  contexto: ContextoRelatorio;
  zonas: Zona[];
  camposDose: string[];
  /** The property the map is coloured by, if any. */
  coloracao?: string;
  casamentoPorZona: ReadonlyMap<string, string>;
  entradaPorId: ReadonlyMap<string, Entrada>;
}

const carregar = <T,>(script: () => Promise<T>) =>
  script().catch((erro: unknown) => {
    throw new Falha(textos.editorSemGerador, { cause: erro });
  });

/** "Baixar relatório (PDF)": loads the report scripts, the logo and the snapshot, writes the PDF. */
export function BotaoRelatorio(p: BotaoRelatorioProps) {
  const { sessao } = useAuth();
  const [gerando, setGerando] = useState(false);

  async function gerar() {
    const org = sessao?.organizacoes.find((o) => o.id === sessao.orgAtual?.id)?.nome ?? "";
    const campoCor = p.coloracao || p.camposDose[0] || undefined;
    setGerando(true);
    const aviso = toast.loading(textos.editorGerandoPdf);
    try {
      const [relatorio, logo, mapa] = await Promise.all([
        carregar(carregarScriptRelatorio),
        carregar(carregarScriptLogo),
        carregar(carregarScriptMapaSatelite),
      ]);
      // The snapshot's tiles are asked for before anything else; the pages are written meanwhile.
      const pendente = mapa.mapaSatelitePendente(p.zonas, campoCor);
      const arquivo = await relatorio.gerarRelatorioPdfComMapa(
        {
          org,
          logo: await logo.carregarLogoRelatorio(),
          produtor: p.contexto.produtor,
          documento: p.contexto.documento,
          fazenda: p.contexto.fazenda,
          local: p.contexto.local,
          talhao: p.contexto.talhao,
          areaHa: p.contexto.areaHa,
          nomeAnalise: p.nomeAnalise,
          rt: sessao?.nome ?? null,
          assinadoEm: p.assinadoEm,
          zonas: p.zonas,
          camposDose: p.camposDose,
          analiseSolo: analiseSoloDasZonas(p.zonas, p.casamentoPorZona, p.entradaPorId),
          ...(campoCor ? { campoCor } : {}),
        },
        pendente,
      );
      baixarArquivo(arquivo.nomeArquivo, arquivo.bytes, {
        id: aviso,
        titulo: p.zonas.length > 0 && !arquivo.mapaImg ? textos.editorPdfSemImagem : textos.editorPdfPronto,
      });
    } catch (erro) {
      toast.error(mensagemDeErro(erro), { id: aviso });
    } finally {
      setGerando(false);
    }
  }

  return (
    <Button type="button" className="w-full" disabled={gerando} onClick={() => void gerar()}>
      {gerando ? <Loader2 className="animate-spin" /> : <FileDown />}
      {textos.editorRelatorioPdf}
    </Button>
  );
}
