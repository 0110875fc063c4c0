// The dragon boss on the game's own templates: the templates, the timed
// entrance, movement and the attack choice, the fire breath, the fire balls,
// damage and phases, and the defeat with the removal of the copy.

#include "bosses/BossDrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../level/LevelFixture.h"
#include "BossFixture.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "progress/ControlarGUI.h"

namespace bosstest {
namespace {

// Brings a dragon to the state a test needs: dragao places a copy of a template, lutando also lets
// its entrance run out, and tiro makes a bullet meet it. Time moves only when a test asks for it
// through steps, seconds or a frame of the world.
class BossDragTest : public BossFixture {
 protected:
  // A copy of "BossDragon n" in the view; `life`, when given, replaces the
  // template's Life and start life before the copy is made.
  BossDrag& dragao(int n = 1, float life = 0) {
    rf::GameObject* t = world.loadTemplate("BossDragon " + std::to_string(n));
    EXPECT_NE(t, nullptr) << world.lastError();
    BossDrag* modelo = t->getComponentInChildren<BossDrag>();
    // Both values are set so that the copy starts with full life; changing one alone would start
    // it hurt or above its maximum.
    if (life > 0) modelo->Life = modelo->lifeAcaba = life;
    rf::GameObject& copia = world.instantiate(*t, {10, 2, 0}, 0);
    // The component is looked up among the children too, so it need not sit on the root. The root
    // is kept because it is what a test destroys, or sees vanish after the defeat.
    raiz = &copia;
    return *copia.getComponentInChildren<BossDrag>();
  }
  // The entrance is over: the dragon fights.
  BossDrag& lutando(int n = 1, float life = 0) {
    BossDrag& d = dragao(n, life);
    // The fight begins four seconds after the start; the rest is a margin for the step length.
    seconds(4.05);
    EXPECT_TRUE(d.comecar);
    return d;
  }
  // A fresh bullet of a kind at the dragon, handed to its contact step.
  rf::GameObject& tiro(BossDrag& d, const char* tag) {
    // The bullet is handed over directly, so a hit does not depend on the physics finding the
    // contact.
    rf::GameObject& b = thing(tag, tag, d.transform().position());
    d.onContactEnter(*b.getComponent<rf::Collider>());
    return b;
  }
  static int bolasLigadas() {
    int n = 0;
    // Adds 1 for each ball that is switched on; an empty pool entry counts as 0 and is not
    // dereferenced.
    for (auto& b : SpawnBulletController::bulletFogo) n += b && b->activeSelf();
    return n;
  }
  rf::Ref<rf::GameObject> raiz;
};

TEST_F(BossDragTest, EachTemplateIsStrongerFasterAndLooksDifferentFromTheLast) {
  // The pause has to shrink from template to template, so it starts from a huge value, while the
  // others have to grow and start from 0.
  float life = 0, xp = 0, speed = 0, pausa = 1e9f, largura = 0;
  std::string desenhos;
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    rf::GameObject* t = world.loadTemplate("BossDragon " + std::to_string(n));
    ASSERT_NE(t, nullptr) << world.lastError();
    const BossDrag* d = t->getComponentInChildren<BossDrag>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->gameObject().tag(), "FimDrag");
    EXPECT_EQ(d->lifeAcaba, d->Life);
    EXPECT_GT(d->Life, life);
    EXPECT_GT(d->GanhoXp, xp);
    EXPECT_GT(d->speed, speed);
    EXPECT_LT(d->seconds, pausa);
    ASSERT_EQ(d->sprite.size(), 2u);
    ASSERT_TRUE(d->sprite[0] && d->Barra && d->spawn && d->fire && d->fogo && d->play && d->anim && d->pai);
    EXPECT_GT(d->sprite[0]->size.x, largura);
    // The pictures used so far are collected in one string, with a blank after each to keep names
    // from running together. An empty name would fail here too, since it is found in any string.
    EXPECT_EQ(desenhos.find(d->sprite[0]->picture.value), std::string::npos);
    life = d->Life, xp = d->GanhoXp, speed = d->speed, pausa = d->seconds, largura = d->sprite[0]->size.x;
    desenhos += d->sprite[0]->picture.value + " ";
  }
}

TEST_F(BossDragTest, TheEntranceLocksTheGunsRoarsAtTwoFlamesAtThreeAndFightsAtFour) {
  ready->addComponent<leveltest::ActivationSpot>();
  // The list is shared and static, so it is emptied after the spot has been added; what it holds
  // afterwards comes from the dragon's start.
  leveltest::ActivationSpot::seen().clear();
  BossDrag& d = dragao();
  EXPECT_EQ(leveltest::ActivationSpot::seen().size(), 1u) << "the Ready? banner switched off and on";
  EXPECT_TRUE(SpawnCenario::BossActive);
  EXPECT_TRUE(ControlarGUI::travarXp);
  EXPECT_EQ(music->clip().value, "music-boss");
  EXPECT_TRUE(d.trans->activeSelf());
  // 2250 and 1500 are 75 and 50 percent of 3000.
  EXPECT_FLOAT_EQ(d.porcent75, 2250);
  EXPECT_FLOAT_EQ(d.porcent50, 1500);
  steps(1);
  EXPECT_TRUE(d.invuneravel);
  EXPECT_TRUE(SpawnBulletController::travar);
  EXPECT_NE(d.sprite[0]->tint.b, 1.0f) << "the golden flash";

  // Each row gives the state expected at a time since the start. The times lie 0.1 s beside the
  // changes at two, three and four seconds, so that the rounding to whole steps cannot tip a row.
  struct Momento {
    double em;
    bool abrir, tremer, chama, comecar, travar;
  };
  // clang-format off
  const Momento momentos[] = {
    {1.9, false, false, false, false, true},
    {2.1, true,  true,  false, false, true},
    {3.1, true,  true,  true,  false, true},
    {4.1, false, false, false, true,  false},
  };
  // clang-format on
  double agora = kStep;
  for (const Momento& m : momentos) {
    SCOPED_TRACE(m.em);
    // Only the difference to the previous row is run: 1.9 s less the one step already made, then
    // 0.2, 1.0 and 1.0.
    seconds(m.em - agora);
    agora = m.em;
    // Once the fight has begun this is false whatever the animator holds, so the last row says
    // nothing about the flag itself.
    EXPECT_EQ(d.animDrag->getBool("Abrir") && !d.comecar, m.abrir);
    EXPECT_EQ(rigAnim->getBool("Tremer"), m.tremer);
    EXPECT_EQ(d.fire->activeSelf(), m.chama);
    EXPECT_EQ(d.comecar, m.comecar);
    EXPECT_EQ(SpawnBulletController::travar, m.travar);
    EXPECT_EQ(d.invuneravel, !m.comecar);
  }
  EXPECT_EQ(played("boss-roar"), 1);
  // The character stands at 0 on foot: the roar aims at the band's own height.
  EXPECT_FLOAT_EQ(d.transy, -0.2f);
  // No segment was left: the arena came in while running.
  EXPECT_TRUE(arena->activeSelf());
  seconds(0.2);
  EXPECT_EQ(d.sprite[0]->tint.b, 1.0f) << "white again once vulnerable";
}

TEST_F(BossDragTest, InFlightTheRoarAimsAtTheShipAndTheArenaStaysAway) {
  fly(true);
  player->transform().setPosition({0, 9.3f, 0});
  BossDrag& d = lutando();
  // 9.3 lies above the height bands, and the target is the ship's own height.
  EXPECT_FLOAT_EQ(d.transy, 9.3f);
  EXPECT_FALSE(arena->activeSelf());
  EXPECT_TRUE(SpawnCenario::chaveBoss) << "the arena waits for the landing";
}

TEST_F(BossDragTest, HeightBandsOfTheAttacksAndOfTheRoar) {
  struct Caso {
    float y, ataque, rugido;
  };
  // The lower edge belongs to a band and the upper one to the next: 0.19 still gives -0.35, and
  // 0.2 gives 1.65. From 5 upwards and below -4 the height comes back unchanged. Attack and roar
  // differ by 0.15 in the two middle bands.
  for (Caso c : {Caso{-4, -2.5f, -2.5f}, Caso{-1.6f, -2.5f, -2.5f}, Caso{-1.5f, -0.35f, -0.2f},
                 Caso{0.19f, -0.35f, -0.2f}, Caso{0.2f, 1.65f, 1.8f}, Caso{2.3f, 3.7f, 3.7f},
                 Caso{4.99f, 3.7f, 3.7f}, Caso{5, 5, 5}, Caso{-4.1f, -4.1f, -4.1f}}) {
    SCOPED_TRACE(c.y);
    EXPECT_FLOAT_EQ(BossDrag::alturaAtaque(c.y), c.ataque);
    EXPECT_FLOAT_EQ(BossDrag::alturaRugido(c.y), c.rugido);
  }
}

TEST_F(BossDragTest, ItClosesOnTheTargetVerticallyAndAttacksOnArrival) {
  BossDrag& d = lutando();
  d.speed = 3;
  d.transy = 4;
  const rf::Vec3 antes = d.transform().position();
  world.frame(kStep);
  const rf::Vec3 depois = d.transform().position();
  // A step covers a share of the remaining distance, kStep times the speed of 3, so the dragon
  // slows down as it gets near the target.
  EXPECT_NEAR(depois.y, antes.y + (4 - antes.y) * kStep * 3, 1e-4);
  EXPECT_FLOAT_EQ(depois.x, antes.x);

  playerAnim->setBool("Dead", true);  // a dead character stops the fight where it is
  seconds(0.5);
  EXPECT_FLOAT_EQ(d.transform().position().y, depois.y);
  playerAnim->setBool("Dead", false);

  fly(true);  // in flight the ship's rate counts
  // speed is still 3, so standing still shows that it is not used in flight.
  d.speedNave = 0;
  seconds(0.2);
  EXPECT_FLOAT_EQ(d.transform().position().y, depois.y);
}

TEST_F(BossDragTest, SevenAttacksInEightAreFireBallsAndOneIsTheBreath) {
  BossDrag& d = lutando();
  rf::Random::seed(12);
  int sopros = 0;
  const int vezes = 800;
  for (int i = 0; i < vezes; ++i) {
    // Each round begins anew: no routine of the last attack is left running, the dragon is ready,
    // and its target is its own height, so it has already arrived and attacks within this one
    // frame.
    d.stopAllRoutines();
    d.comecar = true;
    d.disp = true;
    d.transy = d.transform().position().y;
    d.onFrame();
    EXPECT_FALSE(d.disp);
    sopros += !d.comecar;  // only the breath stops the dragon
  }
  // One in eight of 800 is 100, with a standard deviation of about 9, so 35 leaves plenty of room.
  // The fixed seed makes the count repeatable.
  EXPECT_NEAR(sopros, vezes / 8, 35);
}

TEST_F(BossDragTest, TheBreathBurnsFiveSecondsWhileTheDragonCannotBeHurt) {
  BossDrag& d = lutando();
  d.stopAllRoutines();
  d.seconds = 0.5f;
  // Started by hand, the breath does not depend on the random choice. Its first part runs at once,
  // up to the first wait, so the state can be checked without a step.
  d.startRoutine(d.DispararFogo());
  EXPECT_TRUE(d.invuneravel);
  EXPECT_FALSE(d.comecar);
  EXPECT_TRUE(rigAnim->getBool("Tremer"));
  seconds(1.1);
  EXPECT_TRUE(d.fogo->activeSelf());
  const float vida = d.lifeAcaba;
  // Both ways of doing damage are tried, the contact with a bullet and the direct call.
  tiro(d, "Bullet");
  d.DiminuirVida(100);
  EXPECT_EQ(d.lifeAcaba, vida);
  seconds(5);
  EXPECT_FALSE(d.fogo->activeSelf());
  EXPECT_FALSE(rigAnim->getBool("Tremer"));
  // A second after the flames, the pause of 0.5 set above, and a margin of 0.1.
  seconds(1.0 + 0.5 + 0.1);
  EXPECT_FALSE(d.invuneravel);
  EXPECT_TRUE(d.comecar);
  EXPECT_TRUE(d.disp);
}

TEST_F(BossDragTest, FireBallsComeInTurnWithTheTagAndLayerOfTheMode) {
  BossDrag& d = lutando();
  // No routine may throw a ball of its own here, as it would move the turn on. The pool is used in
  // the order 1, 2, 0 and round again, so the rows depend on their order.
  d.stopAllRoutines();
  struct Caso {
    bool voando;
    float transy;
    int entrada;  // the pool entry thrown
    const char* tag;
    int camada;  // -1: the ball keeps the layer it had
  };
  // clang-format off
  const Caso casos[] = {
    {false, -2.5f,  1, "Dead",     0},
    {false, -0.35f, 2, "Dead",     10},
    {false, 1.65f,  0, "Dead",     11},
    {false, 3.7f,   1, "Dead",     14},
    {false, 1.8f,   2, "Dead",     -1},
    {true,  3.7f,   0, "DeadNave", 0},
  };
  // clang-format on
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.transy);
    fly(c.voando);
    d.transy = c.transy;
    for (auto& b : SpawnBulletController::bulletFogo) {
      b->setActive(false);
      // Layer 7 is not among the expected ones, so a ball that still has it was not given a layer.
      // This happens at 1.8, a height of the roar that is none of the attack's.
      b->setLayer(7);
    }
    d.Shoot();
    ASSERT_EQ(bolasLigadas(), 1);
    rf::GameObject* bola = SpawnBulletController::bulletFogo[c.entrada].get();
    EXPECT_TRUE(bola->activeSelf());
    EXPECT_EQ(bola->tag(), c.tag);
    EXPECT_EQ(bola->layer(), c.camada < 0 ? 7 : c.camada);
    const rf::Vec3 boca = d.spawn->transform().position(), em = bola->transform().position();
    EXPECT_FLOAT_EQ(em.x, boca.x);
    EXPECT_FLOAT_EQ(em.y, boca.y);
  }
  // Not active (the roar, the breath): no ball, no sound.
  d.comecar = false;
  for (auto& b : SpawnBulletController::bulletFogo) b->setActive(false);
  d.Shoot();
  d.AudioShoot();
  EXPECT_EQ(bolasLigadas(), 0);
  EXPECT_EQ(played("dragon-shot"), 0);
}

TEST_F(BossDragTest, EachKindOfHitTakesItsDamageWithItsEffects) {
  // The two strengths differ, so the damage in a row shows which of them was used.
  store.setFloat("forca", 300);
  store.setFloat("forcaSuper", 800);
  struct Caso {
    const char* tag;
    bool voando;
    float dano;
    bool balaDesligada;
  };
  // clang-format off
  const Caso casos[] = {
    {"Bullet",      false, 300, true},
    {"BulletNave",  true,  300, true},
    {"SuperBullet", false, 800, true},
    {"Explosao",    false, 0,   false},
    {"Dead",        false, 0,   false},
  };
  // clang-format on
  BossDrag& d = lutando();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tag);
    fly(c.voando);
    const float antes = d.lifeAcaba;
    rf::GameObject& b = tiro(d, c.tag);
    EXPECT_FLOAT_EQ(d.lifeAcaba, antes - c.dano);
    EXPECT_EQ(!b.activeSelf(), c.balaDesligada);
    // The bar shrinks in proportion: with 2700 of 3000 left it has nine tenths of its full width.
    EXPECT_NEAR(d.Barra->transform().localScale().x, d.lifeAcaba * d.MaxBarra / d.Life, 1e-4);
    // A bullet that did no damage is still on, and would otherwise stay at the dragon during the
    // next rows.
    b.setActive(false);
  }
  // The laser: its own damage, no explosion; a damage that is no number changes nothing.
  const float antes = d.lifeAcaba;
  // Called by name with its argument, so the lookup of the operation is tested together with its
  // effect.
  EXPECT_TRUE(rf::callOperation(d.gameObject(), "BossDrag", "DiminuirVida", 25.0f));
  EXPECT_FLOAT_EQ(d.lifeAcaba, antes - 25);
  // Subtracting a NaN would make the life a NaN for good, and no later comparison with 0 could end
  // the fight.
  d.DiminuirVida(std::nanf(""));
  EXPECT_FLOAT_EQ(d.lifeAcaba, antes - 25);
  EXPECT_EQ(d.sprite[0]->tint, (rf::Color{1, 0, 0, 1}));
  seconds(0.25);
  EXPECT_EQ(d.sprite[0]->tint, (rf::Color{1, 1, 1, 1}));

  d.invuneravel = true;
  rf::GameObject& b = tiro(d, "Bullet");
  EXPECT_FLOAT_EQ(d.lifeAcaba, antes - 25);
  EXPECT_TRUE(b.activeSelf()) << "a bullet meeting an invulnerable dragon flies on";
}

TEST_F(BossDragTest, PhasesComeOnlyToADragonAboveAThousandAndTheLaserSpeedsBothRates) {
  // With 2000 life the limits are 1500 and 1000. A hit down to 1450 brings phase 2 and 1.5 times
  // the speed; one down to 990 brings phase 3 and another factor, 1.1 for bullets (1.65) or 1.2
  // for the laser (1.8). A single hit down to 900 passes both limits at once. With 1000 life the
  // dragon stays in phase 1 even at 400.
  struct Caso {
    const char* nome;
    float life;
    bool laser;
    float primeiro, segundo;  // life after the first and the second hit
    int caso1, caso2;
    // A seconds2 of -1 means that the pause keeps its start value.
    float speed1, speed2, nave2, seconds2;  // rates as multiples of the start rates
  };
  // clang-format off
  const Caso casos[] = {
    {"balas",       2000, false, 1450, 990,  2, 3, 1.5f, 1.65f, 1.0f, 0},
    {"laser",       2000, true,  1450, 990,  2, 3, 1.5f, 1.8f,  1.8f, 0},
    {"um golpe",    2000, false, 900,  800,  3, 3, 1.65f, 1.65f, 1.0f, 0},
    {"mil de vida", 1000, false, 700,  400,  1, 1, 1.0f, 1.0f,  1.0f, -1},
  };
  // clang-format on
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    rf::LogCapture log;
    BossDrag& d = lutando(1, c.life);
    const float speed = d.speed, nave = d.speedNave, pausa = d.seconds;
    // Takes the life to be left and works out the damage, 550 and then 460 in the first row. The
    // bullet's strength is stored just before the hit, so the dragon must read it at the contact.
    auto golpe = [&](float ate) {
      const float dano = d.lifeAcaba - ate;
      if (c.laser) {
        d.DiminuirVida(dano);
      } else {
        store.setFloat("forca", dano);
        tiro(d, "Bullet");
      }
    };
    golpe(c.primeiro);
    EXPECT_EQ(d.caso, c.caso1);
    EXPECT_NEAR(d.speed, speed * c.speed1, 1e-3);
    golpe(c.segundo);
    EXPECT_EQ(d.caso, c.caso2);
    EXPECT_NEAR(d.speed, speed * c.speed2, 1e-3);
    EXPECT_NEAR(d.speedNave, nave * c.nave2, 1e-3);
    EXPECT_FLOAT_EQ(d.seconds, c.seconds2 < 0 ? pausa : c.seconds2);
    // For the laser each line has to appear exactly once. For the other rows this says only that
    // the pair is not there.
    const bool linhas = std::count(log.lines().begin(), log.lines().end(), "um pouco forte") == 1 &&
                        std::count(log.lines().begin(), log.lines().end(), "um pouco mais forte") == 1;
    EXPECT_EQ(linhas, c.laser);
    // The dragon is removed, and a step is run, before the next row places its own.
    world.destroy(*raiz);
    steps(1);
  }
}

TEST_F(BossDragTest, TheDefeatFreesTheLevelGrantsExperienceAndTheDeathAnimationRemovesTheDragon) {
  BossDrag& d = lutando(2);
  ControlarGUI::nivel = 8;
  ControlarGUI::xp = 0;
  rf::GameObject& perigo = thing("Espinho", "Dead");
  rf::GameObject& noAr = thing("Mina", "DeadNave");
  // The removal destroys the dragon and leaves d dangling, so after it the test looks only at ref,
  // raiz and static values.
  rf::Ref<BossDrag> ref(&d);
  // Ten more than is left: the bar must stop at 0 and not turn negative.
  d.DiminuirVida(d.lifeAcaba + 10);

  EXPECT_EQ(music->clip().value, "music-normal");
  EXPECT_FALSE(ControlarGUI::travarXp);
  EXPECT_FALSE(SpawnCenario::BossActive);
  // On foot the objects tagged "Dead" are cleared away, while the "DeadNave" ones stay.
  EXPECT_FALSE(perigo.activeSelf());
  EXPECT_TRUE(noAr.activeSelf());
  EXPECT_TRUE(d.derrotado());
  EXPECT_EQ(d.Barra->transform().localScale().x, 0);
  EXPECT_FLOAT_EQ(ControlarGUI::xp, d.GanhoXp / 8);
  rf::GameObject* texto = world.findObject("Ganho Xp Boss(Clone)");
  ASSERT_NE(texto, nullptr);
  // The label shows the dragon's own number, before the division by the level.
  EXPECT_EQ(texto->getComponentInChildren<rf::Text>()->text,
            "+" + std::to_string(static_cast<int>(d.GanhoXp)));
  // No segment was left: the stream restarts at once.
  EXPECT_EQ(count("Fim"), 1);

  // Defeated: no more damage, but it still moves until its death animation ends.
  const float vida = d.lifeAcaba;
  d.DiminuirVida(5);
  EXPECT_EQ(d.lifeAcaba, vida);
  // The shaking is switched on by hand, to see that the removal of the dragon ends it.
  rigAnim->setBool("Tremer", true);
  seconds(2.5);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(raiz);
  EXPECT_FALSE(rigAnim->getBool("Tremer"));
  EXPECT_EQ(count("Fim"), 1) << "segments were there when it went: none more asked for";
  EXPECT_EQ(BossDrag::vencidos, 1);
}

TEST_F(BossDragTest, ADragonBeatenWhileTheRunnerDiesStillFreesTheLevel) {
  BossDrag& d = lutando();
  playerAnim->setBool("Dead", true);
  // With the run stopped no new segment appears, unlike in the test above, where the defeat placed
  // one.
  PlayerController::SpeedGlobal = 0;
  // Damage of exactly the remaining life is enough: a life of 0 is a defeat.
  d.DiminuirVida(d.lifeAcaba);
  EXPECT_FALSE(SpawnCenario::BossActive);
  EXPECT_FALSE(ControlarGUI::travarXp);
  EXPECT_EQ(count("Fim"), 0) << "a stopped run places nothing";
  seconds(2.5);
  EXPECT_FALSE(raiz);
}

}  // namespace
}  // namespace bosstest
