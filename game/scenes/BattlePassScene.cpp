/*
 * Builds the battle pass screen: a header with level, experience and time left, above a sideways
 * scrolling track with one column per level. The scene builder takes the track from the loaded
 * content, passes it down to columns and slots, and stores in the manager the pieces it has to
 * update. Each slot's button carries its prize in a RewardBPInfoUI. The canvas is switched on
 * after the manager's fields are filled, so new pieces must be built and assigned before that.
 */
#include "scenes/BattlePassScene.h"

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/BattlePassTrack.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageCanvasBattlePass.h"
#include "UI/RewardBPInfoUI.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/CollectionKit.h"
#include "scenes/PassPieces.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasBattlePass>;
using collection::Anchored;
using collection::Bold;
using collection::Picture;
using ui::DarkRim;
using ui::FittedLabel;

const eng::Color kWhite{1, 1, 1, 1};

// One level column of the track and the pieces in it.
constexpr float kColumnWidth = 230;
// Tall enough for both slots: each is 270 high and centred 195 from the middle, so it covers 60 to
// 330 on its side. That leaves the middle free for the level marker, which reaches 55 either way.
constexpr float kColumnHeight = 720;
constexpr float kColumnPadding = 20;
constexpr Vector2 kSlotSize{210, 270};
constexpr float kSlotY = 195;  // free slot above the level marker, premium below
constexpr float kTrackY = -160;

// What a slot's prize looks like, by kind.
const char* PrizePicture(const PrizeBP& reward) {
  // Checked before the kind: a premium prize past the fixed levels shows the surprise picture even
  // if its type is coins or a chest. Free prizes at those levels still go by type.
  if (reward.isPremium && reward.level > BattlePassTrack::FIXED_LEVELS) return "pass/prize_surprise";
  switch (reward.type) {
    case PrizeTypes::COINS: return "pass/prize_coins";
    case PrizeTypes::UNIT_CARD: return "pass/prize_unit";
    case PrizeTypes::SPELL_CARD: return "pass/prize_spell";
    case PrizeTypes::RELICS: return "pass/prize_relic";
    case PrizeTypes::CHEST: return "prizes/chest";
    default: return "pass/prize_surprise";
  }
}

// ---------------------------------------------------------------- header

void BuildHeader(GameObject* canvas, ManageCanvasBattlePass* screen) {
  // The level: the number on the star first, so it is the text the screen writes.
  GameObject* level = ui::Node("BaseBattlePass", canvas, {-640, 300}, {330, 150});
  Picture(ui::Node("Star", level, {-85, 0}, {150, 150}), "icons/star");
  Bold(ui::AddText(ui::Node("Level", level, {-85, -6}, {100, 64}), "0", 48, eng::TextAnchor::MiddleCenter,
                   ui::kDarkInk));
  FittedLabel(ui::Node("Caption", level, {80, 0}, {160, 70}), "Nivel", "Level", 44);
  screen->baseBattlePass = level;

  GameObject* exp = ui::Node("BaseSliderBattlePass", canvas, {-60, 300}, {600, 110});
  FittedLabel(ui::Node("Caption", exp, {-150, 28}, {300, 50}), "Experiencia", "Experience", 34, ui::kInk,
              eng::TextAnchor::MiddleLeft);
  screen->expText = ui::AddText(ui::Node("Exp", exp, {150, 28}, {300, 50}), "0 / 50", 34,
                                eng::TextAnchor::MiddleRight, ui::kAccent);
  // The bar is not handed over itself. The manager gets the group around it, so the names and
  // order of the pieces inside are part of what it can rely on.
  pass::ProgressBar(ui::Node("Slider", exp, {0, -26}, {600, 40}), eng::Color::FromBytes(120, 200, 255));
  screen->baseSliderBattlePass = exp;

  GameObject* time = ui::Node("TimeLeft", canvas, {570, 300}, {620, 130});
  FittedLabel(ui::Node("Caption", time, {0, 32}, {620, 50}), "La temporada termina en", "The season ends in", 34,
              ui::kAccent);
  // Starts empty, as the remaining time is not worked out here; the manager receives the object to
  // write it into.
  Bold(FittedLabel(ui::Node("Value", time, {0, -28}, {620, 64}), "", "", 46)->GetComponent<eng::Text>());
  screen->timeLeftText = time->FindChild("Value");
}

// ---------------------------------------------------------------- the track

GameObject* BuildSlot(const std::string& name, GameObject* column, const PrizeBP& reward,
                      const BattlePassTrack& track) {
  const bool premium = reward.isPremium;
  // The sign of the offset puts free slots above the middle and premium ones below. The button
  // gets no words of its own, since the label belongs to the prize group.
  eng::Button* button = ui::AddButton(name, column, {0, premium ? -kSlotY : kSlotY}, kSlotSize, "", "", {},
                                      premium ? "pass/slot_premium" : "pass/slot_free");
  GameObject* prize = ui::Node("Prize", button->gameObject());
  ui::Stretch(prize);
  Picture(ui::Node("Picture", prize, {0, 38}, {150, 150}), PrizePicture(reward));
  GameObject* label = ui::Node("Label", prize, {0, -84}, {190, 70});
  DarkRim(label);
  // SlotText is asked twice, with 0 for the Spanish words and 1 for the English, so the label
  // holds both languages from the start.
  Bold(FittedLabel(label, track.SlotText(reward, 0), track.SlotText(reward, 1), 30)->GetComponent<eng::Text>());
  // Last: the mark of a claimed slot.
  GameObject* check = ui::Node("Check", prize, {0, 20}, {150, 150});
  Picture(check, "pass/check");
  // Hidden until switched on; being the last sibling, it then draws over the picture and the
  // label.
  check->SetActive(false);
  // Ties the prize to the button's own object, so a slot's level and side can be read from it
  // without parsing names.
  button->gameObject()->AddComponent<RewardBPInfoUI>()->prizeBP = reward;
  return button->gameObject();
}

// The index sets only the position, while the name and the number shown come from the free prize's
// level. The two prizes must therefore be of the same level.
void BuildColumn(GameObject* content, int index, const PrizeBP& free, const PrizeBP& premium,
                 const BattlePassTrack& track) {
  // Anchor and pivot are the left middle, so x is the column's left edge: index 3 starts at 20 + 3
  // * 230 = 710.
  GameObject* column = Anchored("Level_" + std::to_string(free.level), content, {0, 0.5f},
                                {kColumnPadding + kColumnWidth * float(index), 0}, {kColumnWidth, kColumnHeight},
                                Vector2{0, 0.5f});
  BuildSlot("FreeReward", column, free, track);
  BuildSlot("PremiumReward", column, premium, track);
  GameObject* holder = ui::Node("LevelHolder", column, {0, 0}, {120, 120});
  GameObject* marker = ui::Node("Marker", holder, {0, 0}, {110, 110});
  Picture(marker, "pass/level_marker");
  GameObject* number = ui::Node("Number", marker, {0, 0}, {96, 60});
  Bold(ui::AddText(number, std::to_string(free.level), 40));
  DarkRim(number);
  // Last: the lock over the slots of a level not reached yet; the taps go
  // through to the slots, which answer with the failure sound.
  GameObject* lock = ui::Node("Lock", column);
  // Covers the whole column, so one switch on this object shows or hides both shades and both
  // padlocks.
  ui::Stretch(lock);
  for (const auto& [shade, icon, y] : {std::tuple{"ShadeFree", "LockFree", kSlotY},
                                       std::tuple{"ShadePremium", "LockPremium", -kSlotY}}) {
    Picture(ui::Node(shade, lock, {0, y}, kSlotSize), "pass/slot_shade");
    // Puts the padlock in the slot's upper right corner: x is 105 - 34 = 71, and y is 290 for the
    // free slot and -100 for the premium one.
    Picture(ui::Node(icon, lock, {kSlotSize.x / 2 - 34, y + kSlotSize.y / 2 - 40}, {64, 74}), "pass/lock");
  }
}

void BuildTrack(GameObject* canvas, ManageCanvasBattlePass* screen, const BattlePassTrack* track) {
  for (const auto& [name, es, en, sprite, y] :
       {std::tuple{"FreeHeader", "Gratis", "Free", "pass/tag_free", kTrackY + kSlotY},
        std::tuple{"PremiumHeader", "Premium", "Premium", "pass/tag_premium", kTrackY - kSlotY}}) {
    // The tags hang on the canvas and not in the scrolling content, so they stay put while the
    // columns move. They end at 190, before the track's left edge at 210, and use the slots' own
    // offsets to line up with them.
    GameObject* tag = Anchored(name, canvas, {0, 0.5f}, {30, y}, {160, 200}, Vector2{0, 0.5f});
    Picture(tag, sprite);
    GameObject* text = ui::Node("Text", tag, {0, 0}, {150, 60});
    DarkRim(text);
    Bold(FittedLabel(text, es, en, 34)->GetComponent<eng::Text>());
  }

  GameObject* view = eng::CreateUiObject("RewardsContainer", canvas);
  auto* rt = eng::RectTransform::Of(view);
  rt->SetAnchors({0, 0.5f}, {1, 0.5f});
  // Stretched across the width, less 210 on the left for the tags and 30 on the right. The height
  // is fixed: from -540 to 220 around the canvas's middle, 20 more than the columns at either end.
  rt->SetOffsetMin({210, kTrackY - kColumnHeight / 2 - 20});
  rt->SetOffsetMax({-30, kTrackY + kColumnHeight / 2 + 20});
  collection::Sliced(view, "ui/panel_dark")->raycastTarget = true;  // the drags between the columns
  const ui::ScrollView scroll = ui::MakeScrollView(view, ui::ScrollAxis::Horizontal, 10);
  int columns = 0;
  if (track)
    for (int level = 1; level <= BattlePassTrack::TAIL_LEVEL; ++level) {
      const PrizeBP* free = track->GetReward(level, false);
      const PrizeBP* premium = track->GetReward(level, true);
      // A level lacking either prize gets no column. The counter moves on only for columns built,
      // so a skipped level leaves no gap.
      if (!free || !premium) continue;
      BuildColumn(scroll.content, columns++, *free, *premium, *track);
    }
  // The columns are placed by hand, so the content's width must be set by hand too: 10 columns
  // give 40 + 2300 = 2340. With no columns just the padding of 40 remains.
  eng::RectTransform::Of(scroll.content)->SetSizeDelta({2 * kColumnPadding + kColumnWidth * float(columns), 0});
  screen->rewardsContainer = view;
}

// ---------------------------------------------------------------- the screen

void BuildBattlePass(eng::Scene&) {
  if (collection::PrepareScreen()) pass::ReadClockIfUnread();

  const Content::GameContent* content = Content::Current();
  // Null when there is no content or the track's file was not loaded. The screen still opens then,
  // with its header and side tags but an empty track.
  const BattlePassTrack* track =
      content && content->Loaded(BattlePassTrack::FILE_NAME) ? &content->battlePassTrack : nullptr;

  GameObject* canvas = collection::ScreenCanvas("CanvasBattlePass");  // starts once every field is set
  auto* screen = canvas->AddComponent<ManageCanvasBattlePass>();
  // The close action may outlive the screen, so it keeps this Ref and checks it rather than
  // holding the raw pointer.
  const Screen ref(screen);
  screen->canvasComp = canvas->GetComponent<eng::Canvas>();

  collection::ScreenFrame(canvas, "Pase de batalla", "Battle pass", [ref] {
    if (ref) ref->UnloadScene();
  });
  BuildHeader(canvas, screen);
  BuildTrack(canvas, screen, track);
  screen->failedSFX = eng::AudioClip::Load("ui/error");
  canvas->SetActive(true);
}

}  // namespace

void RegisterBattlePassScene() {
  eng::SceneManager::Register(kBattlePassScene, BuildBattlePass);
}

}  // namespace scenes
