/*
 * Adds a touched coin pack to the battle's coin count, if a counter exists.
 */
#include "Game/GameCoin.h"

#include "Game/ManageGameCoins.h"

void GameCoin::Count() {
  if (ManageGameCoins::Instance) ManageGameCoins::Instance->CollectCoin();
}
