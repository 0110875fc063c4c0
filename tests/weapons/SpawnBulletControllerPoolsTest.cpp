// The shared pools: built at creation from the seven templates, first-free
// and cyclic getters, counters across runs.
#include <span>
#include <vector>

#include "ArmaFixture.h"
#include "platform/Ref.h"

using namespace armatest;

namespace {

using Pool = std::span<const rf::Ref<rf::GameObject>>;

// One row per pool: the template name that copies carry before "(Clone)", a view that owns
// nothing, and the getter under test. The tests call pools() afresh, so the views are taken from
// the pools as they stand at that moment.
struct PoolCase {
  const char* templ;
  Pool pool;
  rf::GameObject* (*firstFree)();  // null for the pools served otherwise
};

// The order matters: the creation test walks its list of sizes in step with these rows, so a pool
// added or moved here needs the same change there. Rows with a null getter are skipped by the
// first-free test.
std::vector<PoolCase> pools() {
  using S = SpawnBulletController;
  return {{"BolaFogo", S::bulletFogo, nullptr},
          {"Missil", S::bulletMissil, &S::poolMissil},
          {"Meteoro", S::bulletMeteoro, &S::poolMeteoro},
          {"Explosion", S::explosion, &S::poolExplosion},
          {"ExplosionMeteoro", S::explosionMeteoro, &S::poolExplosionMeteoro},
          {"ExplosionBala", S::explosionBala, nullptr},
          {"BulletInimigo", S::bulletInimigoRobô, &S::poolBulletInimigo}};
}

// Compares addresses, so two copies of one template count as different objects. Both negative
// answers differ from every real index, which lets a failed expectation tell "none" from "an
// object of another pool".
int indexIn(Pool pool, const rf::GameObject* o) {
  for (size_t i = 0; i < pool.size(); ++i)
    if (pool[i].get() == o) return static_cast<int>(i);
  return o ? -2 : -1;  // -1: none, -2: not from this pool
}

void setAll(Pool pool, bool on) {
  for (const auto& r : pool) r->setActive(on);
}

// A fresh program: the bullet-explosion counter has never moved.
class PoolsFreshProgram : public ArmaFixture {
  // The counter is static and keeps its value from one test to the next in the same program. The
  // turn test expects index 1 first, which holds only when the count starts at 0.
  void prepare() override { SpawnBulletController::conteExplosion = 0; }
};

TEST_F(PoolsFreshProgram, CreationCopiesEachTemplateSwitchedOffAtItsPlace) {
  // Sizes in the order of the rows of pools().
  const size_t sizes[] = {3, 10, 6, 4, 4, 10, 6};
  int k = 0;
  for (const PoolCase& c : pools()) {
    SCOPED_TRACE(c.templ);
    ASSERT_EQ(c.pool.size(), sizes[k++]);
    for (const auto& r : c.pool) {
      ASSERT_NE(r.get(), nullptr);
      EXPECT_EQ(r->name(), std::string(c.templ) + "(Clone)");
      EXPECT_FALSE(r->activeSelf());
      EXPECT_EQ(r->parent(), nullptr);
      EXPECT_EQ(r->transform().position(), (rf::Vec3{2, 3, 0}));
    }
  }
  // Both bullet counters step before they pick, so -1 makes the first call give index 0.
  EXPECT_EQ(gun->conte, -1);
  EXPECT_EQ(gun->conteSuper, -1);
}

TEST_F(PoolsFreshProgram, FirstFreeGivesTheLowestSwitchedOffObjectOrNone) {
  for (const PoolCase& c : pools()) {
    if (!c.firstFree) continue;
    SCOPED_TRACE(c.templ);
    // Asking does not switch the object on. Until the caller does so, the same object is handed
    // out again.
    EXPECT_EQ(indexIn(c.pool, c.firstFree()), 0);  // a quiet pool: index 0, again and again
    EXPECT_EQ(indexIn(c.pool, c.firstFree()), 0);
    setAll(c.pool, true);
    EXPECT_EQ(c.firstFree(), nullptr);
    // Index 2 exists in each pool tested here, as the smallest has 4 entries. Freeing 1 after 2
    // was found shows that the search starts at the bottom each time and does not go on from the
    // last hit.
    c.pool[2]->setActive(false);
    EXPECT_EQ(indexIn(c.pool, c.firstFree()), 2);
    c.pool[1]->setActive(false);
    EXPECT_EQ(indexIn(c.pool, c.firstFree()), 1);
    setAll(c.pool, false);
  }
}

TEST_F(PoolsFreshProgram, BulletExplosionsComeInTurnAndTheTurnOutlivesTheRun) {
  setAll(SpawnBulletController::explosionBala, true);  // in use or not: the turn decides
  // The count steps from 0 before the pick, so 1 comes first and 0 comes tenth. The eleventh call
  // leaves the turn at 1.
  const int want[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
  for (int w : want)
    EXPECT_EQ(indexIn(SpawnBulletController::explosionBala, SpawnBulletController::poolExplosionBala()), w);
  // Moves both bullet counters off -1, so that finding -1 after the reload proves they began anew.
  gun->GetBullet();
  gun->GetBulletSuper();

  // A new run: new pools and bullet counters, the explosion turn goes on.
  // By handle: a new object may well take the old one's address.
  const rf::Ref<rf::GameObject> old(SpawnBulletController::explosionBala[0].get());
  ASSERT_TRUE(world.loadSceneNow("Arma")) << world.lastError();
  auto* again = world.findObject("Arma")->getComponent<SpawnBulletController>();
  EXPECT_FALSE(old) << "the old run's explosions went with its scene";
  for (const auto& e : SpawnBulletController::explosionBala)
    EXPECT_TRUE(e) << "the new pool holds live copies";
  EXPECT_EQ(again->conte, -1);
  EXPECT_EQ(again->conteSuper, -1);
  // The last index given before the reload was 1, so the new pool is entered at 2.
  EXPECT_EQ(indexIn(SpawnBulletController::explosionBala, SpawnBulletController::poolExplosionBala()), 2);
}

TEST_F(PoolsFreshProgram, RunnerBulletsComeInTurnBusyOrNot) {
  // With all ten switched on, a getter that looked for a free bullet would fail the sequence
  // below.
  for (int i = 0; i < 10; ++i) bala(i)->setActive(true);
  for (int w : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) EXPECT_EQ(gun->GetBullet(), bala(w)) << w;
  for (int w : {0, 1, 2, 0}) EXPECT_EQ(gun->GetBulletSuper(), superBala(w)) << w;
}

TEST_F(PoolsFreshProgram, ShortBulletListsGiveNoneForTheMissingEntries) {
  // Only the lists shrink; the turns still run over 10 and 3 places. Calls 0 to 3 give bullets, 4
  // to 9 point past the list and give none, and call 10 is back at index 0.
  gun->bulletList.resize(4);
  gun->bulletSuperList.resize(1);
  std::vector<rf::GameObject*> got;
  for (int i = 0; i < 11; ++i) got.push_back(gun->GetBullet());
  EXPECT_EQ(got[3], gun->bulletList[3].get());
  for (int i = 4; i < 10; ++i) EXPECT_EQ(got[i], nullptr) << i;
  EXPECT_EQ(got[10], gun->bulletList[0].get());
  EXPECT_NE(gun->GetBulletSuper(), nullptr);
  EXPECT_EQ(gun->GetBulletSuper(), nullptr);
}

// Templates that are gone leave empty slots: every getter answers none.
TEST(PoolsWithoutTemplates, EveryGetterAnswersNone) {
  // A bare world without the fixture's scene, so the controller finds no templates to copy.
  rf::World world;
  rf::GameObject& o = world.createObject("Arma");
  o.addComponent<SpawnBulletController>();
  for (const PoolCase& c : pools()) {
    for (const auto& r : c.pool) EXPECT_EQ(r.get(), nullptr) << c.templ;
    if (c.firstFree) {
      EXPECT_EQ(c.firstFree(), nullptr) << c.templ;
    }
  }
  // The turn is not reset in this test and may stand anywhere, but with every slot empty the
  // answer is the same.
  EXPECT_EQ(SpawnBulletController::poolExplosionBala(), nullptr);
}

}  // namespace
