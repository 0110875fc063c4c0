// The deadly area, on the runner's own test scene.
#include "enemies/Explodir.h"
#include "platform/Collider.h"
#include "run/RunFixture.h"

using namespace runtest;

namespace {

// Kills the runner by handing its collider to the onContactEnter of an area built in the test. The
// outcome is read from the animator's Dead flag, the static life and invulnerability of
// PlayerController, the life bar and the count of sounds played. Each test lets the runner settle
// before it touches the area.
class DeadlyArea : public RunFixture {
 protected:
  void prepare() override { rf::ClipCatalogue::add("acid-sizzle"); }
  // Each call makes a separate area with its own unplayed clip. The name has to match the one
  // registered in prepare().
  Explodir& area() {
    rf::GameObject& o = thing("Acido", "Untagged", {100, 50, 0}, {1, 1}, true);
    auto& e = o.addComponent<Explodir>();
    e.audi.value = "acid-sizzle";
    return e;
  }
  rf::Collider& runner() { return *playerObject->getComponent<rf::Collider>(); }
};

TEST_F(DeadlyArea, KillsOnEveryEntryAndSoundsOnlyTheFirstTime) {
  ASSERT_TRUE(settle());
  Explodir& acido = area();
  acido.onContactEnter(runner());
  EXPECT_TRUE(dead());
  EXPECT_EQ(PlayerController::lifeAcaba, 0);
  EXPECT_EQ(barScale(), 0);
  EXPECT_EQ(played("acid-sizzle"), 1);
  // The clip is emptied after its first play, which leaves the next entry nothing to sound.
  EXPECT_TRUE(acido.audi.empty());

  // Brought back (as a revive would) and in again: dead again, silently.
  anim->setBool("Dead", false);
  // Flag and life are both restored, or the checks below would pass on what the first death left.
  PlayerController::lifeAcaba = PlayerController::Life;
  acido.onContactEnter(runner());
  EXPECT_TRUE(dead());
  EXPECT_EQ(PlayerController::lifeAcaba, 0);
  EXPECT_EQ(played("acid-sizzle"), 1);
}

TEST_F(DeadlyArea, ARunnerThatDiesWhileBlinkingIsShownWithAnEmptyBar) {
  ASSERT_TRUE(settle());
  player->DiminuirVida(500);
  ASSERT_TRUE(PlayerController::invuneravel);
  ASSERT_FALSE(sprite->visible);
  area().onContactEnter(runner());
  EXPECT_TRUE(dead());
  EXPECT_EQ(PlayerController::lifeAcaba, 0);
  EXPECT_FALSE(PlayerController::invuneravel);
  EXPECT_TRUE(sprite->visible);
  EXPECT_EQ(barScale(), 0);
  // The blink is over for good: the sprite stays shown.
  steps(40);
  EXPECT_TRUE(sprite->visible);
}

TEST_F(DeadlyArea, OnlyTheObjectNamedPlayerDies) {
  ASSERT_TRUE(settle());
  // It has the runner's tag and an animator, so its name is the only thing here that can spare it.
  rf::GameObject& outro = thing("Nave", "Player", {100, 50, 0}, {1, 1}, true);
  outro.addComponent<rf::Animator>();
  Explodir& acido = area();
  acido.onContactEnter(colliderOf(outro));
  EXPECT_FALSE(dead());
  EXPECT_EQ(PlayerController::lifeAcaba, PlayerController::Life);
  EXPECT_EQ(played("acid-sizzle"), 0);
  EXPECT_FALSE(acido.audi.empty());
}

}  // namespace
