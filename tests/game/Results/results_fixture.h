#pragma once
// A campaign battle with its result screens: the shared battle fixture plus the
// scenes the leaving buttons open, the analytics log emptied, and helpers to
// end the battle and to switch the ad-shop boosts on.
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/ui.h>

#include <algorithm>
#include <string>

#include "../Battle/battle_fixture.h"
#include "Domain/DateTime.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameUI.h"
#include "Managers/Messages.h"
#include "Services/Analytics.h"
#include "Utils/ManagePrizes.h"
#include "scenes/Placeholders.h"

class ResultsTest : public BattleFixture {
 protected:
  // From the end of a battle: the 3 s wait, the veil and the particles.
  static constexpr double kToResult = 3.2;
  // From the end of a defeat with a revive offer until its countdown closed and the defeat was paid.
  static constexpr double kToRevivelessResult = 10.5;
  // From the end of a victory until the whole prize sequence (double-coins boost included) has run.
  static constexpr double kToVictoryEnd = 9;

  void SetUp() override {
    BattleFixture::SetUp();
    scenes::RegisterPlaceholders();
    ManagePrizes::SeedRandom(7);
  }

  // Builds the campaign battle of `level` and lets its objects start; a bonus
  // battle stays one.
  ManageGameUI* StartBattle(int level, int laps = 0) {
    const bool bonus = state->bonusLevel;
    PrepareCampaign(level, laps);
    state->bonusLevel = bonus;
    BuildBattle();
    StepFrames(1);
    ui = eng::FindObjectOfType<ManageGameUI>(true);
    return ui;
  }

  // The game clock is running and the boost was bought just now.
  void StartClock() {
    state->serverTime = DateTime::Utc(2026, 3, 2);
    state->realtimeSinceGetDate = 0;
  }
  void BuyDoubleCoins() {
    StartClock();
    state->adShop.SetLastPurchaseDoubleCoins(*state->GetCurrentTime());
  }
  void BuyDoubleExp() {
    StartClock();
    state->adShop.SetLastPurchaseDoubleExp(*state->GetCurrentTime());
  }

  static void Win() { Post(Msg::GameSuccess); }
  static void Lose(int reason = Msg::GAME_OVER_FORTRESS_DESTROYED) { Post(Msg::GameOver, reason); }

  static bool Active(const eng::Ref<eng::GameObject>& obj) { return obj && obj->activeInHierarchy(); }
  static bool Logged(const std::string& event) {
    const auto names = Analytics::eventNames();
    return std::find(names.begin(), names.end(), event) != names.end();
  }
  static int CallsOf(const std::string& operation) {
    return int(std::count_if(EventListenersChallenges::calls.begin(), EventListenersChallenges::calls.end(),
                             [&](const auto& c) { return c.operation == operation; }));
  }
  static bool ChallengeEventSeen(ChallengeTypes type) {
    return std::any_of(Challenges::recordedEvents.begin(), Challenges::recordedEvents.end(),
                       [&](const ChallengeEvent& e) { return e.eventType == type; });
  }

  ManageGameUI* ui = nullptr;
};
