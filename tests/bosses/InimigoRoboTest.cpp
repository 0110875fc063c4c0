// The robot boss with the game's first robot template: the fight's start,
// the target heights, the shots and their layers, the hits, the defeat, and
// the shield's count, blinking and drop.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../level/LevelFixture.h"
#include "bosses/BossFixture.h"
#include "bosses/Escudo.h"
#include "bosses/InimigoRobo.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "progress/ControlarGUI.h"

namespace {

using bosstest::kStep;

// Makes a robot from its template and drives it in two ways: by letting frames pass, for what
// depends on time, and by calling its contact and damage methods directly, for hits. The outcome
// is read from the robot's public fields, from the shared bullet pool bulletInimigoRobô and from
// the statics of ControlarGUI, SpawnCenario and SpawnBulletController. Statics outlive a test, so
// the set-up gives level and experience known values. alvo() takes the place of the robot's timed
// target choice, so that a test of the arrival and its shot needs a single frame.
class RoboTest : public bosstest::BossFixture {
 protected:
  void SetUp() override {
    // The base comes first: the player placed at the end of this set-up belongs to it.
    BossFixture::SetUp();
    rf::installSettings(&store);
    // Bullet and BulletNave take 300 off the robot's life, SuperBullet 800; the hit tests reckon
    // with these numbers.
    store.setFloat("forca", 300);
    store.setFloat("forcaSuper", 800);
    for (const char* clip : {"robot-shot", "shield-hit", "super-charge"}) rf::ClipCatalogue::add(clip);
    // At level 1 a defeat grants ganhoXp whole; at level 10 only a tenth of it arrives.
    ControlarGUI::nivel = 1;
    ControlarGUI::xp = 0;
    // This height lies in the lowest row, so a robot's first target is -2.7 unless a test moves
    // the character.
    player->transform().setPosition({0, -2.5f, 0});
  }
  void TearDown() override {
    // The store is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed.
    rf::installSettings(nullptr);
    BossFixture::TearDown();
  }

  // A copy of "BossRobot 1" at (6, 1.6), as the level table makes it.
  InimigoRobo& robo() {
    rf::GameObject* t = world.loadTemplate("BossRobot 1");
    EXPECT_NE(t, nullptr) << world.lastError();
    rf::GameObject& o = rf::instantiate(*t, {6, 1.6f, 0}, 0);
    return *o.getComponent<InimigoRobo>();
  }
  // Puts the robot on its target with a shot allowed, as a target choice does.
  static void alvo(InimigoRobo& r, float y) {
    // Target and position are set to the same height, so the next frame already counts as the
    // arrival; disp is the shot still owed, and iniciar says that a target has been chosen.
    r.transy = y;
    r.transform().setPosition({r.transform().position().x, y, 0});
    r.disp = true;
    r.iniciar = true;
  }
  static int balasLigadas() {
    int n = 0;
    // An empty entry of the pool counts as switched off.
    for (auto& b : SpawnBulletController::bulletInimigoRobô) n += b && b->activeSelf();
    return n;
  }
  static rf::GameObject* balaLigada() {
    for (auto& b : SpawnBulletController::bulletInimigoRobô)
      if (b && b->activeSelf()) return b.get();
    return nullptr;
  }
  static rf::Collider& collider(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }
  static Escudo& escudoDe(InimigoRobo& r) {
    return *r.gameObject().findChild("Escudo")->getComponent<Escudo>();
  }

  rf::SettingsStore store;
};

TEST_F(RoboTest, CreationStartsTheFightAndTheGunsUnlockAfterTwoSeconds) {
  ready->addComponent<leveltest::ActivationSpot>();
  // Emptied after the component is added, so that the one entry expected below comes from making
  // the robot.
  leveltest::ActivationSpot::seen().clear();
  InimigoRobo& r = robo();
  EXPECT_EQ(leveltest::ActivationSpot::seen().size(), 1u) << "the Ready? banner switched off and on";
  EXPECT_EQ(music->clip().value, "music-boss");
  EXPECT_TRUE(SpawnCenario::BossActive);
  EXPECT_TRUE(ControlarGUI::travarXp);
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life);
  EXPECT_FLOAT_EQ(r.MaxBarra, 3);
  EXPECT_TRUE(SpawnBulletController::travar);
  EXPECT_FLOAT_EQ(r.transform().position().y, 1.6f) << "running: it keeps the template's height";
  // The checks at 1.9 s and 2.1 s enclose the unlock at 2 s without resting on its exact frame.
  seconds(1.9);
  EXPECT_TRUE(SpawnBulletController::travar);
  seconds(0.2);
  EXPECT_FALSE(SpawnBulletController::travar);
  EXPECT_FALSE(r.iniciar) << "the first target comes tempoDisparo later";
  seconds(r.tempoDisparo);
  EXPECT_TRUE(r.iniciar);
  EXPECT_FLOAT_EQ(r.transy, -2.7f);
}

TEST_F(RoboTest, InFlightTheRobotEntersAtTwelveAndAimsAboveTheShip) {
  // The mode is set before the robot is made, because its creation picks the entry height by it.
  fly(true);
  player->transform().setPosition({0, 5, 0});
  InimigoRobo& r = robo();
  EXPECT_FLOAT_EQ(r.transform().position().y, 12);
  // The first choice comes tempoDisparo after the two seconds of the start; the extra 0.05 s
  // carries the test past that frame. With the ship at 5 the target is 5.8, that is 0.8 above it.
  seconds(2 + r.tempoDisparo + 0.05);
  EXPECT_FLOAT_EQ(r.transy, 5.8f);
  const float antes = r.transform().position().y;
  steps(1);
  const float depois = r.transform().position().y;
  // A frame covers a share of the distance left, not a fixed length, so the robot slows down as it
  // nears the target.
  EXPECT_NEAR(antes - depois, (antes - 5.8f) * kStep * r.speedNave, 1e-3) << "the flying rate";
}

TEST_F(RoboTest, TargetsFollowTheRowOfTheCharactersHeight) {
  struct Caso {
    float y, alvo;
  };
  // A row includes its lower edge and leaves out its upper one: -1.51 still aims at -2.7, while
  // -1.5 already aims at -0.7. Outside the rows, at 5 and -4.5, the target is the character's own
  // height.
  const Caso casos[] = {{-4, -2.7f},   {-1.51f, -2.7f}, {-1.5f, -0.7f}, {0.19f, -0.7f}, {0.2f, 1.2f},
                        {2.29f, 1.2f}, {2.3f, 3.3f},    {4.99f, 3.3f},  {5, 5},         {-4.5f, -4.5f}};
  InimigoRobo& r = robo();
  seconds(2.05);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.y);
    player->transform().setPosition({0, c.y, 0});
    // The character is moved before the wait, so the one choice that falls within it is made for
    // the new height.
    seconds(r.tempoDisparo);
    EXPECT_FLOAT_EQ(r.transy, c.alvo);
    EXPECT_TRUE(r.iniciar);
  }
}

TEST_F(RoboTest, AShotOnArrivalTakesTheTagAndLayerOfItsRow) {
  // Running, the four row heights give the layers 0, 10, 11 and 14. In flight the layer is 0 even
  // at 1.2, which is a row's height when running.
  struct Caso {
    bool voando;
    float alvo;
    const char* tag;
    int layer;
  };
  // 7: the layer the bullet had before, kept for a height outside the rows.
  const Caso casos[] = {{false, -2.7f, "Dead", 0},  {false, -0.7f, "Dead", 10}, {false, 1.2f, "Dead", 11},
                        {false, 3.3f, "Dead", 14},  {false, 4.2f, "Dead", 7},   {true, 4.2f, "DeadNave", 0},
                        {true, 1.2f, "DeadNave", 0}};
  InimigoRobo& r = robo();
  rf::GameObject* canhao = r.gameObject().findChild("Canhao");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.alvo) + (c.voando ? " flying" : " running"));
    for (auto& b : SpawnBulletController::bulletInimigoRobô) {
      b->setActive(false);
      // A foreign tag, so that the one found after the shot must have been written by the shot.
      b->setTag("Outra");
      b->setLayer(7);
    }
    fly(c.voando);
    alvo(r, c.alvo);
    steps(1);
    rf::GameObject* bala = balaLigada();
    ASSERT_NE(bala, nullptr);
    EXPECT_EQ(balasLigadas(), 1);
    EXPECT_EQ(bala->tag(), c.tag);
    EXPECT_EQ(bala->layer(), c.layer);
    EXPECT_NEAR(bala->transform().position().y, canhao->transform().position().y, 0.05);
    EXPECT_FALSE(r.disp);
    // The robot still stands on its target here; the spent disp is what holds back another bullet.
    steps(3);
    EXPECT_EQ(balasLigadas(), 1) << "one shot per target";
  }
}

TEST_F(RoboTest, TheShotWaitsForTheTargetAndForAFreeBullet) {
  InimigoRobo& r = robo();
  // Far from its target: it moves and does not fire on the way.
  alvo(r, -2.7f);
  // This has to follow alvo(), which would put the robot on its target; the shot stays owed while
  // the robot is away from it.
  r.transform().setPosition({6, 3, 0});
  steps(1);
  EXPECT_EQ(balasLigadas(), 0);
  EXPECT_TRUE(r.disp);
  EXPECT_LT(r.transform().position().y, 3);
  EXPECT_FLOAT_EQ(r.transform().position().x, 6) << "only the height changes";
  // The character is dead: the arrival spends the shot without firing.
  playerAnim->setBool("Dead", true);
  alvo(r, -2.7f);
  steps(1);
  EXPECT_EQ(balasLigadas(), 0);
  EXPECT_FALSE(r.disp);
  playerAnim->setBool("Dead", false);
  // All six in flight: the shot stays pending and goes on the first frame one is free.
  for (auto& b : SpawnBulletController::bulletInimigoRobô) b->setActive(true);
  alvo(r, -2.7f);
  steps(3);
  EXPECT_TRUE(r.disp);
  // Freeing the fifth bullet and not the first shows that the search goes on past bullets in
  // flight.
  SpawnBulletController::bulletInimigoRobô[4]->setActive(false);
  steps(1);
  EXPECT_FALSE(r.disp);
  EXPECT_TRUE(SpawnBulletController::bulletInimigoRobô[4]->activeSelf());
}

// A slow robot that has not reached its target when the next one is chosen
// fires the shot it was owed at the new target, and only that one.
TEST_F(RoboTest, AShotNotYetFiredGoesAtTheNextTargetAndNoSecondComes) {
  InimigoRobo& r = robo();
  // At this speed the robot hardly leaves its entry height of 1.6, so it is still far from -2.7
  // when the next choice comes.
  r.speed = 0.01f;
  r.tempoDisparo = 0.5f;
  player->transform().setPosition({0, -3, 0});
  // The first choice falls at 2 + 0.5 = 2.5 s and the second at 3 s, within the next wait.
  seconds(2.5 + 0.05);
  ASSERT_TRUE(r.disp);
  ASSERT_FLOAT_EQ(r.transy, -2.7f);
  player->transform().setPosition({0, 1, 0});
  seconds(0.5);
  ASSERT_FLOAT_EQ(r.transy, 1.2f);
  EXPECT_EQ(balasLigadas(), 0);
  r.speed = 1000;
  // The clock reaches about 3.15 s, short of the third choice at 3.5 s, so the single bullet can
  // only be the shot owed since the first.
  seconds(0.1);
  EXPECT_EQ(balasLigadas(), 1);
  EXPECT_EQ(balaLigada()->layer(), 11) << "fired at the new row";
  EXPECT_FALSE(r.disp);
}

TEST_F(RoboTest, ThePausedRobotStandsStillButAPendingShotStillGoes) {
  InimigoRobo& r = robo();
  alvo(r, -2.7f);
  r.transform().setPosition({6, 3, 0});
  // Frames still run at time scale 0, but no game time passes in them, so a movement reckoned by
  // time has length 0.
  rf::setTimeScale(0);
  steps(5);
  EXPECT_FLOAT_EQ(r.transform().position().y, 3);
  // A paused robot cannot get there by itself, so the test sets it on its target; firing does not
  // wait for game time.
  r.transform().setPosition({6, -2.7f, 0});
  steps(1);
  EXPECT_EQ(balasLigadas(), 1);
}

TEST_F(RoboTest, BulletsAndSuperShotsTakeTheStoredDamages) {
  struct Caso {
    const char* tag;
    float dano;
    bool gasta;  // the bullet is switched off
  };
  const Caso casos[] = {{"Bullet", 300, true},
                        {"BulletNave", 300, true},
                        {"SuperBullet", 800, true},
                        {"Dead", 0, false},
                        {"Laser", 0, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tag);
    // A new robot for each case starts with full life, so the damage can be checked against r.life
    // alone.
    InimigoRobo& r = robo();
    rf::GameObject& bala = thing("Bala", c.tag, {5, 1.6f, 0});
    // The contact is reported by hand: no physics step is needed, and the bullet's place does not
    // matter.
    r.onContactEnter(collider(bala));
    EXPECT_FLOAT_EQ(r.lifeAcaba, r.life - c.dano);
    EXPECT_EQ(bala.activeSelf(), !c.gasta);
    rf::Bar* barra = r.BarraVida.get();
    // The bar's width follows the life left: full life gives MaxBarra, which is 3 for this
    // template, and half the life would give 1.5.
    EXPECT_FLOAT_EQ(barra->transform().localScale().x, r.lifeAcaba * r.MaxBarra / r.life);
    world.destroyImmediate(r.gameObject());
    world.destroyImmediate(bala);
  }
}

TEST_F(RoboTest, AHitFlashesThePartsRedForAFifthOfASecond) {
  InimigoRobo& r = robo();
  rf::GameObject& bala = thing("Bala", "Bullet", {5, 1.6f, 0});
  r.onContactEnter(collider(bala));
  rf::Sprite& parte = *r.SpriteParts[0];
  // The red is there as soon as the contact returns, before a frame has passed; only the way back
  // to white takes time.
  EXPECT_EQ(parte.tint, (rf::Color{1, 0, 0, 1}));
  seconds(0.25);
  EXPECT_EQ(parte.tint, (rf::Color{1, 1, 1, 1}));
}

TEST_F(RoboTest, ABulletSpentOnTheShieldInTheSameStepDoesNotHurtTheRobot) {
  InimigoRobo& r = robo();
  rf::GameObject& bala = thing("Bala", "Bullet", {5, 1.6f, 0});
  // The shield switches off a bullet that it stops. If the robot's contact comes later in the same
  // step, the switched-off bullet is the only sign that the hit is spent.
  bala.setActive(false);
  r.onContactEnter(collider(bala));
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life);
}

TEST_F(RoboTest, ABrokenDamageNeitherHealsNorSpoilsTheFightAndABrokenSaveFallsBack) {
  InimigoRobo& r = robo();
  // Subtracting -500 would add life, and a NaN would stay in lifeAcaba for good, as every later
  // subtraction gives NaN again.
  for (float d : {-500.0f, NAN, INFINITY}) r.DiminuirVida(d);
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life);
  // A stored damage not above 0 is the shot's fallback, as on every target.
  store.setFloat("forca", -300);
  // Both kinds of unusable value are tried, a negative one and zero. The 300 and 800 expected
  // below are therefore the fallbacks, which happen to equal the values of the set-up.
  store.setFloat("forcaSuper", 0);
  r.onContactEnter(collider(thing("Bala", "Bullet", {5, 1.6f, 0})));
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life - 300);
  r.onContactEnter(collider(thing("Super", "SuperBullet", {5, 1.6f, 0})));
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life - 300 - 800);
}

TEST_F(RoboTest, TheDefeatFreesTheLevelGrantsTheExperienceAndRemovesTheRobot) {
  for (bool voando : {false, true}) {
    SCOPED_TRACE(voando ? "flying" : "running");
    fly(voando);
    ControlarGUI::nivel = 10;
    ControlarGUI::xp = 0;
    InimigoRobo& r = robo();
    r.ganhoXp = 200;
    // The Ref turns false once the robot is destroyed, which lets the test watch for its removal
    // without touching a dead object.
    rf::Ref<rf::GameObject> raiz(&r.gameObject());
    seconds(0.2);  // the clean-up has emptied the level
    ASSERT_EQ(count("Fim"), 0);
    // The hazards are made after the clean-up, so that only the defeat can switch them off.
    rf::GameObject& perigo = thing("Perigo", "Dead", {3, 0, 0});
    rf::GameObject& perigoNave = thing("PerigoNave", "DeadNave", {3, 0, 0});
    r.DiminuirVida(r.life);
    EXPECT_EQ(music->clip().value, "music-normal");
    EXPECT_FALSE(ControlarGUI::travarXp);
    EXPECT_FALSE(SpawnCenario::BossActive);
    EXPECT_EQ(perigo.activeSelf(), voando) << "the hazards of the present mode go";
    EXPECT_EQ(perigoNave.activeSelf(), !voando);
    EXPECT_TRUE(r.anim->getBool("Dead"));
    EXPECT_FLOAT_EQ(r.BarraVida->transform().localScale().x, 0);
    // 200 at level 10 arrives as 200 / 10 = 20, while the text beside the robot shows the
    // undivided +200.
    EXPECT_FLOAT_EQ(ControlarGUI::xp, 20);
    EXPECT_EQ(count("Fim"), 1) << "the chain restarts";
    rf::GameObject* ponto = r.gameObject().findChild("PontoXp");
    ASSERT_EQ(ponto->children().size(), 1u);
    rf::Ref<rf::GameObject> texto(ponto->child(0));
    EXPECT_EQ(texto->getComponentInChildren<rf::Text>()->text, "+200");
    // Hits after the defeat do nothing and the bullet flies on.
    rf::GameObject& bala = thing("Bala", "Bullet", {5, 1.6f, 0});
    r.onContactEnter(collider(bala));
    r.DiminuirVida(100);
    EXPECT_TRUE(bala.activeSelf());
    EXPECT_FLOAT_EQ(ControlarGUI::xp, 20);
    // The text is gone after 3.1 s, while the robot stays longer and is gone by 5.1 s.
    seconds(3.1);
    EXPECT_FALSE(texto);
    EXPECT_TRUE(raiz);
    seconds(2);
    EXPECT_FALSE(raiz);
    for (rf::GameObject* o : {&perigo, &perigoNave, &bala}) world.destroyImmediate(*o);
    // The second pass needs a level without leftovers: a remaining segment tagged Fim would keep
    // the defeat from asking for a new one.
    std::vector<rf::GameObject*> fim;
    world.findObjectsWithTag("Fim", fim);
    for (rf::GameObject* o : fim) world.destroyImmediate(*o);
  }
}

TEST_F(RoboTest, ARobotBeatenAsTheRunnerDiesStillFreesTheLevel) {
  InimigoRobo& r = robo();
  seconds(0.2);
  playerAnim->setBool("Dead", true);
  r.onContactEnter(collider(thing("Bala", "SuperBullet", {5, 1.6f, 0})));
  // The whole life is taken, which is enough whatever the hit before has left.
  r.DiminuirVida(r.life);
  EXPECT_TRUE(r.derrotado());
  EXPECT_FALSE(SpawnCenario::BossActive);
  EXPECT_FALSE(ControlarGUI::travarXp);
  EXPECT_FLOAT_EQ(ControlarGUI::xp, r.ganhoXp);
  EXPECT_EQ(music->clip().value, "music-normal");
}

TEST_F(RoboTest, WithSegmentsLeftTheDefeatAsksForNone) {
  InimigoRobo& r = robo();
  seconds(0.2);
  rf::GameObject& segmento = thing("Segmento", "Fim", {30, 0, 0});
  // One point more than the life: a blow that goes past zero is a defeat as well.
  r.DiminuirVida(r.life + 1);
  EXPECT_EQ(count("Fim"), 1);
  EXPECT_TRUE(segmento.activeSelf());
}

TEST_F(RoboTest, TheShieldRisesOnAboutOneShotInTwenty) {
  // A fixed seed makes the draws, and so the count of raises, the same on every run.
  rf::Random::seed(11);
  InimigoRobo& r = robo();
  Escudo& e = escudoDe(r);
  int subidas = 0;
  const int tiros = 400;
  for (int i = 0; i < tiros; ++i) {
    for (auto& b : SpawnBulletController::bulletInimigoRobô) b->setActive(false);
    // Zero serves as a mark: if the count equals maxBalas after the frame, this shot raised the
    // shield.
    e.contarBalas = 0;
    alvo(r, -2.7f);
    steps(1);
    subidas += e.contarBalas == e.maxBalas;  // the raise refills the count on its first frame
    // Lowers a raised shield and gives it 30 frames to come down, so that the next shot can raise
    // it anew.
    r.escudo->setTrigger("Desativar");
    steps(30);
  }
  // One in twenty of 400 shots is 20 raises; the bounds accept 11 to 39.
  EXPECT_GT(subidas, tiros / 40);
  EXPECT_LT(subidas, tiros / 10);
}

TEST_F(RoboTest, TheShieldAbsorbsItsCapacityBlinksAtFourOrFewerAndDrops) {
  InimigoRobo& r = robo();
  Escudo& e = escudoDe(r);
  EXPECT_EQ(e.maxBalas, 8);
  // The count and the capacity are both set, because a raise refills the count from maxBalas. Ten
  // leaves five hits, down to a count of 5, that must not blink.
  e.contarBalas = e.maxBalas = 10;
  r.AtivarEscudo();
  // The collider is switched on in the course of the raise, so the test waits before it looks.
  steps(20);
  ASSERT_TRUE(e.gameObject().getComponent<rf::Collider>()->enabled()) << "raised";
  for (int hit = 1; hit <= 10; ++hit) {
    SCOPED_TRACE(hit);
    rf::GameObject& bala = thing("Bala", hit % 2 ? "Bullet" : "BulletNave", {5, 1.6f, 0});
    e.onContactEnter(collider(bala));
    EXPECT_FALSE(bala.activeSelf());
    EXPECT_EQ(e.contarBalas, 10 - hit);
    bool escondido = false;
    // Blinking hides the sprite only part of the time, so it is looked at after each frame and one
    // hidden frame is enough.
    for (int i = 0; i < 15; ++i) {
      steps(1);
      escondido |= !e.sprite->visible;
    }
    // Hit 6 leaves 10 - 6 = 4 and starts the blinking, hit 9 leaves 1, and hit 10 leaves 0, where
    // the shield drops instead.
    EXPECT_EQ(escondido, hit >= 6 && hit < 10) << "it blinks from a count of 4 down to 1";
    world.destroyImmediate(bala);
  }
  EXPECT_TRUE(e.sprite->visible);
  steps(20);
  EXPECT_FALSE(e.gameObject().getComponent<rf::Collider>()->enabled()) << "dropped";
  EXPECT_FLOAT_EQ(r.lifeAcaba, r.life) << "the robot behind took nothing";
  // Past zero the shield only counts.
  e.onContactEnter(collider(thing("Bala", "Bullet", {5, 1.6f, 0})));
  EXPECT_EQ(e.contarBalas, -1);
  // The refill sets the count to maxBalas outright; added to the -1 it would give 9.
  e.ContadorBalas();
  EXPECT_EQ(e.contarBalas, 10);
}

TEST_F(RoboTest, ASuperShotDropsTheShieldAtOnceAndKeepsTheCount) {
  InimigoRobo& r = robo();
  Escudo& e = escudoDe(r);
  r.AtivarEscudo();
  steps(20);
  for (int i = 0; i < 5; ++i) e.onContactEnter(collider(thing("Bala", "Bullet", {5, 1.6f, 0})));
  // The template's 8 less five hits leaves 3, a count at which the shield blinks.
  ASSERT_EQ(e.contarBalas, 3);
  // A few frames let the blinking get under way before the super shot arrives.
  steps(7);
  rf::GameObject& super = thing("Super", "SuperBullet", {5, 1.6f, 0});
  e.onContactEnter(collider(super));
  EXPECT_EQ(e.contarBalas, 3);
  // The sprite must be shown again at once: a blink loop stopped while it was hidden would
  // otherwise leave it so.
  EXPECT_TRUE(e.sprite->visible);
  EXPECT_FALSE(super.activeSelf());
  for (int i = 0; i < 20; ++i) {
    steps(1);
    EXPECT_TRUE(e.sprite->visible) << "the blink loops were stopped";
  }
  EXPECT_FALSE(e.gameObject().getComponent<rf::Collider>()->enabled());
}

}  // namespace
