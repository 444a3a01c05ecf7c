#pragma once
// Outgoing messages as plain files in the outbox folder of the data folder.
#include <string>

namespace lavrinox {

class CaixaSaida {
public:
  explicit CaixaSaida(std::string pasta) : pasta_(std::move(pasta)) {}
  // Writes one message file atomically; answers its path.
  std::string enviar(const std::string &para, const std::string &assunto,
                     const std::string &corpo) const;
  const std::string &pasta() const { return pasta_; }

private:
  std::string pasta_;
};

} // namespace lavrinox
