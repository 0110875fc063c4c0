#pragma once
// ControlarGUI: the game scene's display, which applies the run's
// progression rules (LevelRules.h) to the level table of the game data
// (LevelTable.h) and shows the result.
//
// Each frame, in this order: the display's flag "Nave" follows the runner's
// "Fumaca"; the running speed ramps up towards the target speed of the level;
// the experience rules run (Nivel) and fill the two bars; while the run moves
// the distance grows by the level number per second and shows as "152MS X3";
// and a dead runner first gets the end-of-run panel (the display's flag
// "Fim", once per run), then, once "Fim" is clear again with the runner still
// dead, the game-over screen (once).
//
// Each new level fires the level-up effect, shows the level ("02") and takes
// the level's target speed and boss from the table; a boss is a copy of one of
// the display's boss templates, placed ahead of the camera.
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
struct LevelBoss;
struct LevelTable;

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
  std::vector<rf::Ref<rf::GameObject>> drag;         // dragon boss templates, by the level table's index
  std::vector<rf::Ref<rf::GameObject>> inimigoRobô;  // robot boss templates, by the level table's index
  rf::Ref<rf::GameObject> gameOver;                  // game-over screen, inactive until opened
  rf::Ref<rf::GameObject> tutorial;                  // tutorial panel

  // ---- state ----
  float maxBarra = 0;      // full horizontal scale of the bars
  float speed = 0;         // target running speed of the level; 0: none
  bool entrou = true;      // the end-of-run panel has not been asked for in this run
  bool chavizinha = true;  // the game-over screen has not been opened by this display

  static void describe(rf::TypeBuilder<ControlarGUI>& d);

  // The experience rules and a new level's effects; called by the per-frame step.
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
  void scaleBars(rf::Vec2 scale);
  void newLevel();
  // Copies the boss's template at its place; nothing when either template is missing.
  void placeBoss(const LevelBoss& boss);

  const LevelTable* levels_ = nullptr;  // the game data's, from creation on
  // What the distance text shows, so it is written only when it changes.
  long long textoTempo_ = -1;
  int textoNivel_ = 0;
};
