import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { CircleAlert, CircleCheck, Loader2 } from "lucide-react";
import { api } from "../../api/cliente";
import { MSG_NOME_CONTA, MSG_SEU_NOME, nomePreenchido } from "../../api/modelo";
import { useAuth } from "../../api/sessao";
import { DICIONARIO_UI } from "../textos/dicionario";
import { urlFundoLogin, urlLogo } from "../tema";
import { Button, Input, Label } from "../ui";
import { CampoSenha } from "./CampoSenha";
import { MosaicoTalhoes } from "./MosaicoTalhoes";
import { DESTAQUES_LOGIN, TITULOS_AUTENTICACAO, type ModoLogin } from "./textosLogin";
import { aoCampoInvalido, aoDigitarCampo } from "./validacao";
import { mensagemDeErro } from "../comum/erros";
import { Falha } from "../comum/falha";

const T = DICIONARIO_UI.auth;
const APP = DICIONARIO_UI.app;
const SENHA_CURTA = "A senha deve ter ao menos 8 caracteres.";

const ROTULO_BOTAO: Record<ModoLogin, { parado: string; ocupado: string }> = {
  login: { parado: T.entrar, ocupado: T.entrando },
  registro: { parado: T.criarConta, ocupado: T.criando },
  esqueci: { parado: "Enviar link", ocupado: "Aguarde..." },
  reset: { parado: "Redefinir senha", ocupado: "Aguarde..." },
};

function Campo({ id, rotulo, extra, dica, children }: { id: string; rotulo: string; extra?: ReactNode; dica?: string; children: ReactNode }) {
  return (
    <div className="space-y-1.5">
      <div className="flex items-center justify-between">
        <Label htmlFor={id}>{rotulo}</Label>
        {extra}
      </div>
      {children}
      {dica && <p className="text-xs text-muted-foreground">{dica}</p>}
    </div>
  );
}

export function PaginaLogin() {
  const { login, register } = useAuth();
  const navegar = useNavigate();
  const [parametros] = useSearchParams();
  const [modo, setModo] = useState<ModoLogin>("login");
  const [nome, setNome] = useState("");
  const [organizacao, setOrganizacao] = useState("");
  const [email, setEmail] = useState("");
  const [senha, setSenha] = useState("");
  const [token, setToken] = useState("");
  const [novaSenha, setNovaSenha] = useState("");
  const [confirmacao, setConfirmacao] = useState("");
  const [ocupado, setOcupado] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  const [aviso, setAviso] = useState<string | null>(null);

  const tokenDaRota = parametros.get("token");
  useEffect(() => {
    if (tokenDaRota === null) return;
    setToken(tokenDaRota);
    setModo("reset");
  }, [tokenDaRota]);

  function mudarModo(novo: ModoLogin) {
    setErro(null);
    setAviso(null);
    setModo(novo);
  }

  async function enviar(e: FormEvent) {
    e.preventDefault();
    setOcupado(true);
    setErro(null);
    setAviso(null);
    try {
      if (modo === "registro") {
        if (!nomePreenchido(nome)) throw new Falha(MSG_SEU_NOME);
        if (!nomePreenchido(organizacao)) throw new Falha(MSG_NOME_CONTA);
        if (senha.length < 8) throw new Falha(SENHA_CURTA);
        await register({ nome, email, senha, organizacaoNome: organizacao });
        navegar("/", { replace: true });
      } else if (modo === "login") {
        await login(email, senha);
        navegar("/", { replace: true });
      } else if (modo === "esqueci") {
        await api.auth.requestPasswordReset.mutate({ email });
        setAviso("Se o e-mail estiver cadastrado, enviamos um link para redefinir a senha. Verifique sua caixa de entrada.");
      } else {
        if (novaSenha.length < 8) throw new Falha(SENHA_CURTA);
        if (novaSenha !== confirmacao) throw new Falha("As senhas não conferem.");
        await api.auth.resetPassword.mutate({ token, novaSenha });
        setSenha("");
        setNovaSenha("");
        setConfirmacao("");
        setModo("login");
        setAviso("Senha redefinida! Você já pode entrar com a nova senha.");
      }
    } catch (falha) {
      setErro(mensagemDeErro(falha));
    } finally {
      setOcupado(false);
    }
  }

  const { titulo, subtitulo } = TITULOS_AUTENTICACAO[modo];
  const botao = ROTULO_BOTAO[modo];
  const link = (texto: string, destino: ModoLogin) => (
    <button type="button" className="font-semibold text-primary hover:underline" onClick={() => mudarModo(destino)}>
      {texto}
    </button>
  );

  return (
    <div className="flex min-h-screen">
      <aside
        className="relative hidden w-[44%] overflow-hidden bg-[#062414] bg-cover bg-center text-white lg:flex lg:flex-col lg:justify-between lg:p-12"
        style={{ backgroundImage: `url(${urlFundoLogin})` }}
      >
        <div className="absolute inset-0 bg-gradient-to-br from-[#052e16]/95 to-[#14532d]/60" />
        <div className="absolute -left-24 -top-24 h-96 w-96 rounded-full bg-[radial-gradient(circle,rgba(163,230,53,0.35),transparent_65%)]" />
        <MosaicoTalhoes className="absolute -bottom-10 -right-16 w-[460px] rotate-6 opacity-60" />
        <MosaicoTalhoes className="absolute left-[-60px] top-[38%] w-[260px] -rotate-12 opacity-20" />

        <div className="relative flex items-center gap-3">
          <img src={urlLogo} alt="Lavrinox" className="h-14 w-14 object-contain" />
          <span className="text-2xl font-extrabold tracking-tight">{APP.name}</span>
        </div>
        <div className="relative max-w-md space-y-6">
          <h2 className="text-4xl font-extrabold leading-tight tracking-tight">
            Do laudo de solo ao <span className="text-lime-300">mapa de aplicação</span>.
          </h2>
          <p className="text-lg text-white/80">{APP.tagline} — direto no monitor do trator.</p>
          <ul className="space-y-3">
            {DESTAQUES_LOGIN.map((d) => (
              <li key={d} className="flex items-center gap-3 text-white/90">
                <CircleCheck className="h-5 w-5 shrink-0 text-lime-300" />
                {d}
              </li>
            ))}
          </ul>
        </div>
        <p className="relative text-xs text-white/50">
          © {new Date().getFullYear()} {APP.name}
        </p>
      </aside>

      <main className="flex flex-1 items-center justify-center p-6">
        <div className="w-full max-w-sm">
          <div className="mb-8 flex flex-col items-center gap-2 text-center lg:hidden">
            <img src={urlLogo} alt="Lavrinox" className="h-16 w-16 object-contain" />
            <span className="text-2xl font-extrabold tracking-tight">{APP.name}</span>
            <span className="text-sm text-muted-foreground">{APP.tagline}</span>
          </div>
          <div key={modo} className="duration-300 animate-in fade-in slide-in-from-bottom-2">
            <div className="mb-6 space-y-1">
              <div className="flex items-center gap-3">
                <img src={urlLogo} alt="" className="hidden h-12 w-12 object-contain lg:block" />
                <h1 className="text-2xl font-bold tracking-tight">{titulo}</h1>
              </div>
              <p className="text-sm text-muted-foreground">{subtitulo}</p>
            </div>

            <form
              onSubmit={(e) => void enviar(e)}
              onInvalidCapture={aoCampoInvalido}
              onInputCapture={aoDigitarCampo}
              className="space-y-4"
            >
              {modo === "registro" && (
                <>
                  <Campo id="login-nome" rotulo={T.nome}>
                    <Input id="login-nome" className="h-11" autoComplete="name" placeholder="Maria Oliveira" value={nome} onChange={(e) => setNome(e.target.value)} required />
                  </Campo>
                  <Campo id="login-organizacao" rotulo={T.organizacao} dica="É o nome da sua conta no Lavrinox — você pode convidar sua equipe depois.">
                    <Input
                      id="login-organizacao"
                      className="h-11"
                      autoComplete="organization"
                      placeholder="Fazenda ou consultoria"
                      value={organizacao}
                      onChange={(e) => setOrganizacao(e.target.value)}
                      required
                    />
                  </Campo>
                </>
              )}
              {modo !== "reset" && (
                <Campo id="login-email" rotulo={T.email}>
                  <Input
                    id="login-email"
                    type="email"
                    className="h-11"
                    autoComplete="email"
                    placeholder="voce@fazenda.com.br"
                    value={email}
                    onChange={(e) => setEmail(e.target.value)}
                    required
                  />
                </Campo>
              )}
              {(modo === "login" || modo === "registro") && (
                <Campo
                  id="login-senha"
                  rotulo={T.senha}
                  dica={modo === "registro" ? "Mínimo de 8 caracteres." : undefined}
                  extra={
                    modo === "login" && (
                      <button type="button" className="text-xs font-semibold text-primary hover:underline" onClick={() => mudarModo("esqueci")}>
                        Esqueci minha senha
                      </button>
                    )
                  }
                >
                  <CampoSenha
                    id="login-senha"
                    value={senha}
                    onChange={setSenha}
                    autoComplete={modo === "login" ? "current-password" : "new-password"}
                    placeholder="••••••••"
                  />
                </Campo>
              )}
              {modo === "reset" && (
                <>
                  <Campo id="login-nova-senha" rotulo="Nova senha" dica="Mínimo de 8 caracteres.">
                    <CampoSenha id="login-nova-senha" value={novaSenha} onChange={setNovaSenha} autoComplete="new-password" placeholder="••••••••" />
                  </Campo>
                  <Campo id="login-confirmacao" rotulo="Confirmar nova senha">
                    <CampoSenha id="login-confirmacao" value={confirmacao} onChange={setConfirmacao} autoComplete="new-password" placeholder="••••••••" />
                  </Campo>
                </>
              )}

              {erro && (
                <div role="alert" className="flex items-start gap-2 rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive">
                  <CircleAlert className="mt-0.5 h-4 w-4 shrink-0" />
                  <span>
                    {T.erro} {erro}
                  </span>
                </div>
              )}
              {aviso && (
                <div role="status" className="flex items-start gap-2 rounded-md border border-primary/30 bg-primary/10 p-3 text-sm text-primary">
                  <CircleCheck className="mt-0.5 h-4 w-4 shrink-0" />
                  <span>{aviso}</span>
                </div>
              )}

              <Button
                type="submit"
                size="lg"
                disabled={ocupado}
                className="w-full bg-gradient-to-b from-[#22c55e] to-[#15803d] shadow-md shadow-primary/25 hover:from-[#1fb455] hover:to-[#166534]"
              >
                {ocupado && <Loader2 className="animate-spin" />}
                {ocupado ? botao.ocupado : botao.parado}
              </Button>
            </form>

            <p className="mt-6 text-center text-sm text-muted-foreground">
              {modo === "login" && (
                <>
                  {T.naoTenhoConta}? {link(T.criarConta, "registro")}
                </>
              )}
              {modo === "registro" && (
                <>
                  {T.jaTenhoConta}? {link(T.entrar, "login")}
                </>
              )}
              {(modo === "esqueci" || modo === "reset") && link("Voltar ao login", "login")}
            </p>
          </div>
        </div>
      </main>
    </div>
  );
}
