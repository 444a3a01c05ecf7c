#pragma once
// Lists ordered by name, then in the order the records were created (rowid).
// A covering index gives the name order; records of equal names, written one
// after the other, are put back in rowid order here, where SQLite would sort
// every row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lavrinox {

// Whether two names are equal under SQLite's NOCASE (ASCII letters folded, the
// comparison stops at a NUL, then the lengths decide).
bool mesmoNome(std::string_view a, std::string_view b);

class OrdemDeCriacao {
public:
  // Over the text of a list being written, one record after the other.
  explicit OrdemDeCriacao(std::string &saida);
  ~OrdemDeCriacao();
  OrdemDeCriacao(const OrdemDeCriacao &) = delete;
  OrdemDeCriacao &operator=(const OrdemDeCriacao &) = delete;

  // Before writing a record: closes the run of equal names when this one differs.
  void antes(std::string_view nome) {
    if (!trechos_.empty() && !mesmoNome(nome, nome_))
      fechar();
    nome_.assign(nome);
    inicio_ = saida_.size();
  }
  // After writing it: where its text lies (without the comma before it).
  void depois(int64_t rowid) {
    size_t inicio = inicio_ + (saida_[inicio_] == ',' ? 1 : 0);
    trechos_.push_back({rowid, inicio, saida_.size()});
  }
  // After the last record.
  void fechar();

private:
  struct Trecho {
    int64_t rowid;
    size_t inicio, fim;
  };
  std::string &saida_;
  std::string nome_;
  // A run's text while it is put in order: a buffer of the reserve, whose
  // pages are mapped already (a fresh one faults on each page it takes).
  std::string copia_;
  size_t inicio_ = 0;
  std::vector<Trecho> trechos_;
};

} // namespace lavrinox
