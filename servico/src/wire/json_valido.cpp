#include "wire/json_valido.hpp"

#include "wire/varredura.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace lavrinox {

namespace {

// Exponents are read up to this, which is past any that matters.
constexpr int64_t kMaiorExpoente = 1000000;

class Leitor {
public:
  explicit Leitor(std::string_view t) : t_(t) {}

  bool documento() {
    if (t_.substr(0, 1) == "\xEF" && t_.substr(0, 3) != "\xEF\xBB\xBF")
      return false;
    if (t_.substr(0, 3) == "\xEF\xBB\xBF")
      i_ = 3;
    if (!valor())
      return false;
    espacos();
    return fim();
  }

private:
  // The end of the text, or a NUL byte where a token would begin.
  bool fim() const { return i_ >= t_.size() || t_[i_] == '\0'; }
  char atual() const { return fim() ? '\0' : t_[i_]; }
  void espacos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }

  // Arrays and objects open and close on `abertos_`, so depth costs no stack.
  bool valor() {
    for (;;) {
      espacos();
      char c = atual();
      if (c == '{') {
        ++i_;
        espacos();
        if (atual() == '}') {
          ++i_;
        } else {
          abertos_.push_back('}');
          if (!chave())
            return false;
          continue;
        }
      } else if (c == '[') {
        ++i_;
        espacos();
        if (atual() == ']') {
          ++i_;
        } else {
          abertos_.push_back(']');
          continue;
        }
      } else if (!escalar()) {
        return false;
      }
      // After a value: the next member or element, or the container's end.
      for (;;) {
        if (abertos_.empty())
          return true;
        espacos();
        char d = atual();
        if (d == ',') {
          ++i_;
          if (abertos_.back() == '}' && !chave())
            return false;
          break;
        }
        if (d != abertos_.back())
          return false;
        ++i_;
        abertos_.pop_back();
      }
    }
  }

  // A member's key and its colon.
  bool chave() {
    espacos();
    if (atual() != '"' || !texto())
      return false;
    espacos();
    if (atual() != ':')
      return false;
    ++i_;
    return true;
  }

  bool escalar() {
    switch (atual()) {
    case '"':
      return texto();
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    default:
      return numero();
    }
  }

  bool literal(std::string_view l) {
    if (t_.substr(i_, l.size()) != l)
      return false;
    i_ += l.size();
    return true;
  }

  // Digits from `i_` on: how many, their value held near `teto`.
  size_t digitos(int64_t *valor = nullptr, int64_t teto = 0) {
    size_t inicio = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
      if (valor && *valor < teto)
        *valor = *valor * 10 + (t_[i_] - '0');
      ++i_;
    }
    return i_ - inicio;
  }

  bool numero() {
    size_t inicio = i_;
    if (atual() == '-')
      ++i_;
    size_t inteiros = 0;
    if (atual() == '0')
      ++i_;
    else if (atual() < '1' || atual() > '9' || (inteiros = digitos()) == 0)
      return false;
    if (atual() == '.') {
      ++i_;
      if (!digitos())
        return false;
    }
    int64_t expoente = 0;
    if (atual() == 'e' || atual() == 'E') {
      ++i_;
      bool negativo = atual() == '-';
      if (atual() == '+' || atual() == '-')
        ++i_;
      if (!digitos(&expoente, kMaiorExpoente))
        return false;
      if (negativo)
        expoente = -expoente;
    }
    // The reader refuses a number past the largest double. Below 10^308 none
    // is; only a number that may be is converted.
    if (static_cast<int64_t>(inteiros) + expoente <= 308)
      return true;
    double v;
    auto [fim, erro] = std::from_chars(t_.data() + inicio, t_.data() + i_, v);
    return erro == std::errc() && fim == t_.data() + i_;
  }

  int hex(size_t k) const {
    char c = t_[k];
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  // `\uXXXX` at `i_` (the backslash), or -1.
  int ponto() {
    if (i_ + 6 > t_.size() || t_[i_ + 1] != 'u')
      return -1;
    int v = 0;
    for (size_t k = i_ + 2; k < i_ + 6; ++k) {
      int h = hex(k);
      if (h < 0)
        return -1;
      v = v * 16 + h;
    }
    i_ += 6;
    return v;
  }

  bool escape() {
    if (i_ + 1 >= t_.size())
      return false;
    char c = t_[i_ + 1];
    if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
      i_ += 2;
      return true;
    }
    int v = ponto();
    if (v < 0 || (v >= 0xDC00 && v <= 0xDFFF))
      return false;
    if (v >= 0xD800 && v <= 0xDBFF) {
      // A high surrogate, then its low one.
      if (i_ >= t_.size() || t_[i_] != '\\')
        return false;
      int baixo = ponto();
      return baixo >= 0xDC00 && baixo <= 0xDFFF;
    }
    return true;
  }

  // `i_` at the opening quote.
  bool texto() {
    ++i_;
    for (;;) {
      i_ = proximoAVer(t_, i_);
      if (i_ >= t_.size())
        return false;
      auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c == '\\') {
        if (!escape())
          return false;
      } else if (c >= 0x80) {
        size_t n = sequenciaUtf8(t_, i_);
        if (n == 0)
          return false;
        i_ += n;
      } else {
        return false; // a control character
      }
    }
  }

  std::string_view t_;
  size_t i_ = 0;
  std::string abertos_;
};

} // namespace

bool jsonValido(std::string_view texto) { return Leitor(texto).documento(); }

} // namespace lavrinox
