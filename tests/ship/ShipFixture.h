#pragma once
// The ship's test world: tests/data/ship/scenes/Voo.json (the runner on the
// floor with its switched-off ship and gun, the streamer with one ground and
// one flying segment, the camera rig, the ship's bar of full scale 2 and its
// label), a SceneFixture on an 800 x 600 screen.

#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Drawing.h"
#include "platform/Ui.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "support/SceneFixture.h"

namespace shiptest {

using rftest::kStep;

class ShipFixture : public rftest::SceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(loadScene("ship", "Voo", {"motor", "tiro"}));
    playerObject = world.findObject("Player");
    player = playerObject->getComponent<PlayerController>();
    body = playerObject->getComponent<rf::Body>();
    anim = playerObject->getComponent<rf::Animator>();
    naveObject = playerObject->findChild("Nave");
    rig = world.findObject("Movimentar")->getComponent<rf::Animator>();
  }

  // The run begun and the ship on, as a flight start and the runner's
  // animation leave them (without the flight's segment).
  NaveController& voar() {
    player->Inicio();
    anim->setBool("Fumaca", true);
    naveObject->setActive(true);
    nave = naveObject->getComponent<NaveController>();
    return *nave;
  }
  // The ship flying in the band at `altura`, its climb over.
  NaveController& noAr(float altura) {
    voar();
    playerObject->transform().setPosition({0, altura, 0});
    NaveController::desButon = true;
    return *nave;
  }
  float barraNave() const { return world.findObject("VidaNave")->transform().localScale().x; }
  int segmentos(const char* nome) const {
    int n = 0;
    static std::vector<rf::GameObject*> fins;
    fins.clear();
    world.findObjectsWithTag("Fim", fins);
    for (rf::GameObject* f : fins)
      if (f->name() == nome) ++n;
    return n;
  }
  // A static 1 x 1 trigger area with a tag, at a place.
  rf::GameObject& coisa(const char* name, const char* tag, rf::Vec3 at, int layer = 0) {
    return staticBox(name, tag, at, {1, 1}, true, layer);
  }
  static rf::Collider& colisor(rf::GameObject& o) { return colliderOf(o); }

  rf::GameObject* playerObject = nullptr;
  PlayerController* player = nullptr;
  rf::Body* body = nullptr;
  rf::Animator* anim = nullptr;
  rf::Animator* rig = nullptr;
  rf::GameObject* naveObject = nullptr;
  NaveController* nave = nullptr;
};

}  // namespace shiptest
