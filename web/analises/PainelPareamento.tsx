import { useEffect, useMemo, useRef, useState, type ChangeEvent } from "react";
import { MapPin } from "lucide-react";
import { toast } from "sonner";
import { DICIONARIO_UI } from "../app/textos/dicionario";
import {
  Badge,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "../app/ui";
import type { PontoExtraido } from "../geo/ponto";
import type { Geometria } from "../geo/tipos";
import type { Laudo } from "../solo/tipos";
import type { Casamento } from "./casamento";
import { CaixaAviso, SeletorArquivo } from "./caixas";
import { mensagemDeErro } from "../app/comum/erros";
import { ACEITE_ARQUIVOS_GEO, expandirArquivos } from "../geo/arquivosCompactados";
import { lerPontosColeta } from "../geo/leitores";
import { ERRO_SEM_PONTOS } from "../geo/avisos";
import { camposDasZonas, chavePareamento, escolherCampoAutomatico, idsDeAmostras, resultadoPareamento, sugerirCampoChave, valorDoCampo } from "./pareamento";

const T = DICIONARIO_UI.pareamento;

/** What the card holds; the wizard keeps it so that going back and forth loses nothing. */
export interface EstadoPareamento {
  /** The zones, samples and attribute names the link field and the choices were made for. */
  chave: string;
  campo: string;
  escolhas: Record<string, string>;
  pontos: PontoExtraido[] | null;
  camposGps: string[];
  coluna: string;
}

// Select values: prefixes keep field names and sample ids apart from the two reserved values.
const VALOR_ID_ZONA = "id";
const VALOR_SEM_AMOSTRA = "nenhuma";
const valorCampo = (campo: string) => (campo ? `c:${campo}` : VALOR_ID_ZONA);
const valorAmostra = (id: string) => `a:${id}`;

export interface PainelPareamentoProps {
  resultado: Geometria | null;
  laudo: Laudo | null;
  onCasamento(casamento: Casamento): void;
  estado?: EstadoPareamento | null;
  onEstado?(estado: EstadoPareamento): void;
}

export function PainelPareamento(props: PainelPareamentoProps) {
  const { resultado, laudo } = props;
  if (!laudo || !resultado || resultado.zonas.length === 0) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{T.titulo}</CardTitle>
        </CardHeader>
        <CardContent>
          <p className="text-sm text-muted-foreground">{T.precisaDeAmbos}</p>
        </CardContent>
      </Card>
    );
  }
  return <Pareamento {...props} resultado={resultado} laudo={laudo} />;
}

function Pareamento({ resultado, laudo, onCasamento, estado: guardado, onEstado }: PainelPareamentoProps & { resultado: Geometria; laudo: Laudo }) {
  const zonas = resultado.zonas;
  const amostras = useMemo(() => idsDeAmostras(laudo), [laudo]);
  const campos = useMemo(() => camposDasZonas(zonas), [zonas]);
  const chave = useMemo(() => chavePareamento(zonas, laudo), [zonas, laudo]);

  const automatico = (anterior?: EstadoPareamento | null): EstadoPareamento => ({
    chave,
    campo: escolherCampoAutomatico(zonas, amostras, campos),
    escolhas: {},
    pontos: anterior?.pontos ?? null,
    camposGps: anterior?.camposGps ?? [],
    coluna: anterior?.coluna ?? "",
  });
  const [estado, setEstado] = useState<EstadoPareamento>(() => (guardado?.chave === chave ? guardado : automatico(guardado)));
  // New zones, samples or attributes: choose the field again and drop the manual choices.
  if (estado.chave !== chave) setEstado(automatico(estado));

  const [lendo, setLendo] = useState(false);
  const { automatico: porCampo, gps, casamento } = useMemo(
    () =>
      resultadoPareamento({
        zonas,
        amostras,
        campo: estado.campo,
        pontos: estado.pontos,
        coluna: estado.coluna,
        escolhas: estado.escolhas,
      }),
    [zonas, amostras, estado],
  );

  const avisar = useRef({ onCasamento, onEstado });
  avisar.current = { onCasamento, onEstado };
  useEffect(() => {
    avisar.current.onCasamento(casamento);
  }, [casamento]);
  useEffect(() => {
    avisar.current.onEstado?.(estado);
  }, [estado]);

  const mudar = (parcial: Partial<EstadoPareamento>) => setEstado((e) => ({ ...e, ...parcial }));
  const pareadas = new Map(casamento.pares.map((p) => [p.zonaId, p.identificacao]));
  const ambiguas = new Set(porCampo.ambiguos.map((a) => a.zonaId));

  async function enviarPontos(evento: ChangeEvent<HTMLInputElement>) {
    const campo = evento.currentTarget;
    const arquivos = campo.files ? [...campo.files] : [];
    if (arquivos.length === 0) return;
    setLendo(true);
    try {
      const { pontos, campos: nomes, avisos } = await lerPontosColeta(await expandirArquivos(arquivos));
      if (pontos.length === 0) toast.error(ERRO_SEM_PONTOS);
      else {
        mudar({ pontos, camposGps: nomes, coluna: sugerirCampoChave(nomes) || nomes[0] || "" });
        for (const a of avisos) toast.warning(a.mensagem);
      }
    } catch (erro) {
      toast.error(mensagemDeErro(erro));
    } finally {
      setLendo(false);
      campo.value = "";
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>{T.titulo}</CardTitle>
        <CardDescription>{T.instrucao}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="space-y-2 rounded-md border border-dashed p-3">
          <p className="text-sm font-semibold">{T.gpsTitulo}</p>
          <p className="text-xs text-muted-foreground">{T.gpsDica}</p>
          <SeletorArquivo
            rotulo={T.gpsEnviar}
            rotuloLendo={T.gpsCarregando}
            lendo={lendo}
            accept={ACEITE_ARQUIVOS_GEO}
            multiple
            pequeno
            icone={<MapPin />}
            onChange={enviarPontos}
          />
          {estado.pontos && gps && (
            <div className="space-y-2">
              <div className="space-y-1">
                <Label>{T.gpsColuna}</Label>
                <Select value={estado.coluna ? valorCampo(estado.coluna) : ""} onValueChange={(v) => mudar({ coluna: v.slice(2) })}>
                  <SelectTrigger aria-label={T.gpsColuna}>
                    <SelectValue />
                  </SelectTrigger>
                  <SelectContent>
                    {estado.camposGps.map((nome) => (
                      <SelectItem key={nome} value={valorCampo(nome)}>
                        {nome}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
              </div>
              <Badge variant="secondary" className="max-w-full whitespace-normal">
                {T.gpsResumo(Object.keys(gps.mapa).length, gps.pontosForaDeZona, gps.pontosSemAmostra, gps.pontosEmConflito)}
              </Badge>
              {gps.pontosEmConflito > 0 && <p className="text-xs text-amber-700">{T.gpsConflitoAviso(gps.pontosEmConflito)}</p>}
              {gps.pontosAmbiguos > 0 && (
                <p className="text-xs text-amber-700">
                  {gps.pontosAmbiguos} ponto(s) com uma identificação que o laudo traz em mais de uma amostra (
                  {gps.chavesAmbiguas.map((c) => c.candidatos.join(" / ")).join("; ")}) — ficaram sem par; ligue essas zonas à mão.
                </p>
              )}
            </div>
          )}
        </div>

        <div className="flex flex-wrap items-end gap-3">
          <div className="min-w-[14rem] flex-1 space-y-1">
            <Label>{T.campoLigacao}</Label>
            <Select
              value={valorCampo(estado.campo)}
              onValueChange={(v) => mudar({ campo: v === VALOR_ID_ZONA ? "" : v.slice(2) })}
            >
              <SelectTrigger aria-label={T.campoLigacao}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={VALOR_ID_ZONA}>{T.usarIdZona}</SelectItem>
                {campos.map((nome) => (
                  <SelectItem key={nome} value={valorCampo(nome)}>
                    {nome}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <Badge variant={casamento.pares.length === zonas.length ? "success" : "warning"}>
            {T.resumo(casamento.pares.length, zonas.length)}
          </Badge>
        </div>

        <div className="max-h-[28rem] overflow-auto rounded-md border">
          <Table>
            <TableHeader>
              <TableRow>
                <TableHead>{T.colZona}</TableHead>
                <TableHead>{T.colValor}</TableHead>
                <TableHead>{T.colAmostra}</TableHead>
                <TableHead>Status</TableHead>
              </TableRow>
            </TableHeader>
            <TableBody>
              {zonas.map((zona) => {
                const amostra = pareadas.get(zona.id);
                const nome = zona.nome ?? zona.id;
                return (
                  <TableRow key={zona.id}>
                    <TableCell className="font-medium">{nome}</TableCell>
                    <TableCell>{valorDoCampo(zona, estado.campo) ?? DICIONARIO_UI.laudo.semValor}</TableCell>
                    <TableCell className="min-w-[10rem]">
                      <Select
                        value={amostra !== undefined ? valorAmostra(amostra) : ""}
                        onValueChange={(v) =>
                          mudar({ escolhas: { ...estado.escolhas, [zona.id]: v === VALOR_SEM_AMOSTRA ? "" : v.slice(2) } })
                        }
                      >
                        <SelectTrigger className="h-8" aria-label={`${T.colAmostra}: ${nome}`}>
                          <SelectValue placeholder={T.selecionar} />
                        </SelectTrigger>
                        <SelectContent>
                          <SelectItem value={VALOR_SEM_AMOSTRA}>{T.selecionar}</SelectItem>
                          {amostras.map((id) => (
                            <SelectItem key={id} value={valorAmostra(id)}>
                              {id}
                            </SelectItem>
                          ))}
                        </SelectContent>
                      </Select>
                    </TableCell>
                    <TableCell>
                      {amostra !== undefined ? (
                        <Badge variant="success">{T.statusOk}</Badge>
                      ) : ambiguas.has(zona.id) ? (
                        <Badge variant="warning">{T.statusAmbiguo}</Badge>
                      ) : (
                        <Badge variant="muted">{T.statusSemPar}</Badge>
                      )}
                    </TableCell>
                  </TableRow>
                );
              })}
            </TableBody>
          </Table>
        </div>

        {casamento.amostrasSemPar.length > 0 && (
          <CaixaAviso>
            <p className="font-semibold">{T.amostrasSemZona}</p>
            <p>{casamento.amostrasSemPar.join(", ")}</p>
          </CaixaAviso>
        )}
      </CardContent>
    </Card>
  );
}
