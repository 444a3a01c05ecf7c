// The check of document inputs without building them: it must take exactly
// the texts the JSON reader takes, or a save would be refused (or kept) that
// the reader would keep (or refuse).
#include "wire/json_valido.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

using namespace lavrinox;

namespace {

bool doLeitor(const std::string &t) { return nlohmann::json::accept(t); }

} // namespace

TEST(JsonValido, CasosDaGramatica) {
  using namespace std::string_literals;
  struct Caso {
    std::string texto;
    bool valido;
  };
  const std::vector<Caso> casos = {
      {R"({"type":"FeatureCollection","features":[]})", true},
      {" \t\r\n[1, -0, 0.5, -1.25e+10, 3E-2, 1e-400, true, false, null, \"\"] \n", true},
      // Past the largest double the reader refuses a number, written as an integer too.
      {"[1.7976931348623157e308, -1797693134862315708e290, 0.0001e312, 12345678901234567890123]", true},
      {"[1e309]", false},
      {"[-1.8e308]", false},
      {"[1e99999999999999999999]", false},
      {"[" + std::string(400, '9') + "]", false},
      {"[" + std::string(400, '9') + "e-100]", true},
      {"{}", true},
      {"[]", true},
      {"[[[{}]],{\"a\":[{}]}]", true},
      {"\"só texto\"", true},
      {"7", true},
      {"", false},
      {"   ", false},
      {"{", false},
      {"[1,]", false},
      {"[,1]", false},
      {"{\"a\":1,}", false},
      {"{\"a\" 1}", false},
      {"{a:1}", false},
      {"{\"a\":1]", false},
      {"[1}", false},
      {"[1] [2]", false},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[-]", false},
      {"[1e]", false},
      {"[1e+]", false},
      {"[tru]", false},
      {"[truex]", false},
      {"[nul]", false},
      {"[NaN]", false},
      {"// c\n[1]", false},
      {"[1 /* c */]", false},
      // Strings: escapes, surrogate pairs, control bytes, UTF-8.
      {R"(["\" \\ \/ \b \f \n \r \t \u00e9 \u0000 \uD83D\uDE00"])", true},
      {R"(["\x"])", false},
      {R"(["\u12"])", false},
      {R"(["\u12G4"])", false},
      {R"(["\uD83D"])", false},
      {R"(["\uD83Dx"])", false},
      {R"(["\uD83D\u0041"])", false},
      {R"(["\uDE00"])", false},
      {"[\"a\tb\"]", false},
      {"[\"a\nb\"]", false},
      {"[\"a\x7f b\"]", true},
      {"[\"ação ✓ 😀\"]", true},
      {"[\"\xC3\"]", false},
      {"[\"\xC0\xAF\"]", false},
      {"[\"\xE0\x80\xAF\"]", false},
      {"[\"\xED\xA0\x80\"]", false},
      {"[\"\xF4\x90\x80\x80\"]", false},
      {"[\"\xF5\x80\x80\x80\"]", false},
      {"[\"\xFF\"]", false},
      {"[\"sem fim", false},
      // A byte-order mark first; a NUL byte ends the text outside strings.
      {"\xEF\xBB\xBF[1]", true},
      {"\xEF\xBB[1]", false},
      {" \xEF\xBB\xBF[1]", false},
      {"[1]\0lixo"s, true},
      {"[1]  \0"s, true},
      {"[1,\0 2]"s, false},
      {"[\"a\0b\"]"s, false},
      {"\0"s, false},
  };
  for (const auto &c : casos) {
    EXPECT_EQ(jsonValido(c.texto), c.valido) << c.texto;
    EXPECT_EQ(doLeitor(c.texto), c.valido) << "o leitor discorda: " << c.texto;
  }
}

// Texts a byte or a few away from a document: each is judged as the reader judges it.
TEST(JsonValido, ComoOLeitorEmTextosAlterados) {
  const std::string base =
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"nome":"Zona 1 – ç\u00e9\uD83D\uDE00",)"
      R"("numero":1,"area":0.8123,"ok":true,"x":null},"geometry":{"type":"Polygon","coordinates":[[[-47.5,-15.25],)"
      R"([-47.4e0,-15.2E+1],[-0.0,1e-3],[-47.5,-15.25]]]}}],"vazio":{},"lista":[]})";
  ASSERT_TRUE(jsonValido(base));
  const std::string bytes = "{}[],:\"\\/ \t\n0123456789-+.eEtrufalsn\xC3\xA7\xE2\x80\x93\xFF\x01\x7f\0uD";
  std::mt19937 g(26);
  int validos = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string t = base;
    for (int k = 0, n = 1 + static_cast<int>(g() % 3); k < n; ++k) {
      size_t pos = g() % (t.size() + 1);
      char c = bytes[g() % bytes.size()];
      switch (g() % 3) {
      case 0:
        t.insert(pos, 1, c);
        break;
      case 1:
        if (pos < t.size())
          t.erase(pos, 1);
        break;
      default:
        if (pos < t.size())
          t[pos] = c;
      }
    }
    bool esperado = doLeitor(t);
    validos += esperado;
    ASSERT_EQ(jsonValido(t), esperado) << t;
  }
  // Both kinds were judged.
  EXPECT_GT(validos, 1000);
  EXPECT_LT(validos, 39000);
}
