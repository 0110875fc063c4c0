#include "progress/Configuracoes.h"

#include <cmath>
#include <cstdio>

#include "platform/Describe.h"
#include "platform/PlayerPrefs.h"

RF_COMPONENT(Configuracoes)

namespace {
// Steps land on whole tenths, so ten presses from 0 reach exactly 1.
float passo(float v, int sentido) { return std::round(v * 10 + static_cast<float>(sentido)) / 10; }

void rotuloPorcento(rf::Text* t, float v) {
  if (!t) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld%%", std::lround(v * 100));
  t->setText(buf);
}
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
  d.op("AlternarTelaCheia", &Configuracoes::AlternarTelaCheia);
}

void Configuracoes::onCreate() { Mostrar(); }

void Configuracoes::Abrir() {
  if (painel) painel->setActive(true);
  Mostrar();
}

void Configuracoes::Fechar() {
  if (painel) painel->setActive(false);
}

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
}
