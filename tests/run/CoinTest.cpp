/*
 * Checks that creating a Coin overwrites the stored total with 11343, whether it was lower (5) or
 * higher (20000) before.
 */
#include "RunFixture.h"
#include "run/Coin.h"

using namespace runtest;

namespace {

using CoinTest = RunFixture;

TEST_F(CoinTest, CoinSetsTheStoredTotalEachTimeItIsCreated) {
  store.setFloat("Coins", 5);
  world.createObject("Loja").addComponent<Coin>();
  EXPECT_EQ(store.getFloat("Coins"), 11343);
  store.setFloat("Coins", 20000);
  world.createObject("Loja 2").addComponent<Coin>();
  EXPECT_EQ(store.getFloat("Coins"), 11343);
}

}  // namespace
