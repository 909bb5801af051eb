/*
 * Builds the daily and weekly challenges screen and hands its pieces to ManageCanvasChallenges,
 * which runs it. BuildChallenges creates a hidden canvas with the screen component on it, then
 * BuildHeader and two BuildList calls create the objects and store them in the component's fields.
 * Showing the canvas comes last, because the component may start only when its fields are set. The
 * two lists share one layout and one place and differ in their coins; the daily title, timer and
 * list begin visible and the weekly ones hidden. Tab and close actions go through Call, which
 * holds a Ref to the screen.
 */
#include "scenes/ChallengesScene.h"

#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyController.h"
#include "Managers/EstadoJuego.h"
#include "UI/ChallengeInfoUI.h"
#include "UI/ManageCanvasChallenges.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/PassPieces.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasChallenges>;
using collection::Anchored;
using collection::Bold;
using collection::Picture;
using ui::DarkRim;
using ui::FittedLabel;

const eng::Color kWhite{1, 1, 1, 1};

// Holds two columns of four rows: the outer rows reach 285 + 85 = 370 from the centre, exactly
// half of 740, and the columns reach 450 + 440 = 890 of the 900 available on each side.
constexpr Vector2 kListSize{1800, 740};
// Centred here, the lists span 260 down to -480, which leaves clear the timer strip (300 to 370)
// and the tabs above it (385 to 495). Check these bands when moving any of them.
constexpr float kListY = -110;
constexpr Vector2 kRowSize{880, 170};

// A button action: the screen's operation, while the screen is alive.
std::function<void()> Call(const Screen& screen, void (ManageCanvasChallenges::*op)()) {
  // The Ref is copied into the action and tested at the moment of the click, so a click that
  // arrives after the screen is gone does nothing.
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

// ---------------------------------------------------------------- rows

struct Row {
  // The two parts of a row that the screen keeps; BuildList copies them into the screen's arrays.
  ChallengeInfoUI* info;
  eng::Button* button;
};

// Fills in every field of the row's ChallengeInfoUI that the row's changing parts need, and
// returns the claim button separately because the screen holds the buttons in an array of their
// own.
Row BuildRow(GameObject* list, int index, int coins) {
  // Even indexes go to the left column and odd ones to the right, and the integer division gives
  // both the same line. Index 5 lands at x = 450, y = 285 - 190 * 2 = -95.
  const float x = index % 2 == 0 ? -450.0f : 450.0f;
  const float y = 285.0f - 190.0f * float(index / 2);
  GameObject* row = ui::Node("Challenge_" + std::to_string(index), list, {x, y}, kRowSize);
  collection::Sliced(row, "pass/row")->raycastTarget = false;
  auto* info = row->AddComponent<ChallengeInfoUI>();

  GameObject* description = ui::Node("Description", row, {-110, 32}, {600, 90});
  // Created without words in either language; the challenge's text is set later through mlText.
  info->mlText = FittedLabel(description, "", "", 32, ui::kInk, eng::TextAnchor::MiddleLeft);

  // The progress bar with its percentage; hidden while the claim button shows.
  GameObject* bar = ui::Node("ProgressBar", row, {-205, -45}, {440, 40});
  eng::Slider* slider = pass::ProgressBar(bar, eng::Color::FromBytes(110, 200, 120));
  info->slider = slider;
  // The percentage hangs from the bar, just past its right end (half of 440 is 220, the text
  // starts at 225), so hiding the bar hides it too.
  info->progressText = Bold(ui::AddText(ui::Node("Progress", bar, {290, 0}, {130, 48}), "0 %", 34,
                                        eng::TextAnchor::MiddleLeft, ui::kAccent));

  // Covers the same corner of the row as the progress bar, so only one of the two should show at a
  // time. Its action is left empty here; the button reaches the screen through the returned Row.
  eng::Button* button =
      ui::AddButton("ButtonObtain", row, {-250, -42}, {340, 80}, "Reclamar", "Claim", {}, "ui/button_green", 36);
  auto* pulse = button->gameObject()->AddComponent<TweenyController>();
  pulse->tweenyEffectsName = TweenyEffectsName::SCALE;
  pulse->commonEffectProps.onEnable = true;
  pulse->commonEffectProps.loop = true;
  pulse->scaleEffectProps.minScale = {1, 1};
  // At full scale the 340 wide button grows to about 367, so its left edge reaches -434 and still
  // stays inside the row, whose edge is at -440.
  pulse->scaleEffectProps.maxScale = {1.08f, 1.08f};
  pulse->scaleEffectProps.speed = 0.5f;
  pulse->scaleEffectProps.returnToMinScale = true;
  pulse->scaleEffectProps.timeToRestart = 0.2f;
  pulse->SetEnabled(false);  // pulses only while the challenge can be claimed
  button->gameObject()->SetActive(false);
  info->obtainButton = button->gameObject();
  info->tweenyButton = pulse;

  GameObject* check = ui::Node("Check", row, {215, 0}, {100, 100});
  Picture(check, "pass/check");
  check->SetActive(false);
  info->imageCheck = check;

  GameObject* reward = ui::Node("Reward", row, {345, 0}, {160, 150});
  Picture(ui::Node("Coin", reward, {0, 24}, {84, 84}), "icons/coin");
  // The amount is written once, from the list's reward constant, and no field of the info
  // component refers to it.
  Bold(ui::AddText(ui::Node("Amount", reward, {0, -44}, {160, 48}), std::to_string(coins), 36,
                   eng::TextAnchor::MiddleCenter, ui::kAccent));
  return {info, button};
}

// A list at rest at (0, 0) of the lists' area, where the tab switch brings it.
GameObject* BuildList(const std::string& name, GameObject* lists, int coins,
                      std::array<eng::Ref<ChallengeInfoUI>, ManageCanvasChallenges::kRows>& rows,
                      std::array<eng::Ref<eng::Button>, ManageCanvasChallenges::kRows>& buttons) {
  GameObject* list = ui::Node(name, lists, {0, 0}, kListSize);
  for (int i = 0; i < ManageCanvasChallenges::kRows; ++i) {
    const Row row = BuildRow(list, i, coins);
    // Row i of the list, entry i of the infos and entry i of the buttons belong to the same
    // challenge; keep the three in step.
    rows[std::size_t(i)] = row.info;
    buttons[std::size_t(i)] = row.button;
  }
  return list;
}

// ---------------------------------------------------------------- header

GameObject* Title(const std::string& name, GameObject* canvas, const std::string& es, const std::string& en) {
  // Both titles are placed on the same spot in the top-left corner, so one has to be hidden while
  // the other shows.
  GameObject* title = Anchored(name, canvas, {0, 1}, {60, -30}, {900, 100});
  Bold(FittedLabel(title, es, en, 64, ui::kInk, eng::TextAnchor::MiddleLeft)->GetComponent<eng::Text>());
  return title;
}

// A tab: its picture at the left, its label beside it.
GameObject* Tab(const std::string& name, GameObject* canvas, const std::string& es, const std::string& en,
                const std::string& face, std::function<void()> onClick) {
  // The button gets no caption of its own; the label below is shifted 30 to the right and leaves
  // 75 free at the left edge for the picture. Both tabs share this position, so only one may be
  // active.
  eng::Button* tab = ui::AddButton(name, canvas, {300, 440}, {400, 110}, "", "", std::move(onClick), face);
  GameObject* label = ui::Node("Text", tab->gameObject(), {30, 0}, {310, 84});
  DarkRim(label);
  FittedLabel(label, es, en, 40);
  return tab->gameObject();
}

void BuildHeader(GameObject* canvas, ManageCanvasChallenges* screen, const Screen& ref) {
  screen->dailyCanvasTitle = Title("DailyTitle", canvas, "Desafíos diarios", "Daily challenges");
  screen->weeklyCanvasTitle = Title("WeeklyTitle", canvas, "Desafíos semanales", "Weekly challenges");
  screen->weeklyCanvasTitle->SetActive(false);

  // The tab of the other list: the daily one shows the weekly tab and the other way round.
  screen->dailyButton = Tab("ButtonDaily", canvas, "Ver diarios", "See daily", "pass/tab_daily",
                            Call(ref, &ManageCanvasChallenges::DailyChallenges_Button));
  // The daily list is the one on show at first, so the tab that leads to it begins hidden.
  screen->dailyButton->SetActive(false);
  screen->weeklyButton = Tab("ButtonWeekly", canvas, "Ver semanales", "See weekly", "pass/tab_weekly",
                             Call(ref, &ManageCanvasChallenges::WeeklyChallenges_Button));

  GameObject* daily = ui::Node("DailyTimeLeft", canvas, {0, 335}, {1200, 70});
  GameObject* label = ui::Node("Label", daily, {-170, 0}, {760, 64});
  FittedLabel(label, "Nuevos desafíos diarios en", "New daily challenges in", 38, ui::kInk,
              eng::TextAnchor::MiddleRight);
  eng::Text* value = Bold(ui::AddText(ui::Node("Value", daily, {360, 0}, {280, 64}), "00:00:00", 46,
                                      eng::TextAnchor::MiddleLeft, ui::kAccent));
  // Lies over the same strip as the label and the value. The screen receives all three separately,
  // so the message can replace them without hiding the whole strip.
  GameObject* timeOut = ui::Node("TimeOut", daily, {0, 0}, {1200, 64});
  FittedLabel(timeOut, "Se acabó el día: nuevos desafíos la próxima vez que juegues",
              "The day is over: new challenges next time you play", 38, ui::kAccent);
  timeOut->SetActive(false);
  screen->dailyTimeLeftParent = daily;
  screen->dailyTimeLeftLabel = label;
  screen->dailyTimeLeftValue = value;
  screen->dailyTimeOut = timeOut;

  GameObject* weekly = ui::Node("WeeklyTimeLeft", canvas, {0, 335}, {1200, 70});
  FittedLabel(ui::Node("Label", weekly, {-170, 0}, {760, 64}), "La temporada termina en", "The season ends in", 38,
              ui::kInk, eng::TextAnchor::MiddleRight);
  // Unlike the daily value, which is a plain Text, this one is a language-aware label, so the
  // remaining time can be given in words of either language. It starts at x = 220 like the daily
  // one but is wider, to leave room for those words.
  screen->weeklyTimeLeftValue =
      FittedLabel(ui::Node("Value", weekly, {510, 0}, {580, 64}), "", "", 46, ui::kAccent, eng::TextAnchor::MiddleLeft);
  Bold(screen->weeklyTimeLeftValue->GetComponent<eng::Text>());
  weekly->SetActive(false);
  screen->weeklyTimeLeftParent = weekly;
}

// ---------------------------------------------------------------- the screen

void BuildChallenges(eng::Scene&) {
  // The clock is read here only when the screen was opened on its own. The call to PrepareScreen
  // is needed in both cases, since it also makes the game's state.
  if (collection::PrepareScreen()) pass::ReadClockIfUnread();

  GameObject* canvas = collection::ScreenCanvas("CanvasChallenges");  // starts once every field is set
  auto* screen = canvas->AddComponent<ManageCanvasChallenges>();
  const Screen ref(screen);
  screen->canvasComp = canvas->GetComponent<eng::Canvas>();

  GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, ui::kBackdrop);  // takes the taps meant for the menu
  BuildHeader(canvas, screen, ref);
  GameObject* lists = ui::Node("Lists", canvas, {0, kListY}, kListSize);
  screen->dailyContent = BuildList("DailyContent", lists, ManageCanvasChallenges::DAILY_REWARD_COINS,
                                   screen->dailyChallengesInfoUI, screen->dailyChallengesButtons);
  screen->weeklyContent = BuildList("WeeklyContent", lists, ManageCanvasChallenges::WEEKLY_REWARD_COINS,
                                    screen->weeklyChallengesInfoUI, screen->weeklyChallengesButtons);
  // Matches the weekly title and timer that BuildHeader hid; the initial state of header and lists
  // has to agree.
  screen->weeklyContent->SetActive(false);

  eng::Button* close = ui::AsBack(
      ui::AddButton("ButtonClose", canvas, {0, 0}, {100, 100}, "", "", Call(ref, &ManageCanvasChallenges::UnloadScene),
                    "ui/close"));
  // Moves the button from the canvas's centre to its top-right corner. With the pivot in that
  // corner as well, the offset is the margin itself: 40 from the right edge and 30 from the top.
  auto* rt = eng::RectTransform::Of(close->gameObject());
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetAnchoredPosition({-40, -30});
  canvas->SetActive(true);
}

}  // namespace

void RegisterChallengesScene() {
  eng::SceneManager::Register(kChallengesScene, BuildChallenges);
}

}  // namespace scenes
