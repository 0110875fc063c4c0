/*
 * Builds a label's text by replacing button names in braces with the inputs bound to them. Mostrar
 * has preencher expand formato against the player's bindings and writes the result. preencher
 * walks the template once, left to right, and leaves the wording of the inputs to juntar.
 */
#include "progress/TextoControles.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/Bindings.h"
#include "platform/Describe.h"
#include "platform/PlayerPrefs.h"

RF_COMPONENT(TextoControles)

namespace {
// Gamepad inputs as a player reads them on the pad.
constexpr std::pair<std::string_view, std::string_view> kPad[] = {
    {"dpup", "D-PAD UP"},
    {"dpdown", "D-PAD DOWN"},
    {"dpleft", "D-PAD LEFT"},
    {"dpright", "D-PAD RIGHT"},
    {"lefty-", "LEFT STICK UP"},
    {"lefty+", "LEFT STICK DOWN"},
    {"leftx-", "LEFT STICK LEFT"},
    {"leftx+", "LEFT STICK RIGHT"},
    {"leftshoulder", "LEFT SHOULDER"},
    {"rightshoulder", "RIGHT SHOULDER"},
    {"lefttrigger", "LEFT TRIGGER"},
    {"righttrigger", "RIGHT TRIGGER"},
};

std::string juntar(const std::vector<std::string>& nomes, bool pad) {
  std::string out;
  for (const std::string& n : nomes) {
    if (!out.empty()) out += " / ";
    auto it = std::find_if(std::begin(kPad), std::end(kPad), [&](const auto& p) { return p.first == n; });
    // Inputs missing from kPad, and all keyboard keys, fall through to plain ASCII capitals.
    if (pad && it != std::end(kPad)) {
      out += it->second;
      continue;
    }
    for (char c : n) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}
}  // namespace

void TextoControles::describe(rf::TypeBuilder<TextoControles>& d) {
  d.field("texto", &TextoControles::texto);
  d.field("formato", &TextoControles::formato);
  d.field("semTeclado", &TextoControles::semTeclado);
  d.op("Mostrar", &TextoControles::Mostrar);
}

std::string TextoControles::preencher(const std::string& formato, const rf::Bindings& b) {
  std::string out;
  for (size_t i = 0; i < formato.size();) {
    const size_t open = formato.find('{', i);
    const size_t close = open == std::string::npos ? open : formato.find('}', open);
    // With no "{" left, close is npos as well, so this one test covers a missing "{" and an
    // unclosed one; the rest is copied as written.
    if (close == std::string::npos) {
      out.append(formato, i, std::string::npos);
      break;
    }
    out.append(formato, i, open - i);
    std::string nome = formato.substr(open + 1, close - open - 1);
    const bool pad = nome.ends_with(":pad");
    // Drops the four characters of ":pad": "Jump:pad" looks up "Jump".
    if (pad) nome.resize(nome.size() - 4);
    const rf::Bindings::Button* botao = b.findButton(nome);
    if (!botao) {
      out.append(formato, open, close - open + 1);  // not a button: kept as written
    } else if (pad) {
      // A button without gamepad inputs just adds nothing here.
      out += juntar(botao->gamepad, true);
    } else {
      // One button without keys empties the whole text, even what was already built, which Mostrar
      // takes as the sign to use semTeclado.
      if (botao->keys.empty()) return {};
      out += juntar(botao->keys, false);
    }
    i = close + 1;
  }
  return out;
}

void TextoControles::Mostrar() {
  rf::Text* t = texto ? texto.get() : gameObject().getComponent<rf::Text>();
  if (!t) return;
  std::string s = preencher(formato, rf::playerPrefs().bindings());
  // An empty formato gives an empty s too, so it also shows semTeclado when that is set.
  t->setText(s.empty() && !semTeclado.empty() ? semTeclado : s);
}

void TextoControles::onActivate() { Mostrar(); }
