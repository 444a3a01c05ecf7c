import { useCallback, useEffect, useRef, useState } from "react";
import { KeyRound, Search, ShieldCheck, ShieldOff, UserCheck, Users, UserX } from "lucide-react";
import { toast } from "sonner";
import { api } from "../api/cliente";
import { useAuth } from "../api/sessao";
import type { UsuarioPlataforma } from "../api/tipos";
import { useConfirm } from "../app/comum/Confirmacao";
import { formatarDataBr } from "../app/comum/formatos";
import { Badge, Button, Card, Input, Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../app/ui";
import { DialogoNovaSenha } from "./DialogoNovaSenha";
import { gestoresUnicos } from "./gestores";
import { LinhaEstado } from "./LinhaEstado";
import { Paginador } from "./Paginador";
import { executarComAviso, usePaginacao } from "./plataforma";

const ESPERA_BUSCA_MS = 250;
const COLUNAS = 5;

const entradaBusca = (texto: string) => (texto.trim() ? { busca: texto.trim() } : {});

/** The warning for disabling the only active manager of these organisations. */
function avisoSemGestor(orgs: readonly string[] | undefined): string {
  if (!orgs?.length) return "";
  return ` ${orgs.join(", ")} ${orgs.length === 1 ? "fica" : "ficam"} sem administrador ativo.`;
}

export function UsuariosPlataforma() {
  const { sessao } = useAuth();
  const confirmar = useConfirm();
  const [texto, setTexto] = useState("");
  const [usuarios, setUsuarios] = useState<UsuarioPlataforma[] | null>(null);
  const [unicos, setUnicos] = useState<Map<string, string[]> | null>(null);
  const [alvoSenha, setAlvoSenha] = useState<UsuarioPlataforma | null>(null);
  const { paginados, pagina, totalPaginas, total, setPagina } = usePaginacao(usuarios);
  const ultimaBusca = useRef(0);
  const ultimoMapa = useRef(0);
  const textoAtual = useRef(texto);
  textoAtual.current = texto;
  const unicosRef = useRef(unicos);
  unicosRef.current = unicos;

  // Who is an organisation's only manager needs every user, not just the filtered ones.
  const atualizarGestores = useCallback(async () => {
    const pedido = ++ultimoMapa.current;
    try {
      const todos = await api.platform.usuarios.query({});
      if (pedido === ultimoMapa.current) setUnicos(gestoresUnicos(todos));
    } catch {
      // The confirmation then goes without naming the organisations left without an active administrator.
    }
  }, []);

  // Only the answer to the latest search is shown, whatever order the answers arrive in.
  const buscar = useCallback(
    async (textoBusca: string, gestoresDesatualizados = false) => {
      const pedido = ++ultimaBusca.current;
      const entrada = entradaBusca(textoBusca);
      try {
        const lista = await api.platform.usuarios.query(entrada);
        if (pedido !== ultimaBusca.current) return;
        setUsuarios(lista);
        if (!("busca" in entrada)) {
          ++ultimoMapa.current;
          setUnicos(gestoresUnicos(lista));
        } else if (gestoresDesatualizados) void atualizarGestores();
      } catch {
        // A failed search leaves the list as it was.
      }
    },
    [atualizarGestores],
  );

  useEffect(() => {
    const espera = setTimeout(() => void buscar(texto, unicosRef.current === null), ESPERA_BUSCA_MS);
    return () => clearTimeout(espera);
  }, [texto, buscar]);

  async function alternarAcesso(u: UsuarioPlataforma) {
    const desativar = u.ativo;
    const ok = await confirmar(
      desativar
        ? {
            titulo: "Desativar usuário?",
            descricao:
              `${u.nome} perde o acesso imediatamente e as sessões em aberto são invalidadas.` + avisoSemGestor(unicos?.get(u.id)),
            confirmar: "Desativar",
            perigo: true,
          }
        : { titulo: "Reativar usuário?", descricao: `${u.nome} volta a poder fazer login.`, confirmar: "Reativar", perigo: false },
    );
    if (!ok) return;
    await executarComAviso(async () => {
      await api.platform.setDisabled.mutate({ userId: u.id, disabled: desativar });
      toast.success(desativar ? "Usuário desativado." : "Usuário reativado.");
      await buscar(textoAtual.current, true);
    });
  }

  async function alternarAdmin(u: UsuarioPlataforma) {
    const conceder = !u.isPlatformAdmin;
    const ok = await confirmar(
      conceder
        ? {
            titulo: "Tornar admin da plataforma?",
            descricao: `${u.nome} passa a ver e gerenciar todos os usuários e organizações.`,
            confirmar: "Tornar admin",
            perigo: false,
          }
        : {
            titulo: "Remover admin da plataforma?",
            descricao: `${u.nome} deixa de ter acesso à área de plataforma.`,
            confirmar: "Remover",
            perigo: true,
          },
    );
    if (!ok) return;
    await executarComAviso(async () => {
      await api.platform.setAdmin.mutate({ userId: u.id, isPlatformAdmin: conceder });
      toast.success("Permissão atualizada.");
      await buscar(textoAtual.current);
    });
  }

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-extrabold">
            <Users className="h-6 w-6 text-primary" />
            Usuários
          </h1>
          <p className="text-sm text-muted-foreground">
            {usuarios === null ? "…" : `${usuarios.length} ${usuarios.length === 1 ? "usuário" : "usuários"}`} — todos os cadastrados no SaaS
          </p>
        </div>
        <div className="relative w-full max-w-sm">
          <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
          <Input className="pl-9" placeholder="Buscar por nome ou e-mail" value={texto} onChange={(e) => setTexto(e.target.value)} />
        </div>
      </div>
      <Card>
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>Usuário</TableHead>
              <TableHead>Organizações</TableHead>
              <TableHead>Status</TableHead>
              <TableHead>Desde</TableHead>
              <TableHead className="text-right">Ações</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            <LinhaEstado lista={usuarios} colunas={COLUNAS} vazio="Nenhum usuário encontrado." />
            {paginados.map((u) => {
              const proprio = u.id === sessao?.id;
              return (
                <TableRow key={u.id}>
                  <TableCell>
                    <div className="font-medium">
                      {u.nome}
                      {proprio && <span className="ml-1 text-xs text-muted-foreground">(você)</span>}
                    </div>
                    <div className="text-xs text-muted-foreground">{u.email}</div>
                  </TableCell>
                  <TableCell>
                    {u.organizacoes.length === 0 ? (
                      <span className="text-muted-foreground">—</span>
                    ) : (
                      <div className="flex flex-wrap gap-1">
                        {u.organizacoes.map((o) => (
                          <Badge key={o.id} variant="muted">
                            {o.nome} · {o.role}
                          </Badge>
                        ))}
                      </div>
                    )}
                  </TableCell>
                  <TableCell>
                    <div className="flex flex-wrap gap-1">
                      {u.ativo ? <Badge variant="success">Ativo</Badge> : <Badge variant="muted">Desativado</Badge>}
                      {u.isPlatformAdmin && <Badge variant="warning">Admin</Badge>}
                    </div>
                  </TableCell>
                  <TableCell className="text-sm text-muted-foreground">{formatarDataBr(u.criadoEm)}</TableCell>
                  <TableCell>
                    <div className="flex justify-end gap-1">
                      <Button variant="ghost" size="icon" className="h-8 w-8" title="Redefinir senha" onClick={() => setAlvoSenha(u)}>
                        <KeyRound />
                      </Button>
                      <Button
                        variant="ghost"
                        size="icon"
                        className="h-8 w-8"
                        title={u.isPlatformAdmin ? "Remover admin" : "Tornar admin"}
                        disabled={proprio && u.isPlatformAdmin}
                        onClick={() => alternarAdmin(u)}
                      >
                        {u.isPlatformAdmin ? <ShieldOff /> : <ShieldCheck />}
                      </Button>
                      <Button
                        variant="ghost"
                        size="icon"
                        className="h-8 w-8"
                        title={u.ativo ? "Desativar" : "Reativar"}
                        disabled={proprio}
                        onClick={() => alternarAcesso(u)}
                      >
                        {u.ativo ? <UserX className="text-red-600" /> : <UserCheck />}
                      </Button>
                    </div>
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
        <Paginador pagina={pagina} totalPaginas={totalPaginas} total={total} onMudar={setPagina} />
      </Card>
      <DialogoNovaSenha usuario={alvoSenha} onFechar={() => setAlvoSenha(null)} />
    </div>
  );
}
