// Ship mode: the flight start, the climb, steering in the band, damage and
// the blink, coins, the laser power-up, the ship's destruction and the landing.

#include <cmath>

#include "level/SpawnCenario.h"
#include "ship/ShipFixture.h"

namespace shiptest {
namespace {

// Follows a flight from the activator through climb, steering, damage and pickups to the landing.
// The runner and the ship share the flight through static flags and the runner's animator, so
// tests set the state they need, call a contact or step handler directly, and read the result at
// once. World steps are added where a timer must run or a destroyed object must vanish. Most tests
// enter through noAr, which skips the climb; the climb test uses voar instead.
class VooTest : public ShipFixture {};

// ---------------------------------------------------------------- flight start

TEST_F(VooTest, TouchingTheActivatorTurnsTheRunnerIntoTheShipAndPlacesAFlyingSegment) {
  player->Inicio();
  ASSERT_EQ(segmentos("Cenario 1(Clone)"), 1);
  // Both flags start at the value the activator must clear, so the checks below can't pass by
  // default.
  NaveController::acabouNave = true;
  PlayerController::invuneravel = true;
  rf::GameObject& ativador = coisa("ativaNave", "Untagged", {0, 1.3f, 0});
  player->onContactEnter(colisor(ativador));

  EXPECT_TRUE(anim->getBool("Fumaca"));
  EXPECT_FALSE(ativador.activeSelf());
  EXPECT_FALSE(NaveController::acabouNave);
  EXPECT_FALSE(PlayerController::invuneravel);
  EXPECT_EQ(body->gravityScale(), 0);
  EXPECT_TRUE(rig->getBool("CameraNave"));
  // One step does three things: it removes the old segment, lets the flying one stand alone, and
  // runs the flight step that changes the layer.
  steps(1);  // destruction at the frame's end
  // The pending ground segment is gone; the streamer saw "Fumaca" already set.
  EXPECT_EQ(segmentos("Cenario 1(Clone)"), 0);
  EXPECT_EQ(segmentos("CenarioNave 1(Clone)"), 1);
  // The flight step puts the runner on the ship's layer.
  EXPECT_EQ(playerObject->layer(), 13);
}

// A dead runner must leave the activator switched on and the camera rig as it was.
TEST_F(VooTest, TheActivatorIsIgnoredWhileTheRunnerIsDead) {
  player->Inicio();
  anim->setBool("Dead", true);
  rf::GameObject& ativador = coisa("ativaNave", "Untagged", {0, 1.3f, 0});
  player->onContactEnter(colisor(ativador));
  EXPECT_FALSE(anim->getBool("Fumaca"));
  EXPECT_TRUE(ativador.activeSelf());
  EXPECT_FALSE(rig->getBool("CameraNave"));
}

// ---------------------------------------------------------------- climb and steering

TEST_F(VooTest, TheShipClimbsToNineBeforeItsControlsWork) {
  voar();
  // The activator normally turns gravity off, but voar skips it; with gravity left on, the climb
  // speed would not read exactly 15.
  body->setGravityScale(0);
  NaveController::Comandos = 1;  // down, ignored during the climb
  steps(1);
  EXPECT_FLOAT_EQ(body->velocity().y, 15);
  EXPECT_FALSE(NaveController::desButon);
  // At 15 per second the ship rises 0.3 a step, so the climb takes far fewer than 200 steps; the
  // cap stops an endless loop if the controls never open.
  for (int i = 0; i < 200 && !NaveController::desButon; ++i) steps(1);
  ASSERT_TRUE(NaveController::desButon);
  // Reached 9 in the step that also obeyed the first command (down).
  EXPECT_NEAR(playerObject->transform().position().y, 9, 0.35f);
  steps(1);
  EXPECT_FLOAT_EQ(body->velocity().y, -8);
}

// A command with the vertical speed, tilt and motor pitch it should leave behind.
struct Comando {
  int comandos;
  float vy, angulo, pitch;
};

TEST_F(VooTest, EachCommandSetsTheVerticalSpeedTiltAndMotorPitch) {
  noAr(10);
  rf::SoundSource* motor = naveObject->getComponent<rf::SoundSource>();
  // An unknown command keeps what the last one set.
  for (Comando c : {Comando{2, 8, 5, 1.8f}, Comando{1, -8, -5, 1.8f}, Comando{0, 0, 0, 1},
                    Comando{2, 8, 5, 1.8f}, Comando{7, 8, 5, 1.8f}}) {
    // Back to mid-band before each command, as the edges would level the tilt.
    playerObject->transform().setPosition({0, 10, 0});
    nave->ccomandos(c.comandos);
    nave->onPhysicsStep();
    EXPECT_FLOAT_EQ(body->velocity().y, c.vy) << c.comandos;
    EXPECT_FLOAT_EQ(nave->angulo, c.angulo) << c.comandos;
    EXPECT_FLOAT_EQ(motor->pitch(), c.pitch) << c.comandos;
    EXPECT_FLOAT_EQ(body->rotation(), c.angulo) << c.comandos;
  }
}

// A height and command, with the tilt and the height they should end in.
struct Borda {
  float altura;
  int comandos;
  float angulo;      // after one physics step, from a tilt of 5
  float pinoAltura;  // after the flight step
};

TEST_F(VooTest, TheBandLevelsTheShipAtItsEdgesAndPinsTheRunnerInside) {
  noAr(10);
  // Command 7 sets no tilt, so the first three rows show the band alone: 15.12 and 6.6 level the 5
  // to 0, and 10 keeps it. In the last two a real command still sets its own tilt beyond the edge,
  // and the runner is moved to 15.14 or 6.5.
  for (Borda b : {Borda{15.12f, 7, 0, 15.12f}, Borda{6.6f, 7, 0, 6.6f}, Borda{10, 7, 5, 10},
                  Borda{15.3f, 2, 5, 15.14f}, Borda{6.2f, 1, -5, 6.5f}}) {
    nave->angulo = 5;
    NaveController::Comandos = b.comandos;
    playerObject->transform().setPosition({3, b.altura, 0});
    nave->onPhysicsStep();
    EXPECT_FLOAT_EQ(nave->angulo, b.angulo) << b.altura;
    // The ship's step handles the tilt; the runner's own flight step pins the height and leaves x
    // at 3.
    player->Nave();
    EXPECT_FLOAT_EQ(playerObject->transform().position().y, b.pinoAltura) << b.altura;
    EXPECT_FLOAT_EQ(playerObject->transform().position().x, 3) << b.altura;
  }
}

TEST_F(VooTest, NothingSteersWhileTheGameIsPaused) {
  noAr(10);
  NaveController::Comandos = 2;
  // With time stopped the pending up command must not give its speed of 8.
  rf::setTimeScale(0);
  nave->onPhysicsStep();
  EXPECT_EQ(body->velocity().y, 0);
  EXPECT_EQ(world.findObject("Invulneravel")->getComponent<rf::Text>()->text, "?");
}

// ---------------------------------------------------------------- life

class VidaNaveTest : public VooTest {
 protected:
  // Stores a ship life of 1500, which the ship takes up when noAr switches it on; with nothing
  // stored it would have 1000.
  void prepare() override { store.setFloat("vidaNave", 1500); }
};

TEST_F(VidaNaveTest, HazardsTake500AndTheBlinkIgnoresHitsFor0_7Seconds) {
  noAr(10);
  EXPECT_EQ(nave->Life, 1500);
  rf::Text* rotulo = world.findObject("Invulneravel")->getComponent<rf::Text>();
  // Placed away from the ship, so that damage comes from the direct calls alone.
  rf::GameObject& bloco = coisa("Bloco", "DeadNave", {20, 20, 0});
  nave->onContactEnter(colisor(bloco));
  EXPECT_EQ(nave->lifeAcaba, 1000);
  // The bar's full scale of 2 stands for the whole life, so 1000 of 1500 gives about 1.33.
  EXPECT_FLOAT_EQ(barraNave(), 1000 * 2 / 1500.0f);
  EXPECT_TRUE(nave->invuneravel);
  steps(1);
  EXPECT_EQ(rotulo->text, "True");
  rf::GameObject& missil = coisa("Missil", "Missil", {20, 20, 0});
  nave->onContactEnter(colisor(missil));
  // The blink also blocks damage that doesn't come from a contact.
  nave->DiminuirVida(100);
  EXPECT_EQ(nave->lifeAcaba, 1000);  // blinking
  seconds(0.7);
  EXPECT_FALSE(nave->invuneravel);
  EXPECT_TRUE(naveObject->getComponent<rf::Sprite>()->visible);
  nave->onContactEnter(colisor(missil));
  EXPECT_EQ(nave->lifeAcaba, 500);
  rf::GameObject& outro = coisa("Espinho", "Dead", {20, 20, 0});
  // Waits out the blink from the last hit, so the unchanged life below is due to the tag and, for
  // NAN, to the value itself.
  seconds(0.8);
  nave->onContactEnter(colisor(outro));
  EXPECT_EQ(nave->lifeAcaba, 500);  // the runner's hazards leave the ship alone
  nave->DiminuirVida(NAN);
  EXPECT_EQ(nave->lifeAcaba, 500);
}

TEST_F(VidaNaveTest, TheShipsDestructionLandsTheRunnerWithAFullShipForTheNextFlight) {
  noAr(10);
  // These lines set up camera, shooting, motion, tilt and a laser, so that the landing has
  // something to undo.
  rig->setBool("CameraNave", true);
  anim->setBool("Shoot", true);
  body->setVelocity({6, 8});
  body->setRotation(5);
  world.instantiate(*world.loadTemplate("Laser"), playerObject);
  ASSERT_NE(world.findObject("Laser"), nullptr);
  // Takes exactly the whole life; reaching zero is enough to destroy the ship.
  nave->DiminuirVida(1500);

  EXPECT_TRUE(NaveController::acabouNave);
  EXPECT_EQ(nave->Life, 1500);
  // The life is refilled during the landing itself, not at the next start.
  EXPECT_EQ(nave->lifeAcaba, 1500);
  EXPECT_FLOAT_EQ(barraNave(), 2);
  EXPECT_FALSE(nave->invuneravel);
  EXPECT_FALSE(anim->getBool("Fumaca"));
  EXPECT_FALSE(anim->getBool("Shoot"));
  EXPECT_FALSE(rig->getBool("CameraNave"));
  EXPECT_EQ(playerObject->layer(), 8);
  EXPECT_EQ(body->velocity().x, 0);
  EXPECT_EQ(body->velocity().y, 0);
  EXPECT_EQ(body->rotation(), 0);
  EXPECT_TRUE(playerObject->findChild("Fumaca")->activeSelf());
  // The laser is only marked for destruction by the landing and is gone after this frame.
  steps(1);
  EXPECT_EQ(world.findObject("Laser"), nullptr);
}

TEST_F(VooTest, WithNoStoredShipLifeTheShipHas1000) {
  noAr(10);
  EXPECT_EQ(nave->Life, 1000);
  EXPECT_EQ(nave->lifeAcaba, 1000);
}

// ---------------------------------------------------------------- coins and the laser

TEST_F(VooTest, CoinsCaughtInFlightCountWithoutSoundOrLabel) {
  noAr(10);
  rf::GameObject& moeda = coisa("Moeda", "Coins", {20, 20, 0});
  nave->onContactEnter(colisor(moeda));
  // The count goes up while the label keeps its old text.
  EXPECT_EQ(PlayerController::coins, 1);
  EXPECT_EQ(world.findObject("Moedas")->getComponent<rf::Text>()->text, "x0");
  steps(1);
  EXPECT_EQ(world.findObject("Moeda"), nullptr);
}

TEST_F(VooTest, ThePowerUpGivesALaserUnderTheShipsParentForSixSeconds) {
  noAr(10);
  rf::GameObject& poder = coisa("Poder", "PoderLaser", {20, 20, 0});
  nave->onContactEnter(colisor(poder));
  rf::GameObject* copia = world.findObject("Laser(Clone)");
  ASSERT_NE(copia, nullptr);
  // The copy hangs on the runner, the ship's parent, so its place is an offset from the runner.
  EXPECT_EQ(copia->parent(), playerObject);
  EXPECT_FLOAT_EQ(copia->transform().localPosition().x, 2.4f);
  EXPECT_FLOAT_EQ(copia->transform().localPosition().y, -2.2f);
  steps(1);
  EXPECT_EQ(world.findObject("Poder"), nullptr);
  // With the step before it, this makes 5.92 seconds, just short of six; the next wait reaches
  // 6.12.
  seconds(5.9);
  EXPECT_NE(world.findObject("Laser(Clone)"), nullptr);
  seconds(0.2);
  EXPECT_EQ(world.findObject("Laser(Clone)"), nullptr);
}

// ---------------------------------------------------------------- the landing routine

TEST_F(VooTest, TheLandingPlacesARunningSegmentAfterASecondUnlessOneExists) {
  for (bool outroFim : {false, true}) {
    SCOPED_TRACE(outroFim);
    noAr(10);
    player->acabouNave();
    steps(1);
    EXPECT_TRUE(playerObject->findChild("Trans")->activeSelf());
    // Added after the landing has begun but before its second is over, so the routine must look
    // for a segment when it places one, not when it starts.
    if (outroFim) coisa("Outro", "Fim", {50, 0, 0});
    seconds(1.05);
    // The zero in the second round also means that the segment placed in the first round is gone
    // by then.
    EXPECT_EQ(segmentos("Cenario 1(Clone)"), outroFim ? 0 : 1);
    EXPECT_FALSE(playerObject->findChild("Fumaca")->activeSelf());
    EXPECT_FALSE(playerObject->findChild("Trans")->activeSelf());
    if (rf::GameObject* o = world.findObject("Outro")) world.destroy(*o);
    steps(1);
  }
}

TEST_F(VooTest, ALandingDuringABossFightBringsTheArenaAtTheNextPlacement) {
  for (bool boss : {false, true}) {
    noAr(10);
    SpawnCenario::BossActive = boss;
    // Cleared before each landing, so that a true value can come only from the landing copying the
    // boss state; no step is needed for it.
    SpawnCenario::chaveBoss = false;
    player->acabouNave();
    EXPECT_EQ(SpawnCenario::chaveBoss, boss) << boss;
  }
}

}  // namespace
}  // namespace shiptest
