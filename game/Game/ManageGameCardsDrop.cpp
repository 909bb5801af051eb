/*
 * Drops card pickups from a pool that Start fills. One instance registers itself in Awake; a later
 * duplicate destroys itself, and the checks in Start and OnDestroy keep it from filling a pool or
 * clearing the registration. A successful drop roll then shows one pickup.
 */
#include "Game/ManageGameCardsDrop.h"

#include "Game/GameCard.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/PooledObject.h"
#include "Managers/EstadoJuego.h"
#include "Utils/Utils.h"

void ManageGameCardsDrop::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Destroy(this);
    return;
  }
  Instance = this;
}

void ManageGameCardsDrop::Start() {
  if (Instance.get() == this) MakePool();
}

void ManageGameCardsDrop::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void ManageGameCardsDrop::MakePool() {
  PooledObject::Fill(gameCardsPool, gameCardsContainer.get(), gameCardPrefab, NUM_GAME_CARDS_TO_GENERATE);
}

void ManageGameCardsDrop::InstantiateGameCard(eng::Vector3 position) {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const float chance = (state ? state->equipment.probEnemyDropCard : 0.f) +
                       ManageGameUsedCards::GetExtraProbEnemyDropCard(true);
  // The roll comes first, so it is made even when isFirstTime then blocks the drop.
  if (!Utils::ProbabilityCheck(chance) || (state && state->isFirstTime)) return;
  eng::GameObject* card = PooledObject::HandOut(gameCardsPool, gameCardsHandOut, actualGameCardToGenerate);
  if (!card) return;
  lastSpawnedGameCard = card;
  if (auto* gc = card->GetComponent<GameCard>()) gc->SetValues(position);
  card->SetActive(true);
}
