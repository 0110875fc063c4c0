#pragma once
// Configuracoes: the settings screen (from the menu and the pause panel).
// The music and effects volumes, each shown on a slider (0..100) and changed
// in steps of a tenth by its - and + buttons, fullscreen on or off, and the
// key of each action in `acoes`. Every change goes to the player's settings
// at once (PlayerPrefs.h: in a window the sound, the window and the keyboard
// follow, and input.json keeps it for the next start).
//
// Remapping: Remapear(action) asks for a key (Input's key capture, so that
// the key drives nothing else); the next key pressed becomes the action's
// only key (its mouse and pad inputs are kept). Escape cancels. A key that
// another action of `acoes` has is refused with a message and the screen
// keeps asking. Asking again, or Fechar, ends the question first.
//
// Abrir shows the screen `painel` and Fechar hides it (the screen behind it,
// a menu or the pause panel, is as it was); the labels are shown afresh at
// opening and after every change. Missing sliders and labels are skipped.

#include <string>
#include <vector>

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
  rf::Ref<rf::Text> textoTelaCheia;       // "FULLSCREEN: ON" / "FULLSCREEN: OFF"
  std::vector<std::string> acoes;         // the Input buttons that can be remapped ("Jump")
  std::vector<std::string> nomes;         // their names on screen ("JUMP"), one per action
  std::vector<rf::Ref<rf::Text>> teclas;  // each action's keys ("SPACE / W"), one per action
  rf::Ref<rf::Text> aviso;                // what the remapping says ("PRESS A KEY FOR JUMP")
  // Switched off while the screen is open (those that were on), and on again
  // at Fechar: the keyed buttons of the screen behind it, whose keys (Escape,
  // Space) would otherwise act there too.
  std::vector<rf::Ref<rf::GameObject>> bloquear;

  static void describe(rf::TypeBuilder<Configuracoes>& d);

  void Abrir();
  void Fechar();
  // A step of a tenth up or down; the volume stays within 0..1.
  void MusicaMais();
  void MusicaMenos();
  void EfeitosMais();
  void EfeitosMenos();
  void AlternarTelaCheia();
  // Asks for the key of one of `acoes`; another name does nothing.
  void Remapear(const std::string& acao);
  void Mostrar();
  // The action being asked for, or -1.
  int remapeando() const { return remapeando_; }

  void onCreate() override;
  void onFrame() override;
  void onDeactivate() override;

 private:
  void pararRemapeamento();
  void avisar(const std::string& texto);
  std::string nome(size_t acao) const;

  int remapeando_ = -1;
  std::vector<rf::Ref<rf::GameObject>> bloqueados_;
};
