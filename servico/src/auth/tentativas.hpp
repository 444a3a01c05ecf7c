#pragma once
// Failed sign-ins per e-mail: slowed after a few, then refused for a while.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lavrinox {

class TentativasLogin {
public:
  TentativasLogin(int limite, int64_t bloqueioSegundos)
      : limite_(limite), bloqueio_(bloqueioSegundos) {}
  // Throws TOO_MANY_REQUESTS while the e-mail is locked.
  void verificar(const std::string &email, int64_t agora);
  // Records a failure; answers how long to hold the answer back (ms).
  int falhou(const std::string &email, int64_t agora);
  void sucesso(const std::string &email);

private:
  struct Registro {
    int falhas = 0;
    int64_t bloqueadoAte = 0;
    int64_t ultima = 0;
  };
  int limite_;
  int64_t bloqueio_;
  std::mutex trava_;
  std::unordered_map<std::string, Registro> registros_;
};

} // namespace lavrinox
