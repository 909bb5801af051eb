/*
 * Adds a touched card to the battle's running card count, if a counter exists.
 */
#include "Game/GameCard.h"

#include "Game/ManageGameCardsDrop.h"

void GameCard::Count() {
  if (ManageGameCardsDrop::Instance) ManageGameCardsDrop::Instance->CollectCard();
}
