#include "correio/caixa_saida.hpp"

#include "auth/tokens.hpp"
#include "relogio.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lavrinox {

std::string CaixaSaida::enviar(const std::string &para, const std::string &assunto,
                               const std::string &corpo) const {
  namespace fs = std::filesystem;
  fs::create_directories(pasta_);
  std::string quando = agoraIso();
  std::string nome = quando + "-" + novoId().substr(0, 8);
  for (char &c : nome)
    if (c == ':') c = '-';
  fs::path final = fs::path(pasta_) / (nome + ".eml");
  fs::path temporario = fs::path(pasta_) / (nome + ".tmp");
  {
    std::ofstream f(temporario, std::ios::binary);
    f << "From: Lavrinox <nao-responda@lavrinox.local>\r\n"
      << "To: " << para << "\r\n"
      << "Subject: " << assunto << "\r\n"
      << "Date: " << quando << "\r\n"
      << "MIME-Version: 1.0\r\n"
      << "Content-Type: text/plain; charset=utf-8\r\n"
      << "\r\n"
      << corpo;
    if (!f) throw std::runtime_error("não foi possível gravar a mensagem na caixa de saída");
  }
  fs::rename(temporario, final);
  return final.string();
}

} // namespace lavrinox
