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
    // The reader is fixed per call site; only the key decides when to read again.
  }, [chave]);
  return lista.chave === chave ? lista.itens : [];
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
        <div className="space-y-1">
          <Label>{textos.ctxProdutor}</Label>
          <Select value={ctx.producerId} onValueChange={(producerId) => mudar({ producerId, farmId: "", fieldId: "" })}>
            <SelectTrigger aria-label={textos.ctxProdutor}>
              <SelectValue placeholder={textos.selProdutor} />
            </SelectTrigger>
            <SelectContent>
              {produtores.map((p) => (
                <SelectItem key={p.id} value={p.id}>
                  {p.nome}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="space-y-1">
          <Label>{textos.ctxFazenda}</Label>
          <Select value={ctx.farmId} disabled={!ctx.producerId} onValueChange={(farmId) => mudar({ farmId, fieldId: "" })}>
            <SelectTrigger aria-label={textos.ctxFazenda}>
              <SelectValue placeholder={textos.selFazenda} />
            </SelectTrigger>
            <SelectContent>
              {fazendas.map((f) => (
                <SelectItem key={f.id} value={f.id}>
                  {f.nome}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="space-y-1">
          <Label>{textos.ctxTalhao}</Label>
          <Select value={ctx.fieldId} disabled={!ctx.farmId} onValueChange={(fieldId) => mudar({ fieldId })}>
            <SelectTrigger aria-label={textos.ctxTalhao}>
              <SelectValue placeholder={textos.selTalhao} />
            </SelectTrigger>
            <SelectContent>
              {talhoes.map((t) => (
                <SelectItem key={t.id} value={t.id}>
                  {t.nome}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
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
          <Input
            id="analise-produtividade"
            type="number"
            step="any"
            placeholder="opcional — ex.: 3.6"
            value={ctx.produtividade}
            onChange={(e) => mudar({ produtividade: e.target.value })}
          />
        </div>
      </CardContent>
    </Card>
  );
}
