#pragma once
// SpawnCenario: streams the level as an endless chain of scenery segments.
//
// Two queues, ground ("Cenario 1" .. "Cenario N") and flying ("CenarioNave 1"
// .. "CenarioNave M"), are loaded from the resource store at creation. Each
// queue walks a random order in which every template comes once; both orders
// are drawn again every 120 game seconds without resetting the position in
// them. A placement copies the next template of the queue that fits the
// character's mode ("Fumaca" on the character's animator) at the template's
// x ahead of `aa`, keeping its y and z.
//
// While a boss fight runs (BossActive) no ground segment is placed; once the
// chain has run out the boss sets chaveBoss and calls colocaObjeto, which
// moves the scene's Arena in instead. After the fight the first placement
// switches the Arena off and Fade on.
//
// The object's trigger area travels with the character: a segment root
// (tag "Fim") leaving it through its left edge asks for the next segment,
// once per segment, and the runner's and the ship's bullets leaving it are
// switched off (back to their pool). A segment that is switched off or
// destroyed inside the area has not left it in that sense and asks for
// nothing; nor does one seen leaving again (the ship's tilt swings the area).
//
// Missing scene data (an unset reference, a template that does not load)
// ends the operation that meets it, silently.

#include <vector>

#include "game/RunValues.h"
#include "level/Fila.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SpawnCenario : public rf::Component, public run::SpawnCenario {
 public:
  static void describe(rf::TypeBuilder<SpawnCenario>& d);

  // ---- scene data ----
  rf::Ref<rf::Animator> anim;     // the character's animator; only "Fumaca" is read
  int Cenario = 0;                // number of ground templates, at least 1
  int CenarioNave = 0;            // number of flying templates, at least 1
  rf::Ref<rf::GameObject> aa;     // reference point: segments go at its x + offset
  rf::Ref<rf::Text> text;         // shows the name of the last segment placed
  rf::Ref<rf::GameObject> Arena;  // the boss arena (a scene object, moved, never copied)
  rf::Ref<rf::GameObject> Fade;   // switched on when the arena goes after a fight
  // Opening orders: template numbers (1 = "Cenario 1" / "CenarioNave 1") placed
  // first, in this order, before the queue's random order starts at its
  // position 0. A number outside 1 .. the queue's count is left out with one
  // log line at creation. Empty: the random order from the first placement.
  std::vector<int> abertura;
  std::vector<int> aberturaNave;

  // ---- state (replaced at creation and by placements) ----
  Fila escolhido;
  Fila escolhidoNave;
  int contador = 0;                     // position in the ground order
  int contadorNave = 0;                 // position in the flying order
  int contadorAbertura = 0;             // ground opening templates placed so far
  int contadorAberturaNave = 0;         // flying opening templates placed so far
  std::vector<int> chave;               // ground order: a permutation of 0 .. Cenario - 1
  std::vector<int> chaveNave;           // flying order: a permutation of 0 .. CenarioNave - 1
  std::vector<int> numerosJaSorteados;  // numbers already drawn in the current permutation
  rf::Vec3 vec;                         // the last position computed for a placement

  // Run state (BossActive, chaveBoss): run::SpawnCenario.

  // Places the next segment, or the arena, as the run state asks. Does
  // nothing while run::PlayerController::SpeedGlobal is not above 0. At most one
  // segment per call. Called by the trigger area and by the run's start,
  // boarding and landing, the bosses and the revive.
  void colocaObjeto();
  // colocaObjeto on the streamer of the scene, the object "SpawnCenario";
  // nothing when there is none. How the runner, the bosses and the revive ask
  // for the next placement.
  static void requestPlacement();

  // A number of 0 .. valorMax - 1 not yet in numerosJaSorteados, which it
  // joins. When no such number is left (valorMax numbers already drawn, or
  // valorMax <= 0) it returns -1 and the list is left alone.
  int aleat(int valorMax);
  // A Fila of quantc empty entries; the argument's contents are not used.
  Fila preencherFila(const Fila& objeto, int quantc);
  // A new copy of cenario.cenario[chave] (created as the template is:
  // inactive), or null if there is no such template. Every call copies:
  // segments are not pooled.
  rf::GameObject* poolCenario(int chave, const Fila& cenario);
  // Every 120 game seconds: both orders drawn again; then it hands over to a
  // fresh copy of itself.
  rf::Routine MudarChave();

  void onCreate() override;
  void onContactLeave(rf::Collider& other) override;

 private:
  rf::Ref<rf::GameObject> passed_;  // the last segment root that asked for a placement

  // Places the next template of a queue: its opening while that lasts, then
  // its random order. False when nothing could be placed or labelled.
  bool placeNext(const std::vector<int>& opening, int& openingCounter, const std::vector<int>& order,
                 int& counter, const Fila& fila, int count);
  void checkOpening(std::vector<int>& opening, int count, const char* field);
  void drawOrder(std::vector<int>& order, int count);
};
