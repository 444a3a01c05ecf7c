#pragma once
// JSON written straight into one string as it is produced, in the form the
// rest of the service writes (keys as given, UTF-8 kept, nlohmann's numbers),
// so a long list never becomes a tree of nodes first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lavrinox {

// How every success envelope begins.
inline constexpr const char *kInicioResposta = R"({"result":{"data":)";

class EscritorJson {
public:
  // Writes into a buffer from the reserve; `resposta` begins a success envelope
  // that `Resultado::escrito` closes.
  explicit EscritorJson(bool resposta = false);
  EscritorJson &objeto();
  EscritorJson &lista();
  EscritorJson &fim(); // closes the innermost object or list
  EscritorJson &chave(std::string_view nome);
  EscritorJson &texto(std::string_view valor);
  EscritorJson &numero(double valor);
  EscritorJson &inteiro(int64_t valor);
  EscritorJson &booleano(bool valor);
  EscritorJson &nulo();
  // JSON text already valid (stored documents), copied as it is.
  EscritorJson &bruto(std::string_view json);
  EscritorJson &textoOuNulo(const std::optional<std::string> &valor);

  std::string &saida() { return saida_; }

private:
  void valor();
  void abrir(char c);
  void aspas(std::string_view s);
  std::string saida_;
  struct Aberto {
    char fecho;
    bool vazio;
  };
  std::vector<Aberto> abertos_;
  bool depoisDeChave_ = false;
};

} // namespace lavrinox
