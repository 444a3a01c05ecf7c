#include "imagens/saida.hpp"

#include "imagens/endereco.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lavrinox::imagens {

namespace {

constexpr size_t kCabecaMaxima = 65536;
// A connection with no traffic for this long is closed (GDAL's own time-outs
// are shorter and close it first).
constexpr int kOciosoMs = 300000;

struct Socket {
  int fd = -1;
  explicit Socket(int f = -1) : fd(f) {}
  Socket(Socket &&o) noexcept : fd(o.fd) { o.fd = -1; }
  Socket &operator=(Socket &&o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~Socket() {
    if (fd >= 0)
      ::close(fd);
  }
};

bool enviarTudo(int fd, const char *dados, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, dados, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR)
      continue;
    if (k <= 0)
      return false;
    dados += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool enviarTudo(int fd, const std::string &s) { return enviarTudo(fd, s.data(), s.size()); }

void responder(int fd, const char *estado, const char *extra = "") {
  std::string r =
      std::string("HTTP/1.1 ") + estado + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
  enviarTudo(fd, r);
}

// Reads up to the end of the request head; `resto` keeps what came after it.
bool lerCabeca(int fd, std::string &cabeca, std::string &resto) {
  std::string b;
  char tmp[8192];
  for (;;) {
    auto fim = b.find("\r\n\r\n");
    if (fim != std::string::npos) {
      cabeca = b.substr(0, fim + 4);
      resto = b.substr(fim + 4);
      return true;
    }
    if (b.size() > kCabecaMaxima)
      return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kOciosoMs) <= 0)
      return false;
    ssize_t k = ::recv(fd, tmp, sizeof tmp, 0);
    if (k < 0 && errno == EINTR)
      continue;
    if (k <= 0)
      return false;
    b.append(tmp, static_cast<size_t>(k));
  }
}

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

struct Pedido {
  std::string metodo, alvo, versao;
  std::vector<std::pair<std::string, std::string>> cabecalhos; // names in lower case
};

bool lerPedido(const std::string &cabeca, Pedido &p) {
  size_t fimLinha = cabeca.find("\r\n");
  std::string linha = cabeca.substr(0, fimLinha);
  size_t a = linha.find(' '), b = linha.rfind(' ');
  if (a == std::string::npos || b == a)
    return false;
  p.metodo = linha.substr(0, a);
  p.alvo = linha.substr(a + 1, b - a - 1);
  p.versao = linha.substr(b + 1);
  for (size_t i = fimLinha + 2; i < cabeca.size();) {
    size_t fim = cabeca.find("\r\n", i);
    if (fim == std::string::npos || fim == i)
      break;
    std::string l = cabeca.substr(i, fim - i);
    size_t dp = l.find(':');
    if (dp == std::string::npos)
      return false;
    std::string valor = l.substr(dp + 1);
    valor.erase(0, valor.find_first_not_of(" \t"));
    p.cabecalhos.emplace_back(minusculas(l.substr(0, dp)), valor);
    i = fim + 2;
  }
  return true;
}

std::string cabecalho(const Pedido &p, const std::string &nome) {
  for (const auto &[n, v] : p.cabecalhos)
    if (n == nome)
      return v;
  return "";
}

// "host:port" or "[v6]:port" into its parts.
bool separarHostPorta(const std::string &autoridade, const std::string &portaPadrao, std::string &host,
                      std::string &porta) {
  if (!autoridade.empty() && autoridade[0] == '[') {
    size_t f = autoridade.find(']');
    if (f == std::string::npos)
      return false;
    host = autoridade.substr(1, f - 1);
    std::string r = autoridade.substr(f + 1);
    porta = r.empty() ? portaPadrao : (r[0] == ':' ? r.substr(1) : "");
  } else {
    size_t dp = autoridade.rfind(':');
    host = autoridade.substr(0, dp);
    porta = dp == std::string::npos ? portaPadrao : autoridade.substr(dp + 1);
  }
  return !host.empty() && !porta.empty() && porta.find_first_not_of("0123456789") == std::string::npos;
}

Socket conectar(const std::string &host, const std::string &porta, int prazoMs) {
  addrinfo dica{};
  dica.ai_family = AF_UNSPEC;
  dica.ai_socktype = SOCK_STREAM;
  addrinfo *lista = nullptr;
  if (::getaddrinfo(host.c_str(), porta.c_str(), &dica, &lista) != 0)
    return Socket();
  Socket s;
  for (addrinfo *a = lista; a; a = a->ai_next) {
    Socket t(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (t.fd < 0)
      continue;
    if (::connect(t.fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS)
      continue;
    pollfd p{t.fd, POLLOUT, 0};
    int erro = 0;
    socklen_t n = sizeof erro;
    if (::poll(&p, 1, prazoMs) != 1 || ::getsockopt(t.fd, SOL_SOCKET, SO_ERROR, &erro, &n) != 0 || erro != 0)
      continue;
    ::fcntl(t.fd, F_SETFL, ::fcntl(t.fd, F_GETFL) & ~O_NONBLOCK);
    s = std::move(t);
    break;
  }
  ::freeaddrinfo(lista);
  return s;
}

// Bytes both ways until one side closes or both fall silent.
void repassar(int a, int b) {
  char tmp[65536];
  pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  for (;;) {
    p[0].revents = p[1].revents = 0;
    int n = ::poll(p, 2, kOciosoMs);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t k = ::recv(p[i].fd, tmp, sizeof tmp, 0);
      if (k < 0 && errno == EINTR)
        continue;
      if (k <= 0 || !enviarTudo(p[1 - i].fd, tmp, static_cast<size_t>(k)))
        return;
    }
  }
}

void recusar(int cliente, const std::string &origem) {
  std::fprintf(stderr, "imagens: pedido a %s recusado: fora dos endereços de imagens permitidos\n",
               origem.c_str());
  responder(cliente, "403 Forbidden");
}

} // namespace

struct ProxySaida::Estado {
  std::map<std::string, std::vector<std::string>> listas;
  std::map<std::string, std::string> usuarioDaAutorizacao; // "Basic ..." -> user
  std::string senha;
  int prazoMs = 30000;
  Socket escuta;
  int porta = 0;
  std::atomic<bool> parar{false};

  void atender(Socket cliente) const;
};

void ProxySaida::Estado::atender(Socket cliente) const {
  std::string cabeca, resto;
  Pedido p;
  if (!lerCabeca(cliente.fd, cabeca, resto) || !lerPedido(cabeca, p))
    return responder(cliente.fd, "400 Bad Request");
  auto usuario = usuarioDaAutorizacao.find(cabecalho(p, "proxy-authorization"));
  if (usuario == usuarioDaAutorizacao.end())
    return responder(cliente.fd, "407 Proxy Authentication Required",
                     "Proxy-Authenticate: Basic realm=\"lavrinox\"\r\n");
  const auto &permitidas = listas.at(usuario->second);

  if (p.metodo == "CONNECT") {
    std::string host, porta;
    if (!separarHostPorta(p.alvo, "", host, porta))
      return responder(cliente.fd, "400 Bad Request");
    std::string url = "https://" + p.alvo;
    if (!origemPermitida(url, permitidas))
      return recusar(cliente.fd, origemDe(url).value_or(p.alvo));
    Socket destino = conectar(host, porta, prazoMs);
    if (destino.fd < 0)
      return responder(cliente.fd, "502 Bad Gateway");
    if (!enviarTudo(cliente.fd, "HTTP/1.1 200 Connection established\r\n\r\n") ||
        (!resto.empty() && !enviarTudo(destino.fd, resto)))
      return;
    return repassar(cliente.fd, destino.fd);
  }

  // A plain-HTTP request in absolute form: sent on as one request on a
  // connection of its own.
  if (minusculas(p.alvo.substr(0, 7)) != "http://")
    return responder(cliente.fd, "400 Bad Request");
  auto origem = origemDe(p.alvo);
  if (!origem || !origemPermitida(p.alvo, permitidas))
    return recusar(cliente.fd, origem.value_or(p.alvo));
  size_t inicioCaminho = p.alvo.find_first_of("/?#", 7);
  std::string autoridade =
      p.alvo.substr(7, inicioCaminho == std::string::npos ? std::string::npos : inicioCaminho - 7);
  std::string caminho = inicioCaminho == std::string::npos ? "/" : p.alvo.substr(inicioCaminho);
  if (caminho[0] != '/')
    caminho = "/" + caminho;
  std::string host, porta;
  if (!separarHostPorta(autoridade, "80", host, porta))
    return responder(cliente.fd, "400 Bad Request");
  Socket destino = conectar(host, porta, prazoMs);
  if (destino.fd < 0)
    return responder(cliente.fd, "502 Bad Gateway");
  std::string pedido = p.metodo + " " + caminho + " " + p.versao + "\r\n";
  for (const auto &[nome, valor] : p.cabecalhos)
    if (nome != "proxy-authorization" && nome != "proxy-connection" && nome != "connection" &&
        nome != "keep-alive")
      pedido += nome + ": " + valor + "\r\n";
  pedido += "Connection: close\r\n\r\n";
  if (!enviarTudo(destino.fd, pedido) || (!resto.empty() && !enviarTudo(destino.fd, resto)))
    return;
  repassar(cliente.fd, destino.fd);
}

ProxySaida::ProxySaida(std::map<std::string, std::vector<std::string>> listas, double prazo)
    : estado_(std::make_shared<Estado>()) {
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium não iniciou");
  unsigned char aleatorio[18];
  randombytes_buf(aleatorio, sizeof aleatorio);
  std::string senha(sodium_base64_encoded_len(sizeof aleatorio, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                    '\0');
  sodium_bin2base64(senha.data(), senha.size(), aleatorio, sizeof aleatorio,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  senha.pop_back();
  estado_->senha = senha;
  for (const auto &[usuario, _] : listas) {
    std::string par = usuario + ":" + senha;
    std::string b64(sodium_base64_encoded_len(par.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char *>(par.data()), par.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    b64.pop_back();
    estado_->usuarioDaAutorizacao["Basic " + b64] = usuario;
  }
  estado_->listas = std::move(listas);
  estado_->prazoMs = static_cast<int>(std::max(1.0, prazo) * 1000);

  Socket escuta(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  if (escuta.fd < 0 || ::bind(escuta.fd, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0 ||
      ::listen(escuta.fd, 64) != 0 ||
      ::getsockname(escuta.fd, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
    throw std::runtime_error("não foi possível abrir a porta local das imagens de satélite");
  estado_->porta = ntohs(endereco.sin_port);
  estado_->escuta = std::move(escuta);

  aceitador_ = std::thread([estado = estado_] {
    while (!estado->parar) {
      pollfd p{estado->escuta.fd, POLLIN, 0};
      if (::poll(&p, 1, 200) != 1)
        continue;
      Socket cliente(::accept4(estado->escuta.fd, nullptr, nullptr, SOCK_CLOEXEC));
      if (cliente.fd < 0)
        continue;
      // Each connection on a thread of its own; it keeps the state alive.
      std::thread([estado, c = std::move(cliente)]() mutable { estado->atender(std::move(c)); }).detach();
    }
  });
}

ProxySaida::~ProxySaida() {
  estado_->parar = true;
  aceitador_.join();
}

RotaProxy ProxySaida::rota(const std::string &usuario) const {
  return {"127.0.0.1:" + std::to_string(estado_->porta), usuario + ":" + estado_->senha};
}

} // namespace lavrinox::imagens
