#pragma once
// ControlarGUI: the game scene's display and the owner of the run's
// progression.
//
// Each frame, in this order: the display's flag "Nave" follows the runner's
// "Fumaca"; the running speed ramps up by the frame time towards the target
// speed of the level (never down, never while the runner is dead); the
// experience rules run (Nivel); while the run moves the distance grows by
// the level number per second and shows as "152MS X3"; and a dead runner
// first gets the end-of-run panel (the display's flag "Fim", once per run),
// then, once "Fim" is clear again with the runner still dead, the game-over
// screen (once).
//
// Experience: 1000 points make a level, at most one level a frame; above
// 1000 the rest is divided by the old level. While a boss locks experience
// (travarXp) it is thrown away every frame and the bars show empty. Each new
// level raises the target speed or copies a boss template next to the camera
// as the level table says; from level 18 on robots and dragons alternate.
//
// Shared run values, process-wide (listed as "ControlarGUI.<field>"), reset
// by each new display's creation: xp, nivel, travarXp, time.

#include <vector>

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ControlarGUI : public rf::Component, public run::ControlarGUI {
 public:
  // Run state (xp, nivel, travarXp, time): run::ControlarGUI.

  // ---- scene data ----
  rf::Ref<rf::Animator> animGui;     // the display's controller: flags "Nave", "Fim"
  rf::Ref<rf::Animator> animPlayer;  // the runner's controller: flags "Fumaca", "Dead"
  rf::Ref<rf::Text> text;            // distance and multiplier
  rf::Ref<rf::Text> Level;           // level number
  rf::Ref<rf::GameObject> pause;     // pause panel
  rf::Ref<rf::Bar> barraXP;          // experience bars; full length: barraXP2's scale at creation
  rf::Ref<rf::Bar> barraXP2;
  rf::Ref<rf::Animator> animNivel;                   // level-up effect, trigger "New Trigger"
  std::vector<rf::Ref<rf::GameObject>> drag;         // dragon boss templates, 5
  std::vector<rf::Ref<rf::GameObject>> inimigoRobô;  // robot boss templates, 5
  rf::Ref<rf::GameObject> gameOver;                  // game-over screen, inactive until opened
  rf::Ref<rf::GameObject> tutorial;                  // tutorial panel

  // ---- state ----
  float maxBarra = 0;       // full horizontal scale of the bars
  bool mudarNivel = false;  // a level-up is due in this frame
  float speed = 0;          // target running speed of the level
  bool entrou = true;       // the end-of-run panel has not been asked for in this run
  bool chavizinha = true;   // the game-over screen has not been opened by this display
  rf::Vec2 auxBarra;        // the bar scale last written
  bool chefe = false;       // beyond level 17: the next boss is a dragon

  static void describe(rf::TypeBuilder<ControlarGUI>& d);

  // The experience and level rules; called by the per-frame step.
  void Nivel();
  // The pause key's toggle: with the pause panel shown, Play(); otherwise
  // time stops and the panel shows, except once the runner is dead or the
  // game-over screen is open (nothing happens then).
  void Pause();
  void Play();  // time runs, pause panel hidden
  // Time runs; 1 goes to "Jogo", 2 to "UpGrade", other values nowhere.
  void LoadAddOnClick(int level);
  void Tutorial();  // tutorial panel shown

  void onCreate() override;
  void onFrame() override;

 private:
  bool flag(const rf::Ref<rf::Animator>& a, const char* name) const;
  void escalaBarras(rf::Vec2 escala);
  // Copies template t at the place of template p: robot (or else dragon).
  void colocarChefe(const std::vector<rf::Ref<rf::GameObject>>& ts, size_t t, size_t p, bool robo);
  void novoNivel();

  // What the distance text shows, so it is written only when it changes.
  long long textoTempo_ = -1;
  int textoNivel_ = 0;
};
