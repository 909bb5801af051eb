/*
 * Offers a clock label and buttons that write straight into the shared EstadoJuego. Each button
 * looks the state up for itself and changes nothing when there is none; several then post a
 * message so that other views redraw. The unit and card buttons draw a random few of the
 * candidates they gather, and both level buttons go through WinLastLevel. The clock runs apart
 * from them, in a routine begun in Start.
 */
#include "UI/ManageCanvasTesting.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <eng/random.h>

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Units.h"
#include "Domain/CoinMath.h"

namespace {

constexpr float kClockStep = 1;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Post(eng::Component* sender, const char* name) { NotificationCenter::DefaultCenter()->PostNotification(sender, name); }

// At most `count` of `ids`, chosen in a fresh random order.
std::vector<int> ChooseAtMost(std::vector<int> ids, int count) {
  // A list that fits is returned in its own order; just a longer one is shuffled.
  if (int(ids.size()) <= count) return ids;
  eng::RandomStream random(std::random_device{}());
  std::vector<std::pair<std::uint32_t, int>> keyed;
  // Each id gets a random key, and sorting by key gives the order; equal keys fall back to the
  // smaller id. With 12 ids and a count of 10, the 10 with the smallest keys are taken.
  for (int id : ids) keyed.emplace_back(random.NextU32(), id);
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> chosen;
  for (int i = 0; i < count; ++i) chosen.push_back(keyed[std::size_t(i)].second);
  return chosen;
}

}  // namespace

void ManageCanvasTesting::Start() { StartCoroutine(ShowServerTime()); }

std::string ManageCanvasTesting::FormatTime(const DateTime& time) {
  char text[32];
  // Fields are padded with zeros, so month 3 gives "03" and hour 7 gives "07". A four-digit year
  // makes 19 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year(), time.Month(), time.Day(), time.Hour(),
                time.Minute(), time.Second());
  return text;
}

eng::Routine ManageCanvasTesting::ShowServerTime() {
  while (true) {
    // State and clock are looked up on every turn, as either may become available after the panel
    // has started.
    const EstadoJuego* state = State();
    if (state && serverTimeText)
      if (const auto now = state->GetCurrentTime()) serverTimeText->text = "Server Time\n" + FormatTime(*now);
    co_await eng::WaitForSecondsRealtime{kClockStep};
  }
}

void ManageCanvasTesting::Button_Reset() {
  EstadoJuego* state = State();
  if (!state) return;
  // Button_LevelUpBattlePass tests this value, so it does nothing until the time is set again.
  state->serverTime.reset();
  state->Reset();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
}

void ManageCanvasTesting::Button_AddCoins(int coins) {
  EstadoJuego* state = State();
  if (!state) return;
  CoinMath::AddTo(state->equipment.coins, coins);
  state->Guardar();
  // Posted after the change, so a listener that reads the coins finds the new sum.
  Post(this, Msg::RefreshCoins);
}

void ManageCanvasTesting::Button_AddAdsCoins(int adsCoins) {
  EstadoJuego* state = State();
  if (!state) return;
  CoinMath::AddTo(state->equipment.adsCoins, adsCoins);
  state->Guardar();
  Post(this, Msg::RefreshCoins);
}

void ManageCanvasTesting::Button_UnlockUnits() {
  EstadoJuego* state = State();
  if (!state || !state->units) return;
  std::vector<int> waiting;
  // The id is the index into unitAttributes, so a unit without an entry there is passed over. So
  // is one that already has its cards, which keeps a larger count from being lowered.
  for (const Unit& unit : state->units->units)
    if (std::size_t(unit.id) < state->unitAttributes.size() &&
        state->unitAttributes[std::size_t(unit.id)].collectedCards < unit.necessaryCards)
      waiting.push_back(unit.id);
  // Sets the count to the need instead of adding to it: a unit with 3 of 10 cards ends at 10.
  for (int id : ChooseAtMost(waiting, kUnitsPerPress))
    state->unitAttributes[std::size_t(id)].collectedCards = state->units->GetUnitById(id)->necessaryCards;
  Post(this, Msg::RefreshMainInfo);
  state->Guardar();
}

void ManageCanvasTesting::Button_UnlockCards() {
  EstadoJuego* state = State();
  if (!state || !state->cards) return;
  std::vector<int> locked;
  for (const Card& card : state->cards->cards)
    if (std::size_t(card.id) < state->cardAttributes.size() && !state->cardAttributes[std::size_t(card.id)].unlocked)
      locked.push_back(card.id);
  // Adds to the copies already held and leaves the unlocked flag alone: a card with 3 copies ends
  // at 13 and is still locked.
  for (int id : ChooseAtMost(locked, kCardsPerPress)) state->cardAttributes[std::size_t(id)].collectedCards += kCardCopies;
  Post(this, Msg::RefreshMainInfo);
  state->Guardar();
}

void ManageCanvasTesting::Button_GetRelics() {
  EstadoJuego* state = State();
  if (!state) return;
  for (int i = 0; i < kRelicsPerPress; ++i) state->relics.push_back(std::make_shared<Relic>());
  state->Guardar();
}

void ManageCanvasTesting::WinLastLevel() {
  EstadoJuego* state = State();
  if (!state || !state->levels) return;
  state->levelsProgress.indexCurrentGameLevel = state->levelsProgress.indexLastLevel;
  state->levels->CheckProgressOnSuccessLevel();
}

void ManageCanvasTesting::Button_LastLevelSuccess() {
  WinLastLevel();
  if (EstadoJuego* state = State()) state->Guardar();
}

void ManageCanvasTesting::Button_BulkLevelSuccess() {
  // WinLastLevel reads indexLastLevel afresh on each turn, so every win starts from the progress
  // the one before left. A single save after the loop covers them all.
  for (int i = 0; i < kBulkLevels; ++i) WinLastLevel();
  if (EstadoJuego* state = State()) state->Guardar();
}

void ManageCanvasTesting::Button_LevelUpBattlePass() {
  EstadoJuego* state = State();
  if (!state || !state->serverTime) return;
  state->battlePass.CheckActualBattlePass(state->NumSeason(), state->trainingRooms);
  // Adds just what is missing from the level's total: with 100 needed and 30 held, 70.
  state->battlePass.AddExp(state->battlePass.GetTotalLevelExp() - state->battlePass.currentExp);
  state->Guardar();
  Post(this, Msg::RefreshMainInfo);
}
