// The runner's creation, stored keys, physics and frame steps, Inicio, Jump and Slide.
#include <map>
#include <string>

#include "RunFixture.h"
#include "level/SpawnCenario.h"
#include "run/Audio.h"
#include "run/PlayerController.h"

using namespace runtest;

namespace {

using PlayerControllerTest = RunFixture;

// ---------------------------------------------------------------- creation

// What an earlier run left behind.
class RunnerNextRun : public RunFixture {
  void prepare() override {
    PlayerController::isGround = false;
    PlayerController::layer = 14;
    PlayerController::inicio = false;
    PlayerController::SpeedGlobal = 8;
    PlayerController::coins = 12;
    PlayerController::Life = 3;
    PlayerController::lifeAcaba = 0;
    PlayerController::maxBarra = 7;
    PlayerController::invuneravel = true;
    PlayerController::c = true;
    NaveController::acabouNave = true;
    NaveController::desButon = true;
    for (int row : {9, 10, 11, 14}) rf::setLayerCollision(8, row, false);
    store.setFloat("vidaPlayer", 1500);
  }
};

TEST_F(RunnerNextRun, CreationResetsTheRunButKeepsTheBlinkRequestAndRow14) {
  EXPECT_TRUE(PlayerController::isGround);
  EXPECT_EQ(PlayerController::layer, 9);
  EXPECT_TRUE(PlayerController::inicio);
  EXPECT_EQ(PlayerController::SpeedGlobal, 0);
  EXPECT_EQ(PlayerController::coins, 0);
  EXPECT_FALSE(NaveController::acabouNave);
  EXPECT_FALSE(NaveController::desButon);
  EXPECT_FALSE(anim->getBool("Fumaca"));
  EXPECT_EQ(PlayerController::maxBarra, 2);
  EXPECT_EQ(PlayerController::Life, 1500);
  EXPECT_EQ(PlayerController::lifeAcaba, 1500);
  EXPECT_EQ(PlayerController::sprite.get(), sprite);
  EXPECT_FALSE(PlayerController::invuneravel);
  EXPECT_EQ(coinLabel(), "x0");
  EXPECT_EQ(player->PlayerRgb.get(), body);
  // Rows 9, 10 and 11 collide again; 14 stays as the last run left it.
  EXPECT_TRUE(rf::layerCollides(8, 9));
  EXPECT_TRUE(rf::layerCollides(8, 10));
  EXPECT_TRUE(rf::layerCollides(8, 11));
  EXPECT_FALSE(rf::layerCollides(8, 14));
  // The pending blink request survives: the first frame acts on it only if
  // the runner is invulnerable, which creation cleared.
  EXPECT_TRUE(PlayerController::c);
  steps(1);
  EXPECT_TRUE(PlayerController::c);
  EXPECT_TRUE(sprite->visible);
}

// ---------------------------------------------------------------- stored keys

struct StoreCase {
  const char* what;
  std::map<std::string, float> floats;  // stored before the run
  std::map<std::string, int> ints;
  float forca, forcaSuper, ganhoVida;  // stored after the creation
  float vidaPlayerStored;              // left as it was
  float life;                          // the run's life
};

class StoredKeysAtCreation : public RunFixture, public ::testing::WithParamInterface<StoreCase> {
  void prepare() override {
    for (auto& [k, v] : GetParam().floats) store.setFloat(k, v);
    for (auto& [k, v] : GetParam().ints) store.setInt(k, v);
  }
};

// Every attribute and level key as the shop's reset leaves them.
const std::map<std::string, float> kResetFloats = {
    {"forca", 0}, {"forcaSuper", 0}, {"ganhoVida", 0}, {"vidaPlayer", 0}, {"vidaNave", 0}};
const std::map<std::string, int> kResetInts = {
    {"bulletNivel", 0}, {"superBulletNivel", 0}, {"vidaNivel", 0}, {"playerNivel", 0}, {"naveNivel", 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredKeysAtCreation,
    ::testing::Values(StoreCase{"empty", {}, {}, 300, 800, 200, 0, 1000},
                      StoreCase{"afterShopReset", kResetFloats, kResetInts, 300, 800, 200, 0, 1000},
                      StoreCase{"negativeForca", {{"forca", -5}}, {}, 300, 800, 200, 0, 1000},
                      StoreCase{"upgraded",
                                {{"forca", 800},
                                 {"forcaSuper", 1200},
                                 {"ganhoVida", 400},
                                 {"vidaPlayer", 2000},
                                 {"SpeedGlobal", 5}},
                                {{"playerNivel", 2}},
                                800,
                                1200,
                                400,
                                2000,
                                2000}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(StoredKeysAtCreation, FallbacksAreWrittenBackExceptTheLife) {
  const StoreCase& k = GetParam();
  EXPECT_EQ(store.getFloat("forca"), k.forca);
  EXPECT_EQ(store.getFloat("forcaSuper"), k.forcaSuper);
  EXPECT_EQ(store.getFloat("ganhoVida"), k.ganhoVida);
  EXPECT_EQ(store.getFloat("vidaPlayer"), k.vidaPlayerStored);
  EXPECT_EQ(PlayerController::Life, k.life);
  EXPECT_EQ(PlayerController::lifeAcaba, k.life);
  // Written every time, read by nobody.
  EXPECT_EQ(store.getFloat("SpeedGlobal"), 0);
  // Nothing else is written: the ship's life, the coins, the record and the
  // levels keep what they had.
  for (const auto& e : store.entries()) {
    bool before =
        e.type == rf::SettingsStore::ValueType::Int ? k.ints.count(e.key) > 0 : k.floats.count(e.key) > 0;
    bool creationWrites =
        e.type == rf::SettingsStore::ValueType::Float &&
        (e.key == "forca" || e.key == "forcaSuper" || e.key == "ganhoVida" || e.key == "SpeedGlobal");
    EXPECT_TRUE(before || creationWrites) << e.key;
  }
  EXPECT_EQ(store.getInt("bulletNivel"), 0);
  EXPECT_EQ(store.getFloat("Coins"), 0);
  EXPECT_EQ(store.getFloat("Recorde"), 0);
  EXPECT_EQ(store.getFloat("vidaNave"), 0);
}

// The runner's creation writes its keys in a fixed order, and reads the life
// only after them.
class StoredWriteOrder : public RunFixture {
 protected:
  void prepare() override {
    store.setWriteObserver(
        [this](std::string_view key, rf::SettingsStore::ValueType) { writes.emplace_back(key); });
  }
  void TearDown() override {
    store.setWriteObserver({});
    RunFixture::TearDown();
  }
  std::vector<std::string> writes;
};

TEST_F(StoredWriteOrder, GanhoVidaThenSpeedThenForcaThenForcaSuper) {
  EXPECT_EQ(writes, (std::vector<std::string>{"ganhoVida", "SpeedGlobal", "forca", "forcaSuper"}));
}

// ---------------------------------------------------------------- physics and frame steps

TEST_F(PlayerControllerTest, EveryPhysicsStepForcesTheRunningSpeed) {
  ASSERT_TRUE(settle());
  EXPECT_EQ(body->velocity().x, 0);
  player->Inicio();
  EXPECT_FALSE(PlayerController::inicio);
  EXPECT_EQ(PlayerController::SpeedGlobal, 6);
  steps(1);
  EXPECT_FLOAT_EQ(body->velocity().x, 6);
  PlayerController::SpeedGlobal = 7.5f;
  steps(1);
  EXPECT_FLOAT_EQ(body->velocity().x, 7.5f);
  // Resting on the row reads exactly 0 and keeps isGround set step after step.
  steps(20);
  EXPECT_EQ(body->velocity().y, 0);
  EXPECT_TRUE(PlayerController::isGround);
}

struct FrameCase {
  const char* what;
  bool flying;
  double timeScale;
  bool jumpFlag, desButon;  // after the frame
  float gravity, rotation;
  int comandos;
};

class RunnerFrameStep : public RunFixture, public ::testing::WithParamInterface<FrameCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, RunnerFrameStep,
                         ::testing::Values(
                             // In the air: "Jump" follows isGround, rotation held at 0.
                             FrameCase{"running", false, 1, true, false, 5, 0, 0},
                             // Paused: only the gravity and the command are set.
                             FrameCase{"paused", false, 0, false, true, 5, 30, 0},
                             // Flying: the flight step alone (gravity and steering are the ship's).
                             FrameCase{"flying", true, 1, false, true, 1, 30, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_P(RunnerFrameStep, RunningBlockOnlyWhileRunningAndTimeRuns) {
  const FrameCase& k = GetParam();
  ASSERT_TRUE(settle());
  playerObject->transform().setPosition({0, 2.5f, 0});  // between the rows: it falls
  anim->setBool("Jump", false);
  anim->setBool("Fumaca", k.flying);
  body->setGravityScale(1);
  body->setRotation(30);
  NaveController::desButon = true;
  NaveController::Comandos = 2;
  rf::setTimeScale(k.timeScale);
  steps(2);  // the first step moves the body, the second sees it moving
  EXPECT_EQ(anim->getBool("Jump"), k.jumpFlag);
  EXPECT_EQ(NaveController::desButon, k.desButon);
  EXPECT_EQ(body->gravityScale(), k.gravity);
  EXPECT_NEAR(body->rotation(), k.rotation, 1e-3);
  EXPECT_EQ(NaveController::Comandos, k.comandos);
}

// ---------------------------------------------------------------- Inicio

TEST_F(PlayerControllerTest, InicioSetsTheSpeedBeforeAskingForTheFirstSegment) {
  rf::GameObject& segment = world.createTemplateObject("Cenario 1");
  segment.setTag("Fim");
  segment.transform().setPosition({20, 0, 0});
  world.addTemplate("Cenario 1", segment);
  rf::GameObject& arena = world.createObject("Arena");
  arena.setActive(false);
  rf::GameObject& streamer = world.createObject("SpawnCenario");
  streamer.setActive(false);
  auto& s = streamer.addComponent<SpawnCenario>();
  s.Cenario = 1;
  s.CenarioNave = 0;
  s.anim = anim;
  s.aa = playerObject;
  s.Arena = &arena;
  streamer.setActive(true);
  ASSERT_EQ(world.findObject("Cenario 1(Clone)"), nullptr);

  player->Inicio();
  EXPECT_FALSE(PlayerController::inicio);
  EXPECT_EQ(PlayerController::SpeedGlobal, 6);
  // The streamer places nothing at speed 0: a copy proves the order.
  rf::GameObject* placed = world.findObject("Cenario 1(Clone)");
  ASSERT_NE(placed, nullptr);
  EXPECT_FLOAT_EQ(placed->transform().position().x, 20);
}

// ---------------------------------------------------------------- Jump

TEST_F(PlayerControllerTest, JumpPushesWith740ForOneStepAndOpensEveryRow) {
  player->Inicio();
  ASSERT_TRUE(settle());
  rf::setLayerCollision(8, 10, false);
  rf::setLayerCollision(8, 14, false);
  player->Jump();
  EXPECT_TRUE(rf::layerCollides(8, 10));
  EXPECT_TRUE(rf::layerCollides(8, 14));
  EXPECT_TRUE(rf::layerCollides(8, 9));
  EXPECT_TRUE(rf::layerCollides(8, 11));
  ASSERT_EQ(played("jump"), 1);
  const rf::SoundEvent& e = rf::recordingSoundBackend().events().back();
  EXPECT_EQ(e.kind, rf::SoundEventKind::OneShot);
  EXPECT_EQ(e.source, Audio::play.get()->handleId());

  steps(1);
  const float afterForce = body->velocity().y;
  EXPECT_NEAR(afterForce, 740 * 0.02f + kGravityStep, 1e-3);
  steps(1);
  EXPECT_NEAR(body->velocity().y, afterForce + kGravityStep, 1e-3);
  // Cleared by the first step that starts with the body moving.
  EXPECT_FALSE(PlayerController::isGround);
  EXPECT_EQ(played("jump"), 1);
  EXPECT_TRUE(anim->getBool("Jump"));
}

enum class Refusal { InTheAir, BeforeInicio, Dead, HalfSpeed, Paused, DoubleSpeed };

class JumpRefused : public RunFixture, public ::testing::WithParamInterface<Refusal> {};

// In the order of Refusal.
const char* const kRefusalNames[] = {"inTheAir",  "beforeInicio", "dead",
                                     "halfSpeed", "paused",       "doubleSpeed"};

INSTANTIATE_TEST_SUITE_P(Cases, JumpRefused,
                         ::testing::Values(Refusal::InTheAir, Refusal::BeforeInicio, Refusal::Dead,
                                           Refusal::HalfSpeed, Refusal::Paused, Refusal::DoubleSpeed),
                         [](const auto& info) {
                           return std::string(kRefusalNames[static_cast<int>(info.param)]);
                         });

TEST_P(JumpRefused, NoForceNoSoundNoRowOpened) {
  if (GetParam() != Refusal::BeforeInicio) player->Inicio();
  ASSERT_TRUE(settle());
  rf::setLayerCollision(8, 14, false);
  switch (GetParam()) {
    case Refusal::InTheAir:
      playerObject->transform().setPosition({0, 2.5f, 0});
      steps(2);
      ASSERT_FALSE(PlayerController::isGround);
      break;
    case Refusal::Dead:
      anim->setBool("Dead", true);
      break;
    case Refusal::HalfSpeed:
      rf::setTimeScale(0.5);
      break;
    case Refusal::Paused:
      rf::setTimeScale(0);
      break;
    case Refusal::DoubleSpeed:
      rf::setTimeScale(2);
      break;
    case Refusal::BeforeInicio:
      break;
  }
  const float before = body->velocity().y;
  player->Jump();
  rf::setTimeScale(1);
  steps(1);
  EXPECT_LE(body->velocity().y, before);
  EXPECT_EQ(played("jump"), 0);
  EXPECT_FALSE(rf::layerCollides(8, 14));
}

// ---------------------------------------------------------------- Slide

TEST_F(PlayerControllerTest, SlideDropsThroughTheRaisedRowOntoTheGround) {
  standOnRow10();
  player->Slide();
  EXPECT_FALSE(rf::layerCollides(8, 10));
  EXPECT_EQ(player->layer2, 10);
  EXPECT_EQ(played("jump"), 1);
  steps(3);
  EXPECT_FALSE(PlayerController::isGround);
  ASSERT_TRUE(settle());
  EXPECT_EQ(PlayerController::layer, 9);
  EXPECT_LT(playerObject->transform().position().y, 2);
  // Landing does not close the row above.
  steps(20);
  EXPECT_FALSE(rf::layerCollides(8, 10));
}

// How a row dropped through becomes solid again.
enum class Reopen { SlideOnTheGround, Jump };

class DroppedRow : public RunFixture, public ::testing::WithParamInterface<Reopen> {};

INSTANTIATE_TEST_SUITE_P(Cases, DroppedRow, ::testing::Values(Reopen::SlideOnTheGround, Reopen::Jump),
                         [](const auto& info) {
                           return std::string(info.param == Reopen::Jump ? "jump" : "slideOnTheGround");
                         });

TEST_P(DroppedRow, StaysPassableUntilTheNextJumpOrDropOnAnotherRow) {
  player->Inicio();
  standOnRow10();
  player->Slide();
  ASSERT_TRUE(settle());
  ASSERT_EQ(PlayerController::layer, 9);
  ASSERT_FALSE(rf::layerCollides(8, 10));
  if (GetParam() == Reopen::SlideOnTheGround) {
    player->Slide();
    // The lowest row cannot be dropped through: no sound, the runner stays.
    EXPECT_EQ(played("jump"), 1);
    steps(5);
    EXPECT_TRUE(PlayerController::isGround);
    EXPECT_EQ(PlayerController::layer, 9);
  } else {
    player->Jump();
  }
  EXPECT_TRUE(rf::layerCollides(8, 10));
  EXPECT_TRUE(rf::layerCollides(8, 9));
}

// The row last dropped through starts as "none": a drop request on the lowest
// row before any drop switches no pair on, least of all the runner against
// layer 0, which the logic never owns.
TEST_F(PlayerControllerTest, SlideOnTheLowestRowBeforeAnyDropChangesNothing) {
  rf::setLayerCollision(8, 0, false);
  ASSERT_TRUE(settle());
  player->Slide();
  steps(1);
  EXPECT_FALSE(rf::layerCollides(8, 0));
  EXPECT_TRUE(rf::layerCollides(8, 9));
  EXPECT_EQ(played("jump"), 0);
  EXPECT_EQ(body->velocity().y, 0);
  EXPECT_TRUE(PlayerController::isGround);
}

TEST_F(PlayerControllerTest, SlideInTheAirPushesDownForOneStep) {
  ASSERT_TRUE(settle());
  playerObject->transform().setPosition({0, 2.5f, 0});
  steps(2);
  ASSERT_FALSE(PlayerController::isGround);
  const float before = body->velocity().y;
  player->Slide();
  steps(1);
  EXPECT_NEAR(body->velocity().y, before - 1100 * 0.02f + kGravityStep, 1e-3);
  EXPECT_EQ(played("jump"), 0);
  EXPECT_TRUE(rf::layerCollides(8, 10));
}

TEST_F(PlayerControllerTest, SlideIsRefusedWhileDeadOrAtAnotherTimeScale) {
  standOnRow10();
  struct Case {
    const char* what;
    bool dead;
    double timeScale;
  };
  for (const Case& k : {Case{"dead", true, 1}, Case{"slow", false, 0.5}, Case{"paused", false, 0}}) {
    anim->setBool("Dead", k.dead);
    rf::setTimeScale(k.timeScale);
    player->Slide();
    rf::setTimeScale(1);
    EXPECT_TRUE(rf::layerCollides(8, 10)) << k.what;
    EXPECT_EQ(played("jump"), 0) << k.what;
  }
}

}  // namespace
