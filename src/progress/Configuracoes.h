#pragma once
// Configuracoes: the settings screen (from the menu). The music and effects
// volumes, each shown on a slider (0..100) and changed in steps of a tenth
// by its - and + buttons, and fullscreen on or off. Every change goes to the
// player's settings at once (PlayerPrefs.h: in a window the sound and the
// window follow, and input.json keeps it for the next start).
//
// Abrir shows the screen `painel` and Fechar hides it; the labels are shown
// afresh at opening and after every change. Missing sliders and labels are
// skipped.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Configuracoes : public rf::Component {
 public:
  // ---- scene data ----
  rf::Ref<rf::GameObject> painel;  // the screen, inactive until opened
  rf::Ref<rf::Slider> musica;      // music volume × 100
  rf::Ref<rf::Slider> efeitos;     // effects volume × 100
  rf::Ref<rf::Text> textoMusica;   // "80%"
  rf::Ref<rf::Text> textoEfeitos;
  rf::Ref<rf::Text> textoTelaCheia;  // "FULLSCREEN: ON" / "FULLSCREEN: OFF"

  static void describe(rf::TypeBuilder<Configuracoes>& d);

  void Abrir();
  void Fechar();
  // A step of a tenth up or down; the volume stays within 0..1.
  void MusicaMais();
  void MusicaMenos();
  void EfeitosMais();
  void EfeitosMenos();
  void AlternarTelaCheia();
  void Mostrar();

  void onCreate() override;
};
