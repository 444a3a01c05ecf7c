#include "auth/tentativas.hpp"

#include "wire/envelope.hpp"

#include <algorithm>

namespace lavrinox {

void TentativasLogin::verificar(const std::string &email, int64_t agora) {
  std::lock_guard<std::mutex> g(trava_);
  auto it = registros_.find(email);
  if (it != registros_.end() && it->second.bloqueadoAte > agora)
    throw ErroRpc(CodigoErro::TOO_MANY_REQUESTS,
                  "Muitas tentativas de login sem sucesso. Aguarde alguns minutos e tente novamente.");
}

int TentativasLogin::falhou(const std::string &email, int64_t agora) {
  std::lock_guard<std::mutex> g(trava_);
  if (registros_.size() > 10000) {
    for (auto it = registros_.begin(); it != registros_.end();)
      it = (it->second.bloqueadoAte <= agora && agora - it->second.ultima > bloqueio_)
               ? registros_.erase(it)
               : std::next(it);
  }
  auto &r = registros_[email];
  if (agora - r.ultima > bloqueio_) r.falhas = 0; // an old streak is forgotten
  r.ultima = agora;
  if (++r.falhas >= limite_) {
    r.falhas = 0;
    r.bloqueadoAte = agora + bloqueio_;
  }
  return std::min(r.falhas >= 2 ? 200 * (r.falhas - 1) : 0, 1500);
}

void TentativasLogin::sucesso(const std::string &email) {
  std::lock_guard<std::mutex> g(trava_);
  registros_.erase(email);
}

} // namespace lavrinox
