// The runner's contacts: coins, hearts, hazards and spikes; damage, the blink
// and death.
#include <algorithm>
#include <string>

#include "RunFixture.h"
#include "run/PlayerController.h"

using namespace runtest;

namespace {

class RunnerLife : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ASSERT_TRUE(settle());
  }
  // Something the runner touches, placed away from it: the tests hand its
  // collider to the contact handler.
  rf::GameObject& touched(const char* tag, const char* name = "Coisa") {
    return thing(name, tag, {100, 50, 0}, {1, 1}, true);
  }
  void touch(rf::GameObject& o) { player->onContactEnter(colliderOf(o)); }
  // Frames of 0.05 game seconds: each wait of the blink is two of them.
  void blinkFrames(int n) {
    for (int i = 0; i < n; ++i) world.frame(0.05);
  }
};

// ---------------------------------------------------------------- coins

TEST_F(RunnerLife, TwoCoinsInOneStepCountTwoAndLeaveTheBarAlone) {
  world.findObject("Vida")->transform().setLocalScale({0.5f, 1, 1});
  rf::GameObject& a = thing("Moeda A", "Coins", {0, 1.3f, 0}, {0.5f, 0.5f}, true);
  rf::GameObject& b = thing("Moeda B", "Coins", {0.1f, 1.4f, 0}, {0.5f, 0.5f}, true);
  steps(1);
  EXPECT_EQ(PlayerController::coins, 2);
  EXPECT_EQ(coinLabel(), "x2");
  EXPECT_EQ(played("coin"), 2);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(barScale(), 0.5f);
  EXPECT_EQ(PlayerController::lifeAcaba, 1000);
}

// ---------------------------------------------------------------- hearts

struct HeartCase {
  float lifeBefore;
  float ganhoVida;  // stored
  float lifeAfter;
  const char* popup;
};

TEST_F(RunnerLife, HeartHealsUpToTheMaximumAndShowsTheGain) {
  const HeartCase cases[] = {
      {300, 200, 500, "+200"},
      {900, 200, 1000, "+200"},
      {1000, 200, 1000, "+200"},  // at full life: still the sound and the popup
      {100, 250.5f, 350.5f, "+250.5"},
  };
  int n = 0;
  for (const HeartCase& k : cases) {
    rf::recordingSoundBackend().clear();
    store.setFloat("ganhoVida", k.ganhoVida);
    PlayerController::lifeAcaba = k.lifeBefore;
    rf::GameObject& heart = touched("Hearth", ("Coracao " + std::to_string(n++)).c_str());
    const rf::Vec3 at = playerObject->transform().position();
    touch(heart);
    EXPECT_EQ(PlayerController::lifeAcaba, k.lifeAfter) << k.lifeBefore;
    EXPECT_FALSE(heart.activeSelf());
    EXPECT_EQ(played("vida"), 1);
    EXPECT_FLOAT_EQ(barScale(), k.lifeAfter * 2 / 1000);

    rf::Ref<rf::GameObject> popup = world.findObject("Popup(Clone)");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->transform().position(), (rf::Vec3{at.x + 3, at.y, at.z}));
    EXPECT_EQ(popup->transform().rotation(), 0);
    EXPECT_EQ(popup->findChild("Texto")->getComponent<rf::Text>()->text, k.popup);
    steps(99);  // 1.98 s
    EXPECT_TRUE(popup);
    steps(2);
    EXPECT_FALSE(popup);
  }
}

// ---------------------------------------------------------------- hazards

struct HitCase {
  const char* what;
  bool invulnerable;
  float lifeBefore;
  float lifeAfter;
  bool dies;
};

TEST_F(RunnerLife, DeadTagDeals500UnlessInvulnerableAndDeathCheckAlwaysRuns) {
  const HitCase cases[] = {
      {"alive after", false, 1000, 500, false},   {"exactly zero", false, 500, 0, true},
      {"below zero", false, 400, 0, true},        {"invulnerable", true, 500, 500, false},
      {"invulnerable at zero", true, 0, 0, true},
  };
  for (const HitCase& k : cases) {
    anim->setBool("Dead", false);
    player->stopAllRoutines();
    sprite->visible = false;
    PlayerController::invuneravel = k.invulnerable;
    PlayerController::lifeAcaba = k.lifeBefore;
    touch(touched("Dead"));
    EXPECT_EQ(PlayerController::lifeAcaba, k.lifeAfter) << k.what;
    EXPECT_EQ(dead(), k.dies) << k.what;
    EXPECT_FLOAT_EQ(barScale(), k.lifeAfter * 2 / 1000) << k.what;
    if (k.dies) {
      EXPECT_TRUE(sprite->visible) << k.what;
      EXPECT_FALSE(PlayerController::invuneravel) << k.what;
      EXPECT_EQ(world.routineCount(), 0u) << k.what;
    } else if (!k.invulnerable) {
      // The hit started the blink.
      EXPECT_TRUE(PlayerController::invuneravel) << k.what;
      EXPECT_EQ(world.routineCount(), 1u) << k.what;
    } else {
      EXPECT_EQ(world.routineCount(), 0u) << k.what;
    }
  }
}

TEST_F(RunnerLife, SpikesKillAtAnyLifeEvenWhileBlinking) {
  for (bool blinking : {false, true}) {
    anim->setBool("Dead", false);
    PlayerController::lifeAcaba = 1000;
    if (blinking) {
      player->DiminuirVida(100);
      blinkFrames(1);
      ASSERT_TRUE(PlayerController::invuneravel);
      ASSERT_FALSE(sprite->visible);
    }
    touch(touched("Espinhos"));
    EXPECT_EQ(PlayerController::lifeAcaba, 0);
    EXPECT_TRUE(dead());
    EXPECT_EQ(barScale(), 0);
    EXPECT_TRUE(sprite->visible);
    EXPECT_FALSE(PlayerController::invuneravel);
    // The blink is over for good.
    blinkFrames(20);
    EXPECT_TRUE(sprite->visible);
    EXPECT_FALSE(PlayerController::c);
  }
}

TEST_F(RunnerLife, OtherTagsDoNothing) {
  world.findObject("Vida")->transform().setLocalScale({0.5f, 1, 1});
  touch(touched("Untagged"));
  touch(touched("DeadNave"));
  EXPECT_EQ(PlayerController::lifeAcaba, 1000);
  EXPECT_EQ(PlayerController::coins, 0);
  EXPECT_EQ(barScale(), 0.5f);
  EXPECT_EQ(rf::recordingSoundBackend().events().size(), 0u);
}

// ---------------------------------------------------------------- the blink

// Visibility after each frame, "H" hidden, "S" shown; runs of one letter merged.
std::string runs(const std::string& frames) {
  std::string out;
  for (char ch : frames)
    if (out.empty() || out.back() != ch) out += ch;
  return out;
}

// In the air too: the jump pose is a child sprite, and it blinks with the
// runner's own.
TEST_F(RunnerLife, BlinkHidesAndShowsThroughSevenWaitsOfATenthOfASecond) {
  rf::GameObject* salto = playerObject->findChild("Salto");
  ASSERT_NE(salto, nullptr);
  salto->setActive(true);
  const rf::Sprite* pose = salto->getComponent<rf::Sprite>();
  player->DiminuirVida(100);
  std::string seen = sprite->visible ? "S" : "H";
  int invulnerableFrames = 0;
  for (int i = 0; i < 16; ++i) {
    if (PlayerController::invuneravel) ++invulnerableFrames;
    blinkFrames(1);
    seen += sprite->visible ? "S" : "H";
    EXPECT_EQ(pose->visible, sprite->visible) << "frame " << i;
  }
  // Hidden at the hit, then shown and hidden in turn, each for one wait.
  EXPECT_EQ(seen, "HHSSHHSSHHSSHHSSS");
  EXPECT_EQ(runs(seen), "HSHSHSHS");
  // Seven waits of 0.1 s: fourteen frames of 0.05 s.
  EXPECT_EQ(invulnerableFrames, 14);
  EXPECT_FALSE(PlayerController::invuneravel);
  EXPECT_TRUE(PlayerController::c);
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_EQ(PlayerController::lifeAcaba, 900);
}

TEST_F(RunnerLife, HitAfterAnEarlierBlinkBlinksTwiceAndTheFirstEndClearsInvulnerability) {
  player->DiminuirVida(100);
  blinkFrames(16);
  ASSERT_TRUE(PlayerController::c);  // left set by the blink that ended

  player->DiminuirVida(100);
  EXPECT_EQ(world.routineCount(), 1u);
  blinkFrames(1);
  // The frame step saw invuneravel and c: a second blink, and the request is used.
  EXPECT_EQ(world.routineCount(), 2u);
  EXPECT_FALSE(PlayerController::c);
  // A hit meanwhile changes nothing.
  player->DiminuirVida(100);
  EXPECT_EQ(PlayerController::lifeAcaba, 800);

  int frames = 1;
  while (PlayerController::invuneravel && frames < 40) {
    blinkFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 14);  // the first blink's end
  EXPECT_EQ(world.routineCount(), 1u);
  EXPECT_TRUE(sprite->visible);
  blinkFrames(1);
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_FALSE(PlayerController::invuneravel);
  EXPECT_TRUE(PlayerController::c);
  EXPECT_TRUE(sprite->visible);
}

// ---------------------------------------------------------------- death

TEST_F(RunnerLife, DeathStopsTheRunFromTheNextStepOn) {
  player->Inicio();
  steps(3);
  ASSERT_FLOAT_EQ(body->velocity().x, 6);
  touch(touched("Espinhos"));
  ASSERT_TRUE(dead());
  steps(1);
  // The step that saw the death still ran at speed.
  EXPECT_EQ(PlayerController::SpeedGlobal, 0);
  EXPECT_FLOAT_EQ(body->velocity().x, 6);
  steps(1);
  EXPECT_EQ(body->velocity().x, 0);
  // Whatever raises the speed again, the dead runner stops it at every step.
  PlayerController::SpeedGlobal = 6;
  steps(1);
  EXPECT_EQ(PlayerController::SpeedGlobal, 0);
  // A dead runner takes no more life and does not blink.
  player->DiminuirVida(500);
  EXPECT_EQ(PlayerController::lifeAcaba, 0);
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
