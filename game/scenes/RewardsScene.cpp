/*
 * Lays out the daily rewards overlay and hands it to its manager component. BuildRewards makes the
 * canvas, fills a row with one column per day from a fixed table of looks, and gives the manager
 * the row's parent node. The table carries pictures and wording alone, so editing an amount here
 * changes the text and not the prize.
 */
#include "scenes/RewardsScene.h"

#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageCanvasDailyRewards.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using collection::Picture;

// How each day's slot shows its prize (the prizes themselves are the track's).
struct DayLook {
  const char* picture;
  const char* amountES;
  const char* amountEN;
};
constexpr std::array<DayLook, DailyRewards::NUM_DAYS> kDays = {{
    {"rewards/day_coins_small", "5000 monedas", "5000 coins"},
    {"rewards/day_cards_2", "2 cartas", "2 cards"},
    {"rewards/day_coins_medium", "10000 monedas", "10000 coins"},
    {"rewards/day_cards_3", "3 cartas", "3 cards"},
    {"rewards/day_coins_large", "20000 monedas", "20000 coins"},
    {"rewards/day_cards_4", "4 cartas", "4 cards"},
    {"rewards/day_chest", "Un cofre", "A chest"},
}};

constexpr Vector2 kSlotSize{250, 600};
// A deep green that reads on the cream card.
const eng::Color kClaimedInk = eng::Color::FromBytes(24, 110, 48);
// Wider than a slot by 12, which is the gap between neighbouring cards.
constexpr float kSlotStep = 262;

// Slot i: its card (child 0) with the day, the prize, the claimed mark, the
// claim button and, last, the cover of a locked day.
GameObject* BuildDay(int i, GameObject* days) {
  const DayLook& look = kDays[std::size_t(i)];
  // The seventh day, index 6, gets the gold card.
  const bool last = i == DailyRewards::NUM_DAYS - 1;
  // Centres the row on its parent: day 0 lands at (0 - 3) x 262 = -786, day 3 at 0 and day 6 at
  // 786. With half a slot on either side that is 1822 wide, inside the 1840 of BaseDays.
  GameObject* slot = ui::Node("Day_" + std::to_string(i), days,
                              {(float(i) - float(DailyRewards::NUM_DAYS - 1) / 2) * kSlotStep, 0}, kSlotSize);
  GameObject* card = ui::Node("Card", slot);
  ui::Stretch(card);
  collection::Sliced(card, last ? "rewards/day_card_gold" : "rewards/day_card")->raycastTarget = false;
  collection::Bold(ui::FittedLabel(ui::Node("Day", card, {0, 245}, {220, 70}), "Día " + std::to_string(i + 1),
                                        "Day " + std::to_string(i + 1), 46, ui::kDarkInk)
                       ->GetComponent<eng::Text>());
  Picture(ui::Node("Prize", card, {0, 60}, {220, 220}), look.picture);
  ui::FittedLabel(ui::Node("Amount", card, {0, -110}, {230, 60}), look.amountES, look.amountEN, 36,
                       ui::kDarkInk);
  // The mark takes the same place and size as the claim button below. Both are built active, so
  // one has to be hidden for the slot to read properly.
  GameObject* claimed = ui::Node("ClaimedMark", card, {0, -220}, {220, 100});
  Picture(ui::Node("Check", claimed, {-70, 0}, {80, 80}), "rewards/claimed");
  ui::FittedLabel(ui::Node("Text", claimed, {40, 0}, {140, 60}), "Recogido", "Claimed", 32, kClaimedInk);
  // Built with an empty action; pressing it does nothing until a listener is added.
  ui::AddButton("ButtonClaim", card, {0, -220}, {220, 100}, "Recoger", "Claim", {}, "ui/button_green", 38);
  // Must stay the card's last child: it then draws over the claim button and catches the press
  // before it.
  GameObject* cover = ui::Node("Cover", card);
  ui::Stretch(cover);
  ui::AddImage(cover, eng::Color{1, 1, 1, 1}, "rewards/locked_cover");  // takes the taps of a locked day
  ui::FittedLabel(ui::Node("Text", cover, {0, -220}, {220, 60}), "Bloqueado", "Locked", 34);
  return slot;
}

void BuildRewards(eng::Scene&) {
  collection::PrepareScreen();

  GameObject* canvas = collection::ScreenCanvas("CanvasRewards");  // starts once every field is set
  auto* manager = canvas->AddComponent<ManageCanvasDailyRewards>();
  // The close action holds this reference and tests it, so a press after the manager is gone does
  // nothing.
  const eng::Ref<ManageCanvasDailyRewards> screen(manager);
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();

  collection::ScreenFrame(canvas, "Recompensas diarias", "Daily rewards", [screen] {
    if (screen) screen->UnloadScene();
  });
  ui::FittedLabel(ui::Node("Subtitle", canvas, {0, 330}, {1600, 60}),
                       "Juega días seguidos: cada día abre un premio y el séptimo trae un cofre",
                       "Play on consecutive days: each day opens a prize and the seventh brings a chest", 38,
                       ui::kAccent);
  GameObject* days = ui::Node("BaseDays", canvas, {0, -60}, {1840, 600});
  // Slots are added in ascending order, so child i of BaseDays is day i.
  for (int i = 0; i < DailyRewards::NUM_DAYS; ++i) BuildDay(i, days);
  manager->baseDays = days;
  canvas->SetActive(true);
}

}  // namespace

void RegisterRewardsScene() { eng::SceneManager::Register(ManageCanvasDailyRewards::kSceneName, BuildRewards); }

}  // namespace scenes
