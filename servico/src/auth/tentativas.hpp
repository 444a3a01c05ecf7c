#pragma once
// Failed password checks per key (an e-mail at sign-in, a user at password
// change): slowed after a few, then refused for a while. The check and the
// count happen together, before the slow hash, so parallel attempts cannot
// evaluate more passwords than the limit.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lavrinox {

class Tentativas {
public:
  Tentativas(int limite, int64_t bloqueioSegundos) : limite_(limite), bloqueio_(bloqueioSegundos) {}

  // One attempt taken for a key; ends as a failure, a success or, when
  // neither is said (an error on the way), as not counted.
  class Vez {
  public:
    Vez(Tentativas &t, std::string chave) : t_(&t), chave_(std::move(chave)) {}
    Vez(Vez &&o) noexcept : t_(o.t_), chave_(std::move(o.chave_)) { o.t_ = nullptr; }
    ~Vez();
    // Answers how long to hold the refusal back (ms); `bloqueou` tells whether
    // this failure started a lock.
    int falhou(int64_t agora, bool *bloqueou = nullptr);
    void acertou();

  private:
    Tentativas *t_;
    std::string chave_;
  };

  // Throws TOO_MANY_REQUESTS with `mensagem` while the key is locked or its
  // attempts in progress already reach the limit.
  Vez reservar(const std::string &chave, int64_t agora, const char *mensagem);
  // A new password: the key starts afresh.
  void liberar(const std::string &chave);

private:
  struct Registro {
    int falhas = 0;
    int emCurso = 0;
    int64_t bloqueadoAte = 0;
    int64_t ultima = 0;
  };
  void esquecerAntigos(int64_t agora);
  int limite_;
  int64_t bloqueio_;
  std::mutex trava_;
  std::unordered_map<std::string, Registro> registros_;
};

} // namespace lavrinox
