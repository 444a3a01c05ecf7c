import { useEffect, useState } from "react";
import { api } from "../api/cliente";
import type { Farm, FieldResumo, Producer } from "../api/tipos";
import { textos } from "../app/textos/textos";
import {
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "../app/ui";
import { CampoNumero } from "../solo/CampoNumero";
import type { ContextoAnalise } from "./assistente";

/** A list read for a key; empty without the key, after a failure and while another key is read. */
function useLista<T>(chave: string | null, ler: (chave: string) => Promise<T[]>): T[] {
  const [lista, setLista] = useState<{ chave: string | null; itens: T[] }>({ chave: null, itens: [] });
  useEffect(() => {
    if (chave === null) return;
    let vale = true;
    ler(chave)
      .then((itens) => vale && setLista({ chave, itens }))
      .catch(() => vale && setLista({ chave, itens: [] }));
    return () => {
      vale = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the reader is fixed per call site; only the key decides when to read again.
  }, [chave]);
  return lista.chave === chave ? lista.itens : [];
}

interface SelecaoRegistroProps {
  rotulo: string;
  placeholder: string;
  valor: string;
  opcoes: readonly { id: string; nome: string }[];
  desabilitado?: boolean;
  onEscolher(id: string): void;
}

function SelecaoRegistro({ rotulo, placeholder, valor, opcoes, desabilitado, onEscolher }: SelecaoRegistroProps) {
  return (
    <div className="space-y-1">
      <Label>{rotulo}</Label>
      <Select value={valor} disabled={desabilitado} onValueChange={onEscolher}>
        <SelectTrigger aria-label={rotulo}>
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {opcoes.map((o) => (
            <SelectItem key={o.id} value={o.id}>
              {o.nome}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

export interface PassoContextoProps {
  ctx: ContextoAnalise;
  setCtx(ctx: ContextoAnalise): void;
}

/** Producer, farm, field, name, season and yield of the analysis. */
export function PassoContexto({ ctx, setCtx }: PassoContextoProps) {
  const produtores = useLista<Producer>("", () => api.producers.list.query());
  const fazendas = useLista<Farm>(ctx.producerId || null, (producerId) => api.farms.list.query({ producerId }));
  const talhoes = useLista<FieldResumo>(ctx.farmId || null, (farmId) => api.fields.list.query({ farmId }));
  const mudar = (parcial: Partial<ContextoAnalise>) => setCtx({ ...ctx, ...parcial });

  return (
    <Card>
      <CardHeader>
        <CardTitle>{textos.contextoTitulo}</CardTitle>
        <CardDescription>{textos.precisaContexto}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4 sm:grid-cols-2">
        <SelecaoRegistro
          rotulo={textos.ctxProdutor}
          placeholder={textos.selProdutor}
          valor={ctx.producerId}
          opcoes={produtores}
          onEscolher={(producerId) => mudar({ producerId, farmId: "", fieldId: "" })}
        />
        <SelecaoRegistro
          rotulo={textos.ctxFazenda}
          placeholder={textos.selFazenda}
          valor={ctx.farmId}
          opcoes={fazendas}
          desabilitado={!ctx.producerId}
          onEscolher={(farmId) => mudar({ farmId, fieldId: "" })}
        />
        <SelecaoRegistro
          rotulo={textos.ctxTalhao}
          placeholder={textos.selTalhao}
          valor={ctx.fieldId}
          opcoes={talhoes}
          desabilitado={!ctx.farmId}
          onEscolher={(fieldId) => mudar({ fieldId })}
        />
        <div className="space-y-1">
          <Label htmlFor="analise-nome">{textos.ctxNome}</Label>
          <Input id="analise-nome" value={ctx.nome} onChange={(e) => mudar({ nome: e.target.value })} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="analise-safra">Safra</Label>
          <Input id="analise-safra" placeholder="2025/26" value={ctx.safra} onChange={(e) => mudar({ safra: e.target.value })} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="analise-produtividade">Produtividade (t/ha)</Label>
          <CampoNumero
            id="analise-produtividade"
            placeholder="opcional — ex.: 3,6"
            valor={ctx.produtividade}
            onValor={(produtividade) => mudar({ produtividade })}
          />
        </div>
      </CardContent>
    </Card>
  );
}
