// lavrinox-servico: runs the service, or creates a platform administrator.
#include "auth/senhas.hpp"
#include "auth/sessoes.hpp"
#include "auth/tokens.hpp"
#include "auth/usuarios.hpp"
#include "db/migracoes.hpp"
#include "db/trava_pasta.hpp"
#include "http/servidor.hpp"
#include "imagens/fontes.hpp"
#include "imagens/opcoes.hpp"
#include "relogio.hpp"
#include "servico.hpp"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace lavrinox;

namespace {

// Freed memory stays with the allocator instead of going back to the system
// at once: every return (a madvise or munmap of an arena's top, or of a large
// block mapped on its own) flushes the TLB of every core that runs one of our
// threads, and under load, with answers and bodies of megabytes made and
// freed all the time, those flushes cost more than the work. Blocks up to
// this size come from the arenas too, so their pages stay mapped for the next.
void guardarMemoriaLivre() {
  constexpr int kRetido = 64 * 1024 * 1024;
  constexpr int kMapeadoAParte = 32 * 1024 * 1024; // glibc's largest
  mallopt(M_TRIM_THRESHOLD, kRetido);
  mallopt(M_MMAP_THRESHOLD, kMapeadoAParte);
}

std::string lerSenha() {
  std::string senha;
  if (isatty(STDIN_FILENO)) {
    std::cerr << "Senha (mínimo 8 caracteres): " << std::flush;
    termios antes{};
    tcgetattr(STDIN_FILENO, &antes);
    termios sem = antes;
    sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    std::getline(std::cin, senha);
    tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    std::cerr << "\n";
  } else {
    std::getline(std::cin, senha);
  }
  if (!senha.empty() && senha.back() == '\r')
    senha.pop_back();
  return senha;
}

std::string segredo(const Configuracao &c) {
  if (const char *s = std::getenv("LAVRINOX_SEGREDO"); s && *s) {
    if (std::strlen(s) < 16)
      throw std::runtime_error("LAVRINOX_SEGREDO tem menos de 16 caracteres");
    return s;
  }
  std::string arquivo = c.arquivoSegredo.empty() ? c.dados + "/segredo-tokens" : c.arquivoSegredo;
  return lerOuCriarSegredo(arquivo);
}

void prepararPasta(const std::string &dados) {
  namespace fs = std::filesystem;
  fs::create_directories(dados);
  fs::permissions(dados, fs::perms::owner_all, fs::perm_options::replace);
}

// Beside a running service only its database is opened (no outbox, secret or
// imagery), and only when its schema is the one this program writes: the
// write is one transaction under SQLite's own locks, and the service sees it
// as a write from outside. With no service on the folder, the folder's lock
// is held meanwhile, so none starts halfway through a migration.
void exigirEsquemaDoServico(const std::string &arquivo) {
  SQLite::Database db(arquivo, SQLite::OPEN_READONLY, 10000);
  SQLite::Statement q(db, "SELECT COALESCE(MAX(versao), 0) FROM migracoes");
  q.executeStep();
  int versao = q.getColumn(0).getInt(), nossa = migracoes().back().versao;
  if (versao != nossa)
    throw std::runtime_error("o serviço em execução nesta pasta usa o esquema " + std::to_string(versao) +
                             " do banco, e este programa o " + std::to_string(nossa) +
                             "; use o admin-plataforma da mesma versão do serviço, ou encerre o serviço antes");
}

int adminPlataforma(Configuracao c, const std::string &emailBruto) {
  std::string email = minusculas(aparar(emailBruto));
  if (!emailValido(email)) {
    std::cerr << "E-mail inválido: " << emailBruto << "\n";
    return 2;
  }
  std::string senha = lerSenha();
  if (comprimentoTexto(senha) < 8) {
    std::cerr << "A senha deve ter ao menos 8 caracteres.\n";
    return 2;
  }
  std::string hash = hashSenha(senha, c.custoSenha);
  prepararPasta(c.dados);
  std::string arquivo = c.dados + "/lavrinox.db";
  auto trava = TravaDaPasta::seLivre(c.dados);
  if (!trava)
    exigirEsquemaDoServico(arquivo);
  Banco banco(arquivo);
  Transacao t(banco);
  bool existe = false;
  {
    Consulta q(banco, "SELECT 1 FROM usuarios WHERE email = ?");
    q->bind(1, email);
    existe = q->executeStep();
  }
  if (existe) {
    Consulta q(banco, "UPDATE usuarios SET admin_plataforma = 1, ativo = 1, senha_hash = ? WHERE email = ?");
    q->bind(1, hash);
    q->bind(2, email);
    q->exec();
    Consulta r(banco, "UPDATE sessoes SET revogada = 1 WHERE usuario_id = (SELECT id FROM usuarios WHERE email = ?)");
    r->bind(1, email);
    r->exec();
  } else {
    criarUsuario(banco, {"Administrador", email, hash, true});
  }
  t.confirmar();
  std::cout << (existe ? "administrador da plataforma promovido: " : "administrador da plataforma criado: ") << email
            << std::endl;
  return 0;
}

int servir(Configuracao c) {
  // SIGINT/SIGTERM are taken by one thread of their own (below): blocked
  // before any thread starts, so that every thread inherits the mask and none
  // is ended by the signal's default action.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  prepararPasta(c.dados);
  // Before anything in the folder is read or written.
  TravaDaPasta trava(c.dados);
  Servico s(c, segredo(c));
  s.caixa.varrerTemporarios();
  limparExpirados(s);
  std::thread faxina([&s] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::hours(1));
      try {
        limparExpirados(s);
      } catch (const std::exception &) {
        std::fprintf(stderr, "limpeza de sessões expiradas falhou\n");
      }
    }
  });
  faxina.detach();
  s.imagens = std::make_unique<imagens::ServicoImagens>(s.banco, c.imagens,
                                                        imagens::criarFonte(imagens::fontesOferecidas(), c.imagens));
  // Every open connection is a descriptor: allow as many as the system lets us.
  rlimit limite{};
  if (getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
    limite.rlim_cur = limite.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limite);
  }
  std::unique_ptr<Servidor> svr;
  try {
    svr = std::make_unique<Servidor>(s);
  } catch (const std::exception &) {
    std::cerr << "não foi possível iniciar o servidor (certificado ou chave inválidos?)\n";
    return 1;
  }
  int porta = -1;
  try {
    porta = svr->escutar(c.endereco, c.porta);
  } catch (const std::exception &) {
    std::cerr << "não foi possível escutar em " << c.endereco << ":" << c.porta << "\n";
    return 1;
  }

  // The stop: new connections refused, calls in progress given a moment to
  // answer (every acknowledged write is already committed), the imagery's
  // last uses written, and the process ended as it is, its workers with it.
  std::thread vigia([&] {
    int sinal = 0;
    sigwait(&sinais, &sinal);
    svr->parar();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.imagens->guardarUsos();
    std::_Exit(0);
  });
  vigia.detach();

  std::cout << "escutando em " << (svr->tls() ? "https" : "http") << "://" << c.endereco << ":" << porta << std::endl;
  svr->executar();
  // Once the stop closed the door and the last connection went: the watcher
  // ends the process; nothing is torn down here under workers still running.
  for (;;)
    pause();
}

} // namespace

int main(int argc, char **argv) {
  guardarMemoriaLivre();
  if (sodium_init() < 0) {
    std::cerr << "libsodium não iniciou\n";
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  umask(077); // database, secret and outbox are the owner's alone
  Configuracao c;
  std::string custo = "interativo";
  CLI::App app{"lavrinox-servico: o serviço Lavrinox (tRPC sobre HTTP, SQLite)"};
  app.option_defaults()->always_capture_default();
  app.add_option("--dados", c.dados, "pasta dos dados (banco, segredo, caixa de saída)")->envname("LAVRINOX_DADOS");
  app.add_option("--endereco", c.endereco, "endereço de escuta")->envname("LAVRINOX_ENDERECO");
  app.add_option("--porta", c.porta, "porta (0 escolhe uma livre)")->envname("LAVRINOX_PORTA");
  app.add_option("--certificado", c.certificado, "certificado TLS (PEM)")->envname("LAVRINOX_CERTIFICADO");
  app.add_option("--chave", c.chave, "chave TLS (PEM)")->envname("LAVRINOX_CHAVE");
  app.add_option("--origens", c.origens, "origens permitidas (CORS), separadas por vírgula; ':*' = qualquer porta")
      ->delimiter(',')
      ->envname("LAVRINOX_ORIGENS");
  app.add_option("--link-redefinicao", c.linkRedefinicao, "endereço base do link de redefinição de senha")
      ->envname("LAVRINOX_LINK_REDEFINICAO");
  app.add_option("--arquivo-segredo", c.arquivoSegredo,
                 "arquivo do segredo de assinatura (padrão: DADOS/segredo-tokens)")
      ->envname("LAVRINOX_ARQUIVO_SEGREDO");
  app.add_option("--custo-senha", custo, "custo do Argon2id: minimo, interativo, moderado")
      ->check(CLI::IsMember({"minimo", "interativo", "moderado"}))
      ->envname("LAVRINOX_CUSTO_SENHA");
  app.add_option("--validade-acesso", c.validadeAcesso, "validade do token de acesso (s)")
      ->check(CLI::PositiveNumber)
      ->envname("LAVRINOX_VALIDADE_ACESSO");
  app.add_option("--validade-renovacao", c.validadeRenovacao, "validade do token de renovação (s)")
      ->check(CLI::PositiveNumber)
      ->envname("LAVRINOX_VALIDADE_RENOVACAO");
  app.add_option("--limite-corpo", c.limiteCorpo, "tamanho máximo do corpo (bytes)")->envname("LAVRINOX_LIMITE_CORPO");
  app.add_option("--fios", c.fios, "fios de atendimento")->check(CLI::Range(1, 1024))->envname("LAVRINOX_FIOS");
  app.add_option("--conexoes", c.conexoes, "conexões abertas ao mesmo tempo")
      ->check(CLI::Range(1, 1000000))
      ->envname("LAVRINOX_CONEXOES");
  app.add_option("--cache-respostas", c.cacheRespostas, "MB de respostas guardadas para todos os fios (0: nenhuma)")
      ->envname("LAVRINOX_CACHE_RESPOSTAS");
  app.add_option("--nome-publico", c.nomesPublicos,
                 "nomes pelos quais o serviço é chamado (cabeçalho Host), além do loopback e do endereço de escuta")
      ->delimiter(',')
      ->envname("LAVRINOX_NOME_PUBLICO");
  app.add_option("--tentativas-login", c.tentativasLogin, "falhas seguidas de login até o bloqueio")
      ->check(CLI::Range(1, 1000))
      ->envname("LAVRINOX_TENTATIVAS_LOGIN");
  app.add_option("--bloqueio-login", c.bloqueioLogin, "duração do bloqueio de login (s)")
      ->check(CLI::PositiveNumber)
      ->envname("LAVRINOX_BLOQUEIO_LOGIN");
  bool silencioso = false;
  app.add_flag("--silencioso", silencioso, "não registra os pedidos")->envname("LAVRINOX_SILENCIOSO");
  imagens::adicionarOpcoes(app, c.imagens, imagens::fontesOferecidas());

  std::string email;
  auto admin = app.add_subcommand("admin-plataforma", "cria ou promove um administrador da plataforma");
  admin->add_option("--dados", c.dados, "pasta dos dados")->envname("LAVRINOX_DADOS");
  admin->add_option("--email", email, "e-mail do administrador")->required();
  admin->add_option("--custo-senha", custo, "custo do Argon2id")
      ->check(CLI::IsMember({"minimo", "interativo", "moderado"}));

  CLI11_PARSE(app, argc, argv);
  c.custoSenha = custo == "minimo"     ? CustoSenha::MINIMO
                 : custo == "moderado" ? CustoSenha::MODERADO
                                       : CustoSenha::INTERATIVO;
  c.registrarPedidos = !silencioso;
  if (c.dados.empty()) {
    std::cerr << "informe a pasta dos dados com --dados DIR\n";
    return 2;
  }
  try {
    if (*admin)
      return adminPlataforma(c, email);
    return servir(c);
  } catch (const std::exception &e) {
    std::cerr << "erro: " << e.what() << "\n";
    return 1;
  }
}
