/*
 * Builds the campaign map screen: a horizontal scroll view with a hidden strip of stops per map
 * style, a top bar, the panel shown before a fight and three notices. BuildStageSelectScene makes
 * the controller component first, and the builders then store in it what they create.
 * MapStylesInUse picks authored or built-in styles, and Levels tells which stops are fights,
 * bosses or mini-games. Build order matters: later canvas children lie over earlier ones, and the
 * rating notice needs the button that the top bar returns.
 */
#include "scenes/StageSelectScene.h"

#include <cmath>
#include <string>

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Levels.h"
#include "UI/ManageStageSelectScene.h"
#include "UI/UiKit.h"
#include "Utils/ConstantsDM.h"
#include "Utils/Utils.h"
#include "content/Startup.h"

namespace scenes {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vector2;

constexpr Vector2 kLevelStopSize{110, 110};
constexpr Vector2 kBossStopSize{170, 170};
// Used both to name the portrait and to find it again in BuildScroll, so the two cannot drift
// apart.
constexpr const char* kBossPortrait = "BossPortrait";
constexpr Vector2 kCardSize{128, 160};
// Greys the mini-game wheel and its pointer until the stop is reached.
const Color kLockedTint{0.45f, 0.45f, 0.45f, 1};
const Color kOutline{0, 0, 0, 0.75f};

// A style without authored data: a gentle wave from left to right.
MapStyle BuiltInStyle(int index) {
  // Both tables have six entries and the index is not checked, so it must lie between 0 and 5. A
  // larger number of styles needs more entries here.
  static const char* const names[] = {"meadow", "desert", "snow", "swamp", "volcano", "coast"};
  static const char* const grounds[] = {"#7CB342", "#E0B36A", "#DDE8F0", "#5D7A4A", "#5B3A32", "#4FA3C7"};
  MapStyle style;
  style.name = names[index];
  style.nameES = names[index];
  style.ground = grounds[index];
  const float step = 128;
  // Leaves a margin of 120 at both ends: stop 0 is at x 120, stop 1 at 248, and the last one 120
  // short of the width.
  style.width = 2 * 120 + step * (Levels::MAP_STOPS_PER_WORLD - 1);
  // Heights swing around 540 by at most 220, so they stay between 320 and 760. The index shifts
  // the phase so that styles differ: in style 0, stop 0 is at 540 and stop 1 at about 540 + 220 x
  // 0.52 = 655.
  for (int i = 0; i < Levels::MAP_STOPS_PER_WORLD; ++i)
    style.stops.push_back({120 + step * float(i), 540 + 220 * std::sin(float(i) * 0.55f + float(index))});
  return style;
}

Color ParseColour(const std::string& text, Color fallback) {
  Color c;
  // A text that does not parse gives the fallback, so a bad colour in the data never stops the map
  // from being built.
  return Utils::TryParseHtmlString(text, c) ? c : fallback;
}

// A full-screen veil that takes the taps meant for what lies below.
void AddVeil(GameObject* parent) {
  GameObject* veil = ui::Node("Veil", parent);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);
}

GameObject* AddPanel(GameObject* parent, Vector2 size) {
  // The node must be called Panel: BuildPanels looks it up by that name to add content to a
  // notice.
  GameObject* panel = ui::Node("Panel", parent, {0, 0}, size);
  ui::AddImage(panel, Color{}, "ui/panel")->type = eng::Image::Type::Sliced;
  return panel;
}

// A plain text with a dark rim, readable over any map style.
eng::Text* AddRimmedText(GameObject* go, const std::string& text, int size) {
  eng::Text* t = ui::AddText(go, text, size);
  auto* outline = go->AddComponent<eng::Outline>();
  outline->effectColor = kOutline;
  outline->effectDistance = {2, -2};
  return t;
}

// Places a stop: anchored at the style's bottom-left corner, centred on (x, y).
GameObject* StopNode(const std::string& name, GameObject* parent, const MapStyle::Stop& at, Vector2 size) {
  GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  // Both anchors are on the corner, so the style's coordinates are used as they stand and do not
  // shift when the parent's size changes. Level and boss stops keep the same centre despite their
  // different sizes.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition({at.x, at.y});
  return go;
}

void AddMarker(GameObject* stop, const std::string& name, const std::string& sprite) {
  GameObject* marker = eng::CreateUiObject(name, stop);
  ui::Stretch(marker);
  // A marker covers the whole stop, so it must let taps through to the button beneath it.
  ui::AddImage(marker, Color{}, sprite)->raycastTarget = false;
  marker->SetActive(false);
}

// The two numbers differ: stopIndex counts all the stops and names the node, while levelInWorld
// counts the fights and gives the caption. With three levels and then a mini-game, the next level
// is Stop4 but has levelInWorld 3 and shows 4.
void BuildLevelStop(GameObject* stops, int stopIndex, int levelInWorld, const MapStyle::Stop& at) {
  GameObject* go = StopNode("Stop" + std::to_string(stopIndex), stops, at, kLevelStopSize);
  ui::AddImage(go, Color{}, "map/stop_level");
  go->AddComponent<eng::Button>();
  // Children 0, 1 and 2: the current, locked and completed looks.
  AddMarker(go, "Current", "map/stop_current");
  AddMarker(go, "Locked", "map/stop_locked");
  AddMarker(go, "Completed", "map/stop_completed");
  GameObject* number = ui::Node("Number", go, {0, -72}, {100, 44});
  AddRimmedText(number, std::to_string(levelInWorld + 1), 32);
}

void BuildBossStop(GameObject* stops, int stopIndex, const MapStyle::Stop& at) {
  GameObject* go = StopNode("Stop" + std::to_string(stopIndex), stops, at, kBossStopSize);
  ui::AddImage(go, Color{}, "map/stop_boss");
  go->AddComponent<eng::Button>();
  // The world's boss, drawn as itself (the map sets whose on opening).
  GameObject* portrait = ui::Node(kBossPortrait, go, {0, 8}, {120, 120});
  // Ignores taps so that pressing the boss's face still presses the stop.
  ui::AddImage(portrait, Color{})->raycastTarget = false;
  GameObject* caption = ui::Node("Caption", go, {0, -100}, {240, 50});
  ui::AddLabel(caption, "Jefe", "Boss", 34);
  caption->AddComponent<eng::Outline>()->effectColor = kOutline;
}

// The grey place a mini-game stop leaves on the path once played.
void BuildStopBase(GameObject* bases, int stopIndex, const MapStyle::Stop& at) {
  // Bases go into a container of their own, which leaves the child order of the stops alone.
  GameObject* base = StopNode("Base" + std::to_string(stopIndex), bases, at, kLevelStopSize);
  ui::AddImage(base, Color{}, "map/stop_base")->raycastTarget = false;
}

// Drawn greyed and not pressable until the map finds it reached.
void BuildSpinWheelStop(GameObject* stops, int stopIndex, const MapStyle::Stop& at) {
  GameObject* go = StopNode("Stop" + std::to_string(stopIndex), stops, at, kLevelStopSize);
  ui::AddImage(go, kLockedTint, "map/spin_wheel");
  // Not interactable from the start, so a tap does nothing until the map enables the button.
  go->AddComponent<eng::Button>()->interactable = false;
  GameObject* pointer = ui::Node("Pointer", go, {0, 58}, {36, 36});
  ui::AddImage(pointer, kLockedTint, "map/spin_pointer")->raycastTarget = false;
}

// Child 0 is the playable look, shown once the stop is reached.
void BuildKnivesStop(GameObject* stops, int stopIndex, const MapStyle::Stop& at) {
  GameObject* go = StopNode("Stop" + std::to_string(stopIndex), stops, at, kLevelStopSize);
  // Uses the same picture as the played base: with the target hidden, the stop looks like a plain
  // grey place on the path.
  ui::AddImage(go, Color{}, "map/stop_base");
  go->AddComponent<eng::Button>()->interactable = false;
  GameObject* target = eng::CreateUiObject("Target", go);
  ui::Stretch(target);
  ui::AddImage(target, Color{}, "map/knife_target")->raycastTarget = false;
  target->SetActive(false);
}

// Builds one style's strip from back to front: ground, optional backdrop, bases, then stops. Every
// pass of the loop adds one child to the stops container, whichever kind it is, so child i there
// is stop i. The bases container holds entries for mini-games alone, so its child positions do not
// match stop numbers.
GameObject* BuildStyle(GameObject* content, int index, const MapStyle& style, const Levels& levels) {
  GameObject* go = eng::CreateUiObject("WorldStyle" + std::to_string(index), content);
  auto* rt = eng::RectTransform::Of(go);
  // Anchored along the left edge from bottom to top: with a height delta of 0 the strip takes the
  // content's full height, while its width stays the style's own.
  rt->SetAnchors({0, 0}, {0, 1});
  rt->SetPivot({0, 0.5f});
  rt->SetSizeDelta({style.width, 0});
  rt->SetAnchoredPosition({0, 0});
  GameObject* ground = eng::CreateUiObject("Ground", go);
  ui::Stretch(ground);
  // An unreadable ground colour falls back to the panel colour.
  ui::AddImage(ground, ParseColour(style.ground, ui::kPanel))->raycastTarget = false;
  // The ground stays beneath the backdrop and is what shows when a style names no picture.
  if (!style.backdrop.empty()) {
    GameObject* backdrop = eng::CreateUiObject("Backdrop", go);
    ui::Stretch(backdrop);
    ui::AddImage(backdrop, Color{}, style.backdrop)->raycastTarget = false;
  }
  GameObject* bases = eng::CreateUiObject("Bases", go);
  ui::Stretch(bases);
  GameObject* stops = eng::CreateUiObject("Stops", go);
  ui::Stretch(stops);
  // Counts fights alone; it does not advance on mini-game stops, which keeps the level numbers on
  // the path without gaps.
  int levelInWorld = 0;
  for (int i = 0; i < static_cast<int>(style.stops.size()); ++i) {
    const MapStyle::Stop& at = style.stops[static_cast<size_t>(i)];
    if (levels.IsSpinWheelButton(i)) {
      BuildStopBase(bases, i, at);
      BuildSpinWheelStop(stops, i, at);
    } else if (levels.IsKnivesButton(i)) {
      BuildStopBase(bases, i, at);
      BuildKnivesStop(stops, i, at);
    } else {
      if (Levels::IsFinalLevelButton(i))
        BuildBossStop(stops, i, at);
      else
        BuildLevelStop(stops, i, levelInWorld, at);
      // The boss counts as a level too, though its stop shows a caption instead of a number.
      ++levelInWorld;
    }
  }
  // All the strips start at the same position in the content, so they are hidden here and the
  // right one is shown later.
  go->SetActive(false);
  return go;
}

// Makes the scrolling map and fills the controller's lists. The styles are built whatever world is
// open, so changing world needs no rebuilding.
void BuildScroll(GameObject* canvas, ManageStageSelectScene* map, const Levels& levels) {
  GameObject* view = eng::CreateUiObject("ScrollView", canvas);
  ui::Stretch(view);
  ui::AddImage(view, ui::kBackdrop);
  const ui::ScrollView scroll = ui::MakeScrollView(view, ui::ScrollAxis::Horizontal);
  GameObject* content = scroll.content;
  // The starting width is one view; strips are usually meant to be wider, so the content has to be
  // resized to the strip that is shown.
  eng::RectTransform::Of(content)->SetSizeDelta({MapStyle::VIEW_WIDTH, 0});
  map->scrollView = scroll.scroll;
  const std::vector<MapStyle> styles = MapStylesInUse();
  for (int i = 0; i < static_cast<int>(styles.size()); ++i) {
    GameObject* style = BuildStyle(content, i, styles[static_cast<size_t>(i)], levels);
    map->worldStyles.emplace_back(style);
    GameObject* portrait = style->FindInDescendants(kBossPortrait);
    // A style without a boss stop still adds an empty entry, so index i means the same style in
    // worldStyles and bossPortraits.
    map->bossPortraits.emplace_back(portrait ? portrait->GetComponent<eng::Image>() : nullptr);
  }
  // Without loaded content the list of pictures stays empty, so readers must check its size before
  // indexing by world.
  if (const Content::GameContent* c = Content::Current())
    for (const Boss& boss : c->bosses.bosses) {
      // A negative world cannot be an index, so such a boss is left off the map.
      if (boss.world < 0) continue;
      // Grows the list to reach the boss's world, whatever order the bosses come in: a first boss
      // of world 2 makes it 3 long, with entries 0 and 1 empty until their bosses come. If two
      // bosses share a world, the later one replaces the earlier.
      if (map->bossPictures.size() <= static_cast<size_t>(boss.world)) map->bossPictures.resize(static_cast<size_t>(boss.world) + 1);
      map->bossPictures[static_cast<size_t>(boss.world)] = boss.picture;
    }
}

// Returns the button that opens the rating panel.
GameObject* BuildTopBar(GameObject* canvas, ManageStageSelectScene* map) {
  // Button actions capture this reference and not the raw pointer, and test it on each press.
  const eng::Ref<ManageStageSelectScene> ref(map);
  GameObject* epicFrame = eng::CreateUiObject("EpicModeBG", canvas);
  ui::Stretch(epicFrame);
  auto* frame = ui::AddImage(epicFrame, Color{}, "map/epic_frame");
  frame->type = eng::Image::Type::Sliced;
  // The frame covers the screen above the scroll view, so taking taps would stop the map from
  // scrolling and its stops from being pressed.
  frame->raycastTarget = false;
  epicFrame->SetActive(false);
  map->epicModeBG = epicFrame;

  ui::AsBack(ui::AddButton("ButtonBack", canvas, {-830, 460}, {200, 100}, "Atrás", "Back",
                           [ref] { if (ref) ref->LoadMainScene(); }, "ui/button_red", 36));

  // Left of the middle: the currency bar, up after the army or spells screen, holds the top right.
  GameObject* banner = ui::Node("WorldBanner", canvas, {-380, 462}, {560, 110});
  ui::AddImage(banner, Color{}, "map/world_banner")->raycastTarget = false;
  GameObject* caption = eng::CreateUiObject("WorldText", banner);
  ui::Stretch(caption, 10);
  // The controller keeps the label so that it can write the name of the world shown; this text is
  // the starting value.
  map->currentWorldText = ui::AddLabel(caption, "Mundo 1", "World 1", 50);
  caption->GetComponent<eng::Text>()->fontStyle = eng::FontStyle::Bold;

  GameObject* epicText = ui::Node("EpicModeText", canvas, {0, 375}, {700, 60});
  ui::AddLabel(epicText, "¡Modo épico!", "Epic mode!", 40, eng::TextAnchor::MiddleCenter, ui::kAccent);
  epicText->AddComponent<eng::Outline>()->effectColor = kOutline;
  epicText->SetActive(false);
  map->epicModeText = epicText;

  eng::Button* rate = ui::AddButton("ButtonRate", canvas, {860, 460}, {110, 110}, "", "", {}, "map/star_button");
  rate->onClick.AddListener([ref] {
    ui::ClickSound();
    // The rating panel does not exist yet at this point, as BuildPanels makes it later. Reading
    // the field at press time, instead of capturing it now, makes this order work.
    if (ref && ref->panelReview) ref->panelReview->SetActive(true);
  });
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Hidden if the player has already rated; with no game state the button is shown.
  rate->gameObject()->SetActive(!(state && state->rated));

  eng::Button* newsletter = ui::AddButton("ButtonNewsletter", canvas, {640, 460}, {260, 100}, "Boletín", "Newsletter",
                                          [ref] { if (ref) ref->Button_Subscribe(); }, "ui/button_blue", 34);
  // Built hidden and handed to the controller, which decides when to offer it.
  newsletter->gameObject()->SetActive(false);
  map->newsletterButton = newsletter->gameObject();

  eng::Button* bonus = ui::AddButton("ButtonBonus", canvas, {790, -370}, {200, 200}, "", "",
                                     [ref] { if (ref) ref->LoadBonusGameScene(); }, "map/bonus");
  GameObject* bonusText = ui::Node("Text", bonus->gameObject(), {0, -120}, {300, 50});
  ui::AddLabel(bonusText, "Batalla extra", "Bonus battle", 34);
  bonusText->AddComponent<eng::Outline>()->effectColor = kOutline;
  bonus->gameObject()->SetActive(false);
  // The field is a list, and this screen adds a single button to it.
  map->buttonBonus.emplace_back(bonus->gameObject());
  return rate->gameObject();
}

// One row of four card slots (children 0 to 3), hidden until they hold a card.
GameObject* BuildSlots(const std::string& name, GameObject* parent, Vector2 at) {
  // Frames and slots sit in two containers at the same place. The frames stay visible behind
  // hidden slots, and the returned row holds nothing but slots, so child i is card i.
  GameObject* frames = ui::Node(name + "Frames", parent, at, {640, 170});
  GameObject* row = ui::Node(name, parent, at, {640, 170});
  for (int i = 0; i < 4; ++i) {
    // Spreads four slots evenly around the middle, at -231, -77, 77 and 231. The step of 154
    // leaves 26 between cards 128 wide, and the outer edges at 295 fit in the row's half width of
    // 320.
    const Vector2 slotAt{-231 + 154 * float(i), 0};
    ui::AddImage(ui::Node("Frame" + std::to_string(i), frames, slotAt, kCardSize), Color{}, "map/slot")->raycastTarget =
        false;
    GameObject* slot = ui::Node("Slot" + std::to_string(i), row, slotAt, kCardSize);
    slot->SetActive(false);
  }
  return row;
}

// Builds the panel seen before a fight: the enemy's cards on the left, the player's on the right,
// armies above spells. Texts and rows are made once, and the controller fills them for the chosen
// level.
void BuildLevelPanel(GameObject* canvas, ManageStageSelectScene* map) {
  const eng::Ref<ManageStageSelectScene> ref(map);
  GameObject* root = eng::CreateUiObject("InfoLevelPanel", canvas);
  ui::Stretch(root);
  AddVeil(root);
  GameObject* panel = AddPanel(root, {1500, 880});
  GameObject* title = ui::Node("Title", panel, {0, 370}, {800, 90});
  GameObject* titleText = eng::CreateUiObject("Text", title);
  ui::Stretch(titleText);
  ui::AddLabel(titleText, "Nivel 1", "Level 1", 60, eng::TextAnchor::MiddleCenter, ui::kDarkInk)
      ->GetComponent<eng::Text>()
      ->fontStyle = eng::FontStyle::Bold;
  // The controller gets the title node, not the text: the label is one level down, in its child.
  map->worldLevelNumbers = title;

  // Column centres. With captions and rows 640 wide, the left column spans -680 to -40 and the
  // right one 40 to 680, so they do not meet and stay inside the panel's half width of 750.
  const float left = -360, right = 360;
  auto caption = [&](const std::string& name, float x, float y, const std::string& es, const std::string& en) {
    return ui::AddLabel(ui::Node(name, panel, {x, y}, {640, 50}), es, en, 34, eng::TextAnchor::MiddleCenter,
                        ui::kDarkInk);
  };
  caption("EnemyArmyCaption", left, 285, "Ejército enemigo", "Enemy army");
  caption("PlayerArmyCaption", right, 285, "Tu ejército", "Your army");
  map->enemyArmyContainer = BuildSlots("EnemyArmy", panel, {left, 165});
  map->playerArmyContainer = BuildSlots("PlayerArmy", panel, {right, 165});
  caption("EnemySpellsCaption", left, 35, "Hechizos enemigos", "Enemy spells");
  caption("PlayerSpellsCaption", right, 35, "Tus hechizos", "Your spells");
  map->enemySpellsContainer = BuildSlots("EnemySpells", panel, {left, -85});
  map->playerSpellsContainer = BuildSlots("PlayerSpells", panel, {right, -85});
  // Stands exactly where the enemy's spell row is and starts hidden; it is the line to show when
  // that row has no cards. The player's side below works the same way.
  GameObject* enemyNone = caption("TextEnemyNoSpell", left, -85, "El enemigo no usa hechizos",
                                  "The enemy has no spell cards")->gameObject();
  enemyNone->SetActive(false);
  map->textEnemyNoSpell = enemyNone;
  GameObject* playerNone = caption("TextPlayerNoSpell", right, -85, "No llevas hechizos",
                                   "You have no spell cards equipped")->gameObject();
  playerNone->SetActive(false);
  map->textPlayerNoSpell = playerNone;

  // The flag picks the canvas that opens in the main scene: true from the army button, false from
  // the spells button.
  ui::AddButton("ButtonArmy", panel, {-450, -320}, {320, 110}, "Ejército", "Army",
                [ref] { if (ref) ref->LoadMainSceneAndOpenCanvas(true); }, "ui/button_blue", 38);
  ui::AddButton("ButtonFight", panel, {0, -320}, {380, 130}, "¡Luchar!", "Fight!",
                [ref] { if (ref) ref->LoadGameScene(); }, "ui/button_green", 50);
  ui::AddButton("ButtonCards", panel, {450, -320}, {320, 110}, "Hechizos", "Spells",
                [ref] { if (ref) ref->LoadMainSceneAndOpenCanvas(false); }, "ui/button_blue", 38);
  ui::AsBack(ui::AddButton("ButtonClose", panel, {690, 380}, {100, 100}, "", "",
                           [ref] { if (ref) ref->Button_CloseCanvasInfo(); }, "ui/close"));
  // Hidden once its content is built, so the map opens with the panel closed.
  root->SetActive(false);
  map->infoLevelPanel = root;
}

// A panel over a veil with a title, a text and one button that closes it.
GameObject* BuildNotice(GameObject* canvas, const std::string& name, Vector2 size, const std::string& titleES,
                        const std::string& titleEN, const std::string& buttonES, const std::string& buttonEN) {
  GameObject* root = eng::CreateUiObject(name, canvas);
  ui::Stretch(root);
  // The veil is added before the panel, so it lies behind it and catches taps that miss the panel.
  AddVeil(root);
  GameObject* panel = AddPanel(root, size);
  // Title and button are placed from the panel's height, 90 in from the top and bottom edges: a
  // height of 560 puts them at 190 and -190.
  ui::AddLabel(ui::Node("Title", panel, {0, size.y / 2 - 90}, {size.x - 120, 80}), titleES, titleEN, 54,
               eng::TextAnchor::MiddleCenter, ui::kDarkInk)
      ->GetComponent<eng::Text>()
      ->fontStyle = eng::FontStyle::Bold;
  // The button hides its own notice and does not destroy it, so the same object can be shown
  // again.
  const eng::Ref<GameObject> self(root);
  ui::AsBack(ui::AddButton("ButtonOk", panel, {0, -size.y / 2 + 90}, {340, 110}, buttonES, buttonEN, [self] {
    ui::ClickSound();
    if (self) self->SetActive(false);
  }));
  root->SetActive(false);
  return root;
}

// Builds the bonus battle, rating and welcome notices. It must follow BuildTopBar, since the stars
// hide the rate button made there, and coming last puts the notices above the rest of the canvas.
void BuildPanels(GameObject* canvas, ManageStageSelectScene* map, GameObject* rateButton) {
  const eng::Ref<ManageStageSelectScene> ref(map);
  // The motivation panel: one text per world, the map shows the world's.
  GameObject* motivation = BuildNotice(canvas, "MotivationPanel", {1100, 560}, "¡Batalla extra!", "Bonus battle!",
                                       "¡Vamos!", "Let's go!");
  // All the worlds' texts fill this same area on top of each other, so no more than one should be
  // active at a time.
  GameObject* texts = ui::Node("Texts", motivation->Find("Panel"), {0, 10}, {980, 240});
  const Content::GameContent* content = Content::Current();
  for (int w = 0; w < ConstantsDM::NUM_WORLDS; ++w) {
    std::string es = "¡Ya has superado 15 niveles de este mundo! Prueba la batalla extra.";
    std::string en = "You have cleared 15 levels of this world! Try the bonus battle.";
    // Worlds beyond the end of the authored list keep the general text, so a short or missing list
    // still gives one entry per world.
    if (content && w < static_cast<int>(content->mapMotivationTexts.size())) {
      es = content->mapMotivationTexts[static_cast<size_t>(w)].textES;
      en = content->mapMotivationTexts[static_cast<size_t>(w)].textEN;
    }
    GameObject* text = eng::CreateUiObject("Text" + std::to_string(w), texts);
    ui::Stretch(text);
    ui::AddLabel(text, es, en, 40, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
    text->SetActive(false);
    // The list is filled in world order, so the world's number is its index.
    map->motivationTexts.emplace_back(text);
  }
  map->motivationPanel = motivation;

  // The rating panel: five stars.
  GameObject* review = BuildNotice(canvas, "PanelReview", {1100, 560}, "¿Te gusta Vellmora?", "Do you like Vellmora?",
                                   "Más tarde", "Later");
  GameObject* reviewPanel = review->Find("Panel");
  ui::AddLabel(ui::Node("Body", reviewPanel, {0, 90}, {980, 60}), "¡Puntúa el juego!", "Rate the game!", 38,
               eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  GameObject* stars = ui::Node("Stars", reviewPanel, {0, -20}, {700, 130});
  for (int k = 1; k <= 5; ++k) {
    // Stars 1 to 5 stand at -280, -140, 0, 140 and 280, centred in the row.
    eng::Button* star = ui::AddButton("Star" + std::to_string(k), stars, {-280 + 140 * float(k - 1), 0}, {120, 120}, "",
                                      "", {}, "map/star_button");
    // Once rated the offer to rate goes away.
    star->onClick.AddListener([ref, k, rate = eng::Ref<GameObject>(rateButton)] {
      // The star's number is captured by value, so each button keeps its own rating after the loop
      // ends.
      if (!ref) return;
      ref->Button_Rate(k);
      // Four or five stars remove the rate button at once; with one to three it stays in the top
      // bar.
      if (k > 3 && rate) rate->SetActive(false);
    });
  }
  map->panelReview = review;

  // The first visit's welcome.
  GameObject* welcome = BuildNotice(canvas, "FirstTimeCanvas", {1200, 600}, "¡Bienvenido al mapa!",
                                    "Welcome to the map!", "¡Entendido!", "Got it!");
  ui::AddLabel(ui::Node("Body", welcome->Find("Panel"), {0, 10}, {1060, 260}),
               "Cada mundo es un camino de niveles con un jefe al final. Toca el nivel marcado con la flecha para "
               "ver a tu rival y luchar. Las ruletas y las dianas del camino dan premios.",
               "Each world is a road of levels with a boss at its end. Tap the level marked by the arrow to see "
               "your rival and fight. The wheels and targets along the road give prizes.",
               38, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  map->firstTimeCanvas = welcome;
}

void RegisterMapTemplates() {
  // The arrow is registered as a recipe under the controller's template name, so it can be created
  // when needed. Its offset of 92 lifts it towards the top of a level stop, whose half height is
  // 55, and it ignores taps so that the stop below can still be pressed.
  eng::Templates::Register(ManageStageSelectScene::ARROW_TEMPLATE, "LevelArrow", [](GameObject& root) {
    auto* rt = eng::RectTransform::Of(&root);
    rt->SetSizeDelta({64, 80});
    rt->SetAnchoredPosition({0, 92});
    ui::AddImage(&root, Color{}, "map/arrow")->raycastTarget = false;
  });
}

}  // namespace

std::vector<MapStyle> MapStylesInUse() {
  const Content::GameContent* content = Content::Current();
  // Authored styles are used as a full set or not at all. If the count is off by even one, the
  // built-in styles replace them all, so the result has NUM_STYLES entries either way.
  if (content && static_cast<int>(content->mapStyles.size()) == MapStyle::NUM_STYLES) return content->mapStyles;
  std::vector<MapStyle> styles;
  for (int i = 0; i < MapStyle::NUM_STYLES; ++i) styles.push_back(BuiltInStyle(i));
  return styles;
}

void BuildStageSelectScene(eng::Scene&) {
  // Lets the map be opened without the start scene having run first, as the rest of the build
  // reads the game state.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Registered before the controller is made, so the arrow can be created from its first use on.
  RegisterMapTemplates();
  ui::MenuCamera();
  // Static, so the reference taken below stays valid; it stands in when there is no game state or
  // the state holds no levels.
  static const Levels defaults;
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const Levels& levels = state && state->levels ? *state->levels : defaults;

  // The controller lives on its own object, apart from the canvas it runs.
  GameObject* controller = eng::GameObject::Create("StageSelect");
  auto* map = controller->AddComponent<ManageStageSelectScene>();
  map->fightSFX = eng::AudioClip::Load("map/fight");

  GameObject* canvas = ui::OverlayCanvas("Canvas", 0);
  // The map goes in first and the panels last, which puts the top bar over the map and the panels
  // over both.
  BuildScroll(canvas, map, levels);
  GameObject* rateButton = BuildTopBar(canvas, map);
  BuildLevelPanel(canvas, map);
  BuildPanels(canvas, map, rateButton);
}

void RegisterStageSelectScene() { eng::SceneManager::Register(kStageSelectScene, BuildStageSelectScene); }

}  // namespace scenes
