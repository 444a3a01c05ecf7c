import { useCallback, useEffect, useLayoutEffect, useState, type ChangeEvent } from "react";
import { Loader2, Upload, X } from "lucide-react";
import { toast } from "sonner";
import { api } from "../../api/cliente";
import { temPapelMinimo } from "../../api/modelo";
import { useAuth } from "../../api/sessao";
import { mensagemDeErro } from "../comum/erros";
import { useFecharDialogo } from "../comum/ProtecaoSaida";
import { textos } from "../textos/textos";
import {
  Button,
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  cn,
  variantesBotao,
} from "../ui";
import { ACEITA_LOGO, lerLogo, TEXTOS_LOGO } from "./logo";

type Acao = "" | "perfil" | "senha" | "empresa" | "logo";

export function DialogoPerfil({ aberto, onOpenChange }: { aberto: boolean; onOpenChange: (aberto: boolean) => void }) {
  const { sessao, recarregar } = useAuth();
  const administrador = !!sessao?.orgAtual && temPapelMinimo(sessao.orgAtual.role, "ADMIN");
  const nomeOrganizacao = sessao?.organizacoes.find((o) => o.id === sessao.orgAtual?.id)?.nome ?? "";

  const [nome, setNome] = useState("");
  const [senhaAtual, setSenhaAtual] = useState("");
  const [novaSenha, setNovaSenha] = useState("");
  const [empresa, setEmpresa] = useState("");
  const [logo, setLogo] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState<Acao>("");
  const fechar = useFecharDialogo(
    aberto,
    nome.trim() !== (sessao?.nome ?? "") || empresa.trim() !== nomeOrganizacao || senhaAtual !== "" || novaSenha !== "",
    useCallback(() => onOpenChange(false), [onOpenChange]),
  );

  // Before the dialog is painted, so it never shows empty fields first.
  useLayoutEffect(() => {
    if (!aberto) return;
    setNome(sessao?.nome ?? "");
    setEmpresa(nomeOrganizacao);
    setSenhaAtual("");
    setNovaSenha("");
  }, [aberto, sessao, nomeOrganizacao]);

  useEffect(() => {
    if (!aberto || !administrador) return;
    let valido = true;
    api.org.getBranding
      .query()
      .then((b) => valido && setLogo(b.logoBase64))
      .catch(() => {});
    return () => {
      valido = false;
    };
  }, [aberto, administrador]);

  async function executar(acao: Exclude<Acao, "">, corpo: () => Promise<void>) {
    setOcupado(acao);
    try {
      await corpo();
    } catch (e) {
      toast.error(mensagemDeErro(e));
    } finally {
      setOcupado("");
    }
  }

  const salvarNome = () =>
    executar("perfil", async () => {
      await api.auth.updateProfile.mutate({ nome: nome.trim() });
      await recarregar();
      toast.success(textos.perfilSalvo);
    });

  const trocarSenha = () =>
    executar("senha", async () => {
      await api.auth.changePassword.mutate({ senhaAtual, novaSenha });
      setSenhaAtual("");
      setNovaSenha("");
      toast.success(textos.perfilSenhaAlterada);
    });

  const salvarEmpresa = () =>
    executar("empresa", async () => {
      await api.org.rename.mutate({ nome: empresa.trim() });
      await recarregar();
      toast.success(textos.perfilEmpresaSalva);
    });

  async function escolherLogo(e: ChangeEvent<HTMLInputElement>) {
    const arquivo = e.target.files?.[0];
    e.target.value = "";
    if (!arquivo) return;
    const lido = await lerLogo(arquivo);
    if (!lido) return;
    if ("recusa" in lido) {
      toast.error(lido.recusa);
      return;
    }
    const { dataUrl } = lido;
    await executar("logo", async () => {
      await api.org.setBranding.mutate({ logoBase64: dataUrl });
      setLogo(dataUrl);
      toast.success(textos.perfilLogoSalva);
    });
  }

  const removerLogo = () =>
    executar("logo", async () => {
      await api.org.setBranding.mutate({ logoBase64: null });
      setLogo(null);
      toast.success(textos.perfilLogoRemovida);
    });

  const girando = (acao: Acao) => ocupado === acao && <Loader2 className="animate-spin" />;

  const seletorLogo = (texto: string) => (
    <label className={cn(variantesBotao({ variant: "outline", size: "sm" }), "cursor-pointer")}>
      {ocupado === "logo" ? <Loader2 className="animate-spin" /> : <Upload />}
      {texto}
      <input type="file" accept={ACEITA_LOGO} className="hidden" onChange={(e) => void escolherLogo(e)} />
    </label>
  );

  return (
    <Dialog open={aberto} onOpenChange={(abrir) => (abrir ? onOpenChange(true) : fechar())}>
      <DialogContent aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>{textos.perfilTitulo}</DialogTitle>
        </DialogHeader>
        <Tabs defaultValue="perfil">
          <TabsList>
            <TabsTrigger value="perfil">{textos.perfilAbaPerfil}</TabsTrigger>
            <TabsTrigger value="senha">{textos.perfilAbaSenha}</TabsTrigger>
            {administrador && <TabsTrigger value="empresa">{textos.perfilAbaEmpresa}</TabsTrigger>}
          </TabsList>

          <TabsContent value="perfil" className="space-y-4">
            <div className="space-y-1.5">
              <Label htmlFor="perfil-nome">{textos.perfilNome}</Label>
              <Input id="perfil-nome" value={nome} onChange={(e) => setNome(e.target.value)} />
            </div>
            <div className="space-y-1.5">
              <Label htmlFor="perfil-email">{textos.perfilEmail}</Label>
              <Input id="perfil-email" value={sessao?.email ?? ""} disabled readOnly />
            </div>
            <Button onClick={() => void salvarNome()} disabled={ocupado === "perfil" || nome.trim() === ""}>
              {girando("perfil")}
              {textos.perfilSalvar}
            </Button>
          </TabsContent>

          <TabsContent value="senha" className="space-y-4">
            <div className="space-y-1.5">
              <Label htmlFor="perfil-senha-atual">{textos.perfilSenhaAtual}</Label>
              <Input
                id="perfil-senha-atual"
                type="password"
                autoComplete="current-password"
                value={senhaAtual}
                onChange={(e) => setSenhaAtual(e.target.value)}
              />
            </div>
            <div className="space-y-1.5">
              <Label htmlFor="perfil-nova-senha">{textos.perfilNovaSenha}</Label>
              <Input
                id="perfil-nova-senha"
                type="password"
                autoComplete="new-password"
                value={novaSenha}
                onChange={(e) => setNovaSenha(e.target.value)}
              />
            </div>
            <Button
              onClick={() => void trocarSenha()}
              disabled={ocupado === "senha" || senhaAtual === "" || novaSenha.length < 8}
            >
              {girando("senha")}
              {textos.perfilSalvar}
            </Button>
          </TabsContent>

          {administrador && (
            <TabsContent value="empresa" className="space-y-4">
              <div className="space-y-1.5">
                <Label htmlFor="perfil-empresa">{textos.perfilEmpresaNome}</Label>
                <Input id="perfil-empresa" value={empresa} onChange={(e) => setEmpresa(e.target.value)} />
              </div>
              <Button onClick={() => void salvarEmpresa()} disabled={ocupado === "empresa" || empresa.trim() === ""}>
                {girando("empresa")}
                {textos.perfilSalvar}
              </Button>
              <div className="space-y-2 border-t pt-4">
                <Label>{textos.perfilLogoLabel}</Label>
                <p className="text-xs text-muted-foreground">{TEXTOS_LOGO.dica}</p>
                {logo ? (
                  <div className="flex items-center gap-3">
                    <img src={logo} alt="Logo" className="h-14 max-w-[180px] rounded-md border bg-white object-contain p-1" />
                    <div className="flex flex-col gap-2">
                      {seletorLogo(textos.perfilLogoTrocar)}
                      <Button variant="ghost" size="sm" onClick={() => void removerLogo()} disabled={ocupado === "logo"}>
                        <X />
                        {textos.perfilLogoRemover}
                      </Button>
                    </div>
                  </div>
                ) : (
                  seletorLogo(textos.perfilLogoEnviar)
                )}
              </div>
            </TabsContent>
          )}
        </Tabs>
      </DialogContent>
    </Dialog>
  );
}
