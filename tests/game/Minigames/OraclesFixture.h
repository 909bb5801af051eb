#pragma once
// The Oracles opened from the menu's treasures zone as a player would, on a
// clock read at 10:00, with helpers that pick a prize or the death card of
// the hand on the table and let the game's timed steps run.
#include <algorithm>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "UI/Oracles/CanvasOraclesEffects.h"
#include "UI/Oracles/ManageCanvasOracles.h"
#include "game/Menu/RewardsFixture.h"
#include "scenes/OraclesScene.h"

class OraclesTest : public RewardsTest {
 protected:
  static constexpr const char* kCanvas = "CanvasOracles";
  static constexpr const char* kCards = "CanvasOracles/OracleCanvas/BaseCards/Card_";

  // A player who has seen the first-visit dialog, unless `firstVisit`.
  EstadoJuego* Player(bool firstVisit = false, int language = 1) {
    EstadoJuego* state = State(language);
    state->isFirstTimeWarriors = firstVisit;
    return state;
  }

  // The menu, its treasures zone and the Oracles entry; the controller.
  ManageCanvasOracles* Open() {
    if (!eng::GameObject::FindByName("ManageMainScene")) {
      if (!OpenMenu() || !GoTo("Tesoros")) return nullptr;
    }
    SetClock(kTen);
    if (!OpenFromMenu("ButtonOracles", scenes::kOraclesScene)) return nullptr;
    return Screen();
  }
  static ManageCanvasOracles* Screen() {
    eng::GameObject* go = eng::GameObject::FindByName(kCanvas);
    return go ? go->GetComponent<ManageCanvasOracles>() : nullptr;
  }
  static CanvasOraclesEffects* Effects() {
    eng::GameObject* go = eng::GameObject::FindByName(kCanvas);
    return go ? go->GetComponent<CanvasOraclesEffects>() : nullptr;
  }

  // Game time in frames of 1/60 s.
  static void Seconds(double s) { Frames(int(s * 60 + 0.5), kFrame); }
  // The deal has ended: the cards float and can be pressed.
  static void Dealt() { Seconds(0.8); }

  // Starts a game from the start panel and waits for the first deal.
  static bool StartGame() {
    const bool clicked = eng::UiTest::ClickPath("CanvasOracles/StartPanel/ButtonStart");
    Dealt();
    return clicked;
  }

  // The first card of the hand that is (or is not) the death card; -1 for none.
  static int CardOf(const ManageCanvasOracles* m, bool death) {
    for (int i = 0; i < int(m->currentHand.size()); ++i)
      if ((m->currentHand[std::size_t(i)].type == PrizeTypes::DEATH_CARD) == death) return i;
    return -1;
  }
  static bool Pick(int i) { return i >= 0 && eng::UiTest::ClickPath(kCards + std::to_string(i)); }
  // Picks a prize and lets the next round be dealt.
  static bool PickPrize(const ManageCanvasOracles* m) {
    const bool picked = Pick(CardOf(m, false));
    Seconds(3.6);
    Dealt();
    return picked;
  }
  // Picks the death card and lets the game-over panel come up.
  static bool PickDeath(const ManageCanvasOracles* m) {
    const bool picked = Pick(CardOf(m, true));
    Seconds(1.5);
    return picked;
  }
  static int Deaths(const ManageCanvasOracles* m) {
    return int(std::count_if(m->currentHand.begin(), m->currentHand.end(),
                             [](const PrizeUnit& p) { return p.type == PrizeTypes::DEATH_CARD; }));
  }
};
