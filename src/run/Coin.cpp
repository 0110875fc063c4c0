/*
 * Overwrites the stored coin total at creation, whatever was saved before.
 */
#include "run/Coin.h"

#include "game/StoredKeys.h"
#include "platform/Describe.h"

RF_COMPONENT(Coin)

void Coin::describe(rf::TypeBuilder<Coin>&) {}

void Coin::onCreate() { rf::settings().setFloat(StoredKeys::Coins, 11343); }
