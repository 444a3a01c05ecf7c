import { useCallback, useEffect, useState } from "react";
import { Building2 } from "lucide-react";
import { api } from "../api/cliente";
import { ORGANIZACAO_TIPOS, type OrganizacaoTipo } from "../api/modelo";
import type { Organizacao } from "../api/tipos";
import { formatarDataBr } from "../app/comum/formatos";
import {
  Card,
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
import { LinhaEstado } from "./LinhaEstado";
import { Paginador } from "./Paginador";
import { executarComAviso, usePaginacao } from "./plataforma";

const COLUNAS = 7;
const NUMERO = "text-right tabular-nums";

export function OrganizacoesPlataforma() {
  const [orgs, setOrgs] = useState<Organizacao[] | null>(null);
  const { paginados, pagina, totalPaginas, total, setPagina } = usePaginacao(orgs);

  const carregar = useCallback(() => executarComAviso(async () => setOrgs(await api.platform.organizacoes.query())), []);
  useEffect(() => void carregar(), [carregar]);

  async function mudarTipo(org: Organizacao, tipo: OrganizacaoTipo) {
    if (tipo === org.tipo) return;
    await executarComAviso(() => api.platform.setOrgTipo.mutate({ orgId: org.id, tipo }));
    await carregar();
  }

  return (
    <div className="space-y-6">
      <div>
        <h1 className="flex items-center gap-2 text-2xl font-extrabold">
          <Building2 className="h-6 w-6 text-primary" />
          Organizações
        </h1>
        <p className="text-sm text-muted-foreground">
          {orgs === null ? "…" : `${orgs.length} ${orgs.length === 1 ? "organização" : "organizações"}`} — cada cliente do SaaS é uma organização
        </p>
      </div>
      <Card>
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>Organização</TableHead>
              <TableHead>Tipo</TableHead>
              <TableHead className="text-right">Membros</TableHead>
              <TableHead className="text-right">Produtores</TableHead>
              <TableHead className="text-right">Fazendas</TableHead>
              <TableHead className="text-right">Análises</TableHead>
              <TableHead>Desde</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            <LinhaEstado lista={orgs} colunas={COLUNAS} vazio="Nenhuma organização." />
            {paginados.map((o) => (
              <TableRow key={o.id}>
                <TableCell className="font-medium">{o.nome}</TableCell>
                <TableCell>
                  <Select value={o.tipo} onValueChange={(v) => mudarTipo(o, v as OrganizacaoTipo)}>
                    <SelectTrigger className="h-8 w-40" title="COOPERATIVA liga a carteira obrigatória por técnico" aria-label={`Tipo de ${o.nome}`}>
                      <SelectValue />
                    </SelectTrigger>
                    <SelectContent>
                      {ORGANIZACAO_TIPOS.map((t) => (
                        <SelectItem key={t} value={t}>
                          {t}
                        </SelectItem>
                      ))}
                    </SelectContent>
                  </Select>
                </TableCell>
                <TableCell className={NUMERO}>{o.membros}</TableCell>
                <TableCell className={NUMERO}>{o.produtores}</TableCell>
                <TableCell className={NUMERO}>{o.fazendas}</TableCell>
                <TableCell className={NUMERO}>{o.analises}</TableCell>
                <TableCell className="text-sm text-muted-foreground">{formatarDataBr(o.criadoEm)}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
        <Paginador pagina={pagina} totalPaginas={totalPaginas} total={total} onMudar={setPagina} />
      </Card>
    </div>
  );
}
