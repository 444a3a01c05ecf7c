import { useEffect, useMemo, useState } from "react";
import { Download, Loader2 } from "lucide-react";
import { toast } from "sonner";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import { textos } from "../app/textos/textos";
import { Button, Card, CardContent, CardHeader, CardTitle, Checkbox, Input, Label } from "../app/ui";
import { baixarArquivo } from "../geo/baixar";
import type { Zona } from "../geo/tipos";
import { CaixaAviso, CaixaErro } from "./caixas";
import { mensagemDeErro } from "../app/comum/erros";
import { alternarCampo, exportarDoses, zonasSemDose, type FormatoExportacao } from "./exportacao";

const T = DICIONARIO_UI.exportacao;

export interface PainelExportacaoProps {
  zonas: Zona[];
  campos: string[];
  talhaoPadrao?: string;
}

/** The dose maps as KMZ or zipped shapefiles, one layer per chosen property. */
export function PainelExportacao({ zonas, campos, talhaoPadrao }: PainelExportacaoProps) {
  const [selecao, setSelecao] = useState<string[]>(campos);
  const [talhao, setTalhao] = useState(talhaoPadrao ?? "");
  const [gerando, setGerando] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  // New dose properties select them all again (in the render, not after it: no second render on opening).
  const chaveCampos = JSON.stringify(campos);
  const [camposSelecionados, setCamposSelecionados] = useState(chaveCampos);
  if (camposSelecionados !== chaveCampos) {
    setCamposSelecionados(chaveCampos);
    setSelecao(campos);
  }
  useEffect(() => {
    if (talhaoPadrao) setTalhao(talhaoPadrao);
  }, [talhaoPadrao]);

  const semDose = useMemo(() => zonasSemDose(zonas, selecao), [zonas, selecao]);

  if (campos.length === 0) {
    return (
      <Card>
        <CardHeader>
          <CardTitle className="text-base">{T.titulo}</CardTitle>
        </CardHeader>
        <CardContent>
          <p className="text-sm text-muted-foreground">{T.semCampos}</p>
        </CardContent>
      </Card>
    );
  }

  async function exportar(formato: FormatoExportacao) {
    if (selecao.length === 0) return setErro(textos.exportNada);
    setErro(null);
    setGerando(true);
    try {
      const arquivo = await exportarDoses(formato, zonas, selecao, talhao);
      baixarArquivo(arquivo.nomeArquivo, arquivo.bytes);
      if (arquivo.avisos?.length) toast.warning(arquivo.avisos.map((a) => a.mensagem).join(" "));
    } catch (falha) {
      setErro(mensagemDeErro(falha));
    } finally {
      setGerando(false);
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-base">{T.titulo}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="space-y-1">
          <Label htmlFor="exportar-talhao">{T.talhao}</Label>
          <Input id="exportar-talhao" placeholder="Talhão 1" value={talhao} onChange={(e) => setTalhao(e.target.value)} />
        </div>
        <fieldset className="space-y-2">
          <legend className="text-xs font-semibold text-foreground/80">{textos.camposExportar}</legend>
          <div className="grid gap-2 sm:grid-cols-2">
            {campos.map((campo, i) => (
              <div key={campo} className="flex items-center gap-2 text-sm">
                <Checkbox
                  id={`exportar-campo-${i}`}
                  checked={selecao.includes(campo)}
                  onCheckedChange={(v) => setSelecao((s) => alternarCampo(s, campo, v === true))}
                />
                <label htmlFor={`exportar-campo-${i}`}>{campo}</label>
              </div>
            ))}
          </div>
        </fieldset>
        {semDose.length > 0 && (
          <CaixaAviso>
            {textos.exportSemDose(semDose.length)} {semDose.map((z) => z.nome ?? z.id).join(", ")}
          </CaixaAviso>
        )}
        <div className="flex flex-wrap gap-2">
          <Button type="button" disabled={gerando} onClick={() => void exportar("kmz")}>
            {gerando ? <Loader2 className="animate-spin" /> : <Download />}
            {gerando ? T.gerando : textos.baixarKmz}
          </Button>
          <Button type="button" variant="outline" disabled={gerando} onClick={() => void exportar("shapefile")}>
            <Download /> {textos.baixarShapefile}
          </Button>
        </div>
        {erro && (
          <CaixaErro>
            {T.erroPrefixo} {erro}
          </CaixaErro>
        )}
      </CardContent>
    </Card>
  );
}
