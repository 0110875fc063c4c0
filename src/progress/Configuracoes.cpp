/*
 * Keeps no copy of the settings: the volume and fullscreen methods read the player's preferences,
 * write the new value and call Mostrar, which redraws the screen from what is stored. Remapping
 * runs across frames on one index, remapeando_: Remapear sets it and turns key capture on, onFrame
 * polls for the pressed key, and pararRemapeamento sets it back to -1 and turns capture off. Abrir
 * and Fechar work as a pair through bloqueados_, the objects to switch on again.
 */
#include "progress/Configuracoes.h"

#include <cmath>
#include <cstdio>

#include "platform/Describe.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"

RF_COMPONENT(Configuracoes)

namespace {
// Steps land on whole tenths, so ten presses from 0 reach exactly 1.
float passo(float v, int sentido) { return std::round(v * 10 + static_cast<float>(sentido)) / 10; }

// Rounds instead of truncating, so a product that float error leaves just under 70 still reads
// "70%".
void rotuloPorcento(rf::Text* t, float v) {
  if (!t) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld%%", std::lround(v * 100));
  t->setText(buf);
}

// Changes only the ASCII letters a to z; other bytes, such as those of accented letters in UTF-8,
// pass through as they are.
std::string maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool mesmaTecla(const std::string& a, const std::string& b) { return maiusculas(a) == maiusculas(b); }
}  // namespace

void Configuracoes::describe(rf::TypeBuilder<Configuracoes>& d) {
  d.field("painel", &Configuracoes::painel);
  d.field("musica", &Configuracoes::musica);
  d.field("efeitos", &Configuracoes::efeitos);
  d.field("textoMusica", &Configuracoes::textoMusica);
  d.field("textoEfeitos", &Configuracoes::textoEfeitos);
  d.field("textoTelaCheia", &Configuracoes::textoTelaCheia);
  d.op("Abrir", &Configuracoes::Abrir);
  d.op("Fechar", &Configuracoes::Fechar);
  d.op("MusicaMais", &Configuracoes::MusicaMais);
  d.op("MusicaMenos", &Configuracoes::MusicaMenos);
  d.op("EfeitosMais", &Configuracoes::EfeitosMais);
  d.op("EfeitosMenos", &Configuracoes::EfeitosMenos);
  d.field("acoes", &Configuracoes::acoes);
  d.field("nomes", &Configuracoes::nomes);
  d.field("teclas", &Configuracoes::teclas);
  d.field("aviso", &Configuracoes::aviso);
  d.field("bloquear", &Configuracoes::bloquear);
  d.op("AlternarTelaCheia", &Configuracoes::AlternarTelaCheia);
  d.op("Remapear", &Configuracoes::Remapear);
}

void Configuracoes::onCreate() { Mostrar(); }

// Without this, a screen switched off in the middle of a question would leave key capture on.
void Configuracoes::onDeactivate() { pararRemapeamento(); }

void Configuracoes::Abrir() {
  for (const rf::Ref<rf::GameObject>& o : bloquear) {
    // Objects already off are not recorded, so Fechar will not switch on something that was off
    // before. It also makes a second Abrir add nothing, as the first one left these objects
    // inactive.
    if (!o || !o->activeSelf()) continue;
    o->setActive(false);
    bloqueados_.push_back(o);
  }
  if (painel) painel->setActive(true);
  Mostrar();
}

// The question ends first, which puts the real keys back in place of "..." and releases the
// keyboard before the blocked buttons return.
void Configuracoes::Fechar() {
  pararRemapeamento();
  avisar("");
  if (painel) painel->setActive(false);
  for (const rf::Ref<rf::GameObject>& o : bloqueados_)
    if (o) o->setActive(true);
  // Emptied so that a second Fechar does not switch on objects that have been turned off since.
  bloqueados_.clear();
}

// Falls back to the action's own name in capitals when nomes is too short: "Jump" gives "JUMP".
// Only nomes is checked, so acao must be a valid index into acoes.
std::string Configuracoes::nome(size_t acao) const {
  return acao < nomes.size() ? nomes[acao] : maiusculas(acoes[acao]);
}

void Configuracoes::avisar(const std::string& texto) {
  if (aviso) aviso->setText(texto);
}

void Configuracoes::pararRemapeamento() {
  if (remapeando_ < 0) return;
  // Must be reset before Mostrar, which skips the row being asked for; otherwise that row would go
  // on showing "...".
  remapeando_ = -1;
  rf::input().setKeyCapture(false);
  Mostrar();
}

void Configuracoes::Remapear(const std::string& acao) {
  // Restores the label of a question still open before another row takes over. This happens even
  // when acao turns out not to be in acoes.
  pararRemapeamento();
  for (size_t i = 0; i < acoes.size(); ++i) {
    if (acoes[i] != acao) continue;
    remapeando_ = static_cast<int>(i);
    rf::input().setKeyCapture(true);
    if (i < teclas.size() && teclas[i]) teclas[i]->setText("...");
    avisar("PRESS A KEY FOR " + nome(i) + " (ESCAPE CANCELS)");
    return;
  }
}

void Configuracoes::onFrame() {
  if (remapeando_ < 0) return;
  const std::string& tecla = rf::input().capturedKey();
  if (tecla.empty()) return;
  // Copied because pararRemapeamento sets remapeando_ to -1, and the messages and setKeys below
  // still need the index.
  const size_t acao = static_cast<size_t>(remapeando_);
  if (mesmaTecla(tecla, "Escape")) {
    pararRemapeamento();
    avisar(nome(acao) + " IS UNCHANGED");
    return;
  }
  const rf::Bindings& b = rf::playerPrefs().bindings();
  // The action's own row is skipped, so pressing a key it already has is accepted: an action on
  // "SPACE / W" answered with W ends up with W alone.
  for (size_t j = 0; j < acoes.size(); ++j) {
    const rf::Bindings::Button* outra = b.findButton(acoes[j]);
    if (j == acao || !outra) continue;
    for (const std::string& k : outra->keys) {
      if (!mesmaTecla(k, tecla)) continue;
      // Returns with remapeando_ still set and capture still on, so the following frames go on
      // waiting for another key.
      avisar(maiusculas(tecla) + " IS " + nome(j) + "'S KEY: PRESS ANOTHER (ESCAPE CANCELS)");
      return;
    }
  }
  const std::string escolhida = tecla;  // capturedKey() is cleared when the capture ends
  pararRemapeamento();
  rf::playerPrefs().setKeys(acoes[acao], {escolhida});
  // Needed although pararRemapeamento has just redrawn the screen: that happened before setKeys,
  // so the row still showed the old key.
  Mostrar();
  avisar(nome(acao) + ": " + maiusculas(escolhida));
}

// passo does not clamp: from 0.8 it gives 0.9, but from 1 it hands 1.1 to the setter. Mostrar then
// reads the volume back, so the slider and label show what was stored and not what was asked for.
void Configuracoes::MusicaMais() {
  rf::playerPrefs().setMusicVolume(passo(rf::playerPrefs().musicVolume(), 1));
  Mostrar();
}
void Configuracoes::MusicaMenos() {
  rf::playerPrefs().setMusicVolume(passo(rf::playerPrefs().musicVolume(), -1));
  Mostrar();
}
void Configuracoes::EfeitosMais() {
  rf::playerPrefs().setEffectsVolume(passo(rf::playerPrefs().effectsVolume(), 1));
  Mostrar();
}
void Configuracoes::EfeitosMenos() {
  rf::playerPrefs().setEffectsVolume(passo(rf::playerPrefs().effectsVolume(), -1));
  Mostrar();
}

void Configuracoes::AlternarTelaCheia() {
  rf::playerPrefs().setFullscreen(!rf::playerPrefs().isFullscreen());
  Mostrar();
}

void Configuracoes::Mostrar() {
  const rf::PlayerPrefs& p = rf::playerPrefs();
  if (musica) musica->setValue(p.musicVolume() * 100);
  if (efeitos) efeitos->setValue(p.effectsVolume() * 100);
  rotuloPorcento(textoMusica.get(), p.musicVolume());
  rotuloPorcento(textoEfeitos.get(), p.effectsVolume());
  if (textoTelaCheia) textoTelaCheia->setText(p.isFullscreen() ? "FULLSCREEN: ON" : "FULLSCREEN: OFF");
  // Stops at the shorter of the two lists, so an action without a label is left out.
  for (size_t i = 0; i < acoes.size() && i < teclas.size(); ++i) {
    if (!teclas[i] || static_cast<int>(i) == remapeando_) continue;
    const rf::Bindings::Button* b = p.bindings().findButton(acoes[i]);
    // Joins the keys in capitals, with the separator only from the second one on: "Space" and "w"
    // become "SPACE / W". An action with no keys, or one the bindings do not know, shows "-".
    std::string texto;
    if (b)
      for (const std::string& k : b->keys) texto += (texto.empty() ? "" : " / ") + maiusculas(k);
    teclas[i]->setText(texto.empty() ? "-" : texto);
  }
}
