/*
 * Builds the army screen in code: unit lists, army slots, the detail panel, relics and the war
 * book. The builders create the widgets and store them in the fields of ManageCanvasWarriors, and
 * most taps are passed back to that component, while the war book opens, closes and turns back to
 * its lists by itself. The canvas stays inactive while this goes on and is switched on as the last
 * step, so the component starts with its fields filled. Button handlers hold references that they
 * test before use, because the screen may be gone by then. RegisterWarriorsScene makes the scene
 * and the relic row template known by name.
 */
#include "scenes/WarriorsScene.h"

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Units.h"
#include "UI/ManageCanvasWarriors.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/PrizeOverlayScenes.h"
#include "scenes/UnitCards.h"

namespace scenes {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vector2;
using M = ManageCanvasWarriors;
using collection::Picture;
using collection::Sliced;

const Color kWhite{1, 1, 1, 1};
const Color kLevelInk = Color::FromBytes(240, 180, 40);
const Color kTrainingInk = Color::FromBytes(70, 200, 90);

// Where the currency bar lies on screen (centre-relative, reference pixels):
// the backdrop leaves it uncovered so the purse stays in sight.
constexpr float kBarLeft = 70, kBarRight = 830, kBarBottom = 422, kBarTop = 518;

// The columns of the screen.
constexpr float kLeftX = -480, kRightX = 480;

// A piece of the backdrop: anchors (fractions of the screen) plus offsets.
void BackdropPiece(GameObject* canvas, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                   Vector2 offsetMin, Vector2 offsetMax) {
  GameObject* go = eng::CreateUiObject(name, canvas);
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetOffsetMin(offsetMin);
  rt->SetOffsetMax(offsetMax);
  ui::AddImage(go, ui::kBackdrop);  // takes the taps meant for the menu below
}

// Four pieces leave a hole from x 70 to 830 and y 422 to 518. Top and Bottom span the full width,
// while Left and Right fill just the strip beside the hole. The inner edges are anchored to the
// screen centre, so the hole keeps its place there on any screen size.
void BuildBackdrop(GameObject* canvas) {
  GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  BackdropPiece(backdrop, "Top", {0, 0.5f}, {1, 1}, {0, kBarTop}, {0, 0});
  BackdropPiece(backdrop, "Bottom", {0, 0}, {1, 0.5f}, {0, 0}, {0, kBarBottom});
  BackdropPiece(backdrop, "Left", {0, 0.5f}, {0.5f, 0.5f}, {0, kBarBottom}, {kBarLeft, kBarTop});
  BackdropPiece(backdrop, "Right", {0.5f, 0.5f}, {1, 0.5f}, {kBarRight, kBarBottom}, {0, kBarTop});
}

// A text in both languages that shrinks to fit its box, down to two thirds of its size.
MultiLangTextController* Label(const std::string& name, GameObject* parent, Vector2 at, Vector2 size,
                               const std::string& es, const std::string& en, int fontSize,
                               eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter, Color color = ui::kInk) {
  MultiLangTextController* label = ui::AddLabel(ui::Node(name, parent, at, size), es, en, fontSize, alignment, color);
  label->UpdateMLTexts(es, en);
  auto* text = label->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  // Integer arithmetic, so the multiplication has to come first: 40 * 2 / 3 gives 26, while 2 / 3
  // alone would be 0.
  text->resizeTextMinSize = fontSize * 2 / 3;
  text->resizeTextMaxSize = fontSize;
  return label;
}

// An empty number field. The returned text goes into a field of the menu, which fills it in later.
eng::Text* Value(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, int fontSize,
                 Color color = ui::kAccent, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  return ui::AddText(ui::Node(name, parent, at, size), "", fontSize, alignment, color);
}

// An effect that hides itself a moment after it is switched on (game time).
class SelfHidingEffect : public eng::Component {
 public:
  float seconds = 0.8f;
  // Every activation starts its own wait, so whoever wants the effect only has to switch the
  // object on.
  void OnEnable() override { StartCoroutine(HideLater()); }

 private:
  eng::Routine HideLater() {
    co_await eng::WaitForSeconds{seconds};
    // Hiding the object also readies it for the next use, since OnEnable runs again when it is
    // switched back on.
    gameObject()->SetActive(false);
  }
};

// Scales its object (a reference-sized screen centred on its parent) down so
// that it fits the parent: on a screen narrower or shorter than 16:9 the whole
// layout shrinks instead of running off the edges.
class FitToReference : public eng::Component {
 public:
  void LateUpdate() override {
    eng::GameObject* parent = gameObject()->parent();
    if (!parent) return;
    const eng::Rect area = eng::RectTransform::Of(parent)->rect();
    // The 1 in the list keeps the layout from growing on larger screens. A parent with three
    // quarters of the reference width and its full height gives min(1, 0.75, 1) = 0.75.
    const float s = std::min({1.f, area.width / ui::kReference.x, area.height / ui::kReference.y});
    // A parent that has no size yet gives 0 and is skipped, or the layout would vanish. The
    // comparison avoids setting the same scale again every frame.
    if (s > 0 && transform().localScale().x != s) transform().SetLocalScale({s, s, 1});
  }
};

// ---------------------------------------------------------------- cards

struct UnitKind {
  const char* es;
  const char* en;
};
// The order infantry, ranged, epic matches the index that BuildBookCard works out from the unit
// type.
constexpr std::array<UnitKind, 3> kKinds{{{"Infantería", "Infantry"}, {"A distancia", "Ranged"}, {"Épico", "Epic"}}};

// A war book card: the unit's picture, name and kind, always open.
void BuildBookCard(GameObject* content, const Unit& unit, const eng::Ref<M>& m) {
  GameObject* card = ui::Node("BookCard_" + std::to_string(unit.id), content, {0, 0}, kUnitCardSize);
  ui::AddImage(card, kWhite, "army/unit_card");
  // The handler keeps a copy of the id rather than the reference to the unit, which is only sure
  // to be valid during this call.
  const int id = unit.id;
  card->AddComponent<eng::Button>()->onClick.AddListener([m, id] {
    if (m) m->ShowWarBookInfoButton(id);
  });
  Picture(ui::Node("Picture", card, {0, 42}, {160, 160}), unit.unitPrefabRef);
  Label("Name", card, {0, -62}, {178, 38}, unit.unitName, unit.unitNameEN, 24);
  // Epic gives 2 and Ranged gives 1; any other type falls through to 0 and is labelled as
  // infantry.
  const UnitKind& kind = kKinds[std::size_t(unit.unitType == Unit::UnitType::Epic     ? 2
                                              : unit.unitType == Unit::UnitType::Ranged ? 1
                                                                                        : 0)];
  Label("Kind", card, {0, -108}, {178, 40}, kind.es, kind.en, 24, eng::TextAnchor::MiddleCenter, ui::kAccent);
}

// ---------------------------------------------------------------- the header

void BuildHeader(GameObject* canvas, const eng::Ref<M>& m, GameObject* warBook) {
  Label("Title", canvas, {-760, 470}, {360, 90}, "Guerreros", "Warriors", 60, eng::TextAnchor::MiddleLeft);
  // The book is switched on directly, without the menu, so the handler plays the click sound
  // itself and checks that the book still exists.
  const eng::Ref<GameObject> book(warBook);
  eng::Button* open = ui::AddButton("ButtonWarBook", canvas, {-350, 470}, {340, 90}, "", "",
                                    [book] {
                                      ui::ClickSound();
                                      if (book) book->SetActive(true);
                                    },
                                    "ui/button_yellow");
  // The icon covers x -161 to -89 of the button and the text -80 to 160, so the two don't overlap.
  Picture(ui::Node("Icon", open->gameObject(), {-125, 0}, {72, 72}), "army/war_book");
  Label("Text", open->gameObject(), {40, 0}, {240, 70}, "Libro de guerra", "War book", 34,
        eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AsBack(ui::AddButton("ButtonClose", canvas, {895, 475}, {90, 90}, "", "", [m] {
    if (m) m->UnloadScene();
  }, "ui/close"));
}

// ---------------------------------------------------------------- the army

void BuildArmy(GameObject* canvas, M* menu, const eng::Ref<M>& m) {
  Label("ArmyTitle", canvas, {kLeftX, -40}, {900, 60}, "Tu ejército", "Your army", 40);
  GameObject* slots = ui::Node("ArmySlots", canvas, {kLeftX, -290}, {940, 440});
  for (int n = 0; n < M::kArmySlots; ++n) {
    // Slots are 210 wide on a step of 230, which leaves gaps of 20. The start of -345 centres a
    // row of four: -345, -115, 115 and 345.
    const float x = -345 + 230 * float(n);
    eng::Button* slotButton = ui::AddButton("Slot" + std::to_string(n), slots, {x, 0}, {210, 420}, "", "",
                                            [m, n] {
                                              if (m) m->ShowInfoWarriorInArmyButton(n);
                                            },
                                            "army/army_slot");
    GameObject* slot = slotButton->gameObject();
    // The placeholder and the holder below have the same place and size, so a card put into the
    // holder lies exactly where "Empty" is written.
    GameObject* placeholder = ui::Node("Placeholder", slot, {0, 50}, {180, 240});
    Picture(ui::Node("Ring", placeholder, {0, 20}, {120, 120}), "army/empty_slot");
    Label("Text", placeholder, {0, -80}, {180, 44}, "Libre", "Empty", 28, eng::TextAnchor::MiddleCenter,
          Color::FromBytes(106, 127, 170));
    // At 180 by 240 this has the 3:4 shape of the other card holders (240 by 320, 330 by 440).
    // PlaceUnitPrizeCard stretches a template over its holder, so another shape would distort the
    // card.
    ui::Node("Holder", slot, {0, 50}, {180, 240});
    ui::AddButton("ButtonRemove", slot, {0, -150}, {180, 76}, "Quitar", "Remove", [m, n] {
      if (m) m->RemoveWarriorButton(n);
    }, "ui/button_red", 30);
  }
  // The menu gets only the container, so the slots must stay its children in the order of their
  // numbers.
  menu->currentArmyContainer = slots;
}

// ---------------------------------------------------------------- the detail panel

struct AttrRow {
  const char* name;
  const char* es;
  const char* en;
  const char* icon;
};
// The order is fixed: BuildPropsPanel pairs these rows by index with the upgrade handlers and the
// menu's fields.
constexpr std::array<AttrRow, 4> kAttrRows{{
    {"Health", "VIDA", "HEALTH", "army/stat_health"},
    {"Attack", "ATAQUE", "ATTACK", "army/stat_attack"},
    {"Defense", "DEFENSA", "DEFENSE", "army/stat_defense"},
    {"Speed", "VELOCIDAD", "SPEED", "army/stat_speed"},
}};

// The parts of one attribute row that the menu needs later: the two mark containers, the upgrade
// button and the text of the current value.
struct BuiltRow {
  eng::RectTransform* values;
  eng::RectTransform* training;
  GameObject* button;
  eng::Text* current;
};

// One child per level 0..6, each the drawing of that many marks lit.
eng::RectTransform* Marks(const std::string& name, GameObject* row, Vector2 at, Vector2 size,
                          const std::string& sprite) {
  GameObject* marks = ui::Node(name, row, at, size);
  // The bound is inclusive, because level 0 has a drawing too. Child k stands for level k and uses
  // the sprite name with k appended, so k = 3 on "army/level_" gives "army/level_3".
  for (int k = 0; k <= Unit::MAX_LEVEL; ++k) {
    GameObject* mark = eng::CreateUiObject("Mark" + std::to_string(k), marks);
    ui::Stretch(mark);
    Picture(mark, sprite + std::to_string(k))->preserveAspect = false;
    // All the marks start hidden; the one for the current level has to be switched on from
    // outside.
    mark->SetActive(false);
  }
  return eng::RectTransform::Of(marks);
}

BuiltRow BuildAttrRow(GameObject* panel, const AttrRow& row, float y, std::function<void()> upgrade) {
  GameObject* go = ui::Node(std::string("Row") + row.name, panel, {0, y}, {880, 96});
  ui::AddImage(go, Color::FromBytes(30, 40, 60));
  Picture(ui::Node("Icon", go, {-400, 0}, {64, 64}), row.icon);
  Label("Label", go, {-270, 0}, {180, 56}, row.es, row.en, 30, eng::TextAnchor::MiddleLeft);
  BuiltRow built{};
  built.current = Value("Value", go, {-125, 0}, {110, 60}, 40, ui::kInk);
  // The level marks take y 0 to 32 of the row and the training marks -34 to -10, so both strips
  // fit under each other.
  built.values = Marks("LevelMarks", go, {70, 16}, {244, 32}, "army/level_");
  built.training = Marks("TrainingMarks", go, {70, -22}, {244, 24}, "army/training_");
  eng::Button* button = ui::AddButton("ButtonUpgrade" + std::string(row.name), go, {330, 0}, {200, 78}, "", "",
                                      std::move(upgrade), "ui/button_green");
  // The price first, the coin second: the shared disabled look greys both and
  // turns the price into "MAX".
  GameObject* price = ui::Node("Price", button->gameObject(), {-28, 0}, {130, 64});
  ui::AddText(price, "0", 36, eng::TextAnchor::MiddleCenter, ui::kInk);
  Picture(ui::Node("Coin", button->gameObject(), {62, 0}, {50, 50}), "icons/coin");
  built.button = button->gameObject();
  return built;
}

void BuildPropsPanel(GameObject* canvas, M* menu, const eng::Ref<M>& m) {
  // Made before the panel and in the same column, so the panel lies over the hint whenever it is
  // active.
  Label("SelectHint", canvas, {kRightX, 0}, {800, 200}, "Toca un guerrero para ver sus datos",
        "Tap a warrior to see its stats", 40);
  GameObject* panel = ui::Node("PropsPanel", canvas, {kRightX, -60}, {920, 920});
  ui::AddImage(panel, ui::kPanel);
  menu->propsPanel = panel;

  // 0: the card holder, with the first placeholder card in it.
  GameObject* holder = ui::Node("CardHolder", panel, {-310, 260}, {240, 320});
  Picture(ui::Node("Placeholder", holder, {0, 0}, {240, 320}), "prizes/card_unit");
  // Comes after the card holder and so is drawn over it. It is centred on the card and larger, 360
  // square against 240 by 320.
  GameObject* vfx = ui::Node("UpgradeVFX", panel, {-310, 260}, {360, 360});
  Picture(vfx, "army/upgrade_flash");
  vfx->AddComponent<SelfHidingEffect>();
  // Starts switched off; the timer of SelfHidingEffect begins when the menu activates it through
  // upgradeVFX.
  vfx->SetActive(false);
  menu->upgradeVFX = vfx;

  // The mana cost and the multiple attack.
  GameObject* mana = ui::Node("Mana", panel, {130, 390}, {560, 64});
  Picture(ui::Node("Icon", mana, {-250, 0}, {56, 56}), "army/mana_drop");
  Label("Label", mana, {-40, 0}, {340, 56}, "Coste de maná", "Mana cost", 32, eng::TextAnchor::MiddleLeft);
  menu->manaCostText = Value("Value", mana, {210, 0}, {120, 60}, 42);
  GameObject* multiple = ui::Node("MultipleAttack", panel, {130, 320}, {560, 64});
  Label("Label", multiple, {-40, 0}, {340, 56}, "Ataque múltiple", "Multiple attack", 32,
        eng::TextAnchor::MiddleLeft);
  menu->multipleDamageValueText = Value("Value", multiple, {210, 0}, {120, 60}, 42);

  // The relic slots.
  Label("RelicsTitle", panel, {130, 250}, {560, 50}, "Reliquias (toca para equipar)", "Relics (tap to equip)", 30);
  GameObject* relicSlots = ui::Node("RelicSlots", panel, {130, 165}, {300, 120});
  for (int slot = 0; slot < 2; ++slot) {
    eng::Button* b = ui::AddButton("Slot" + std::to_string(slot), relicSlots, {-75 + 150 * float(slot), 0},
                                   {116, 116}, "", "", [m, slot] {
                                     if (m) m->Button_OpenRelics(slot);
                                   }, "army/relic_empty");
    // Relic pictures keep their proportions in the square slot.
    b->gameObject()->GetComponent<eng::Image>()->preserveAspect = true;
  }
  menu->relicsSlotsContainer = eng::RectTransform::Of(relicSlots);
  // The same sprite the slot buttons were built with above; change both together, or a cleared
  // slot would look different from one never filled.
  menu->emptyRelicSlotSprite = "army/relic_empty";

  // Unlock or add to the army.
  eng::Button* unlock = ui::AddButton("ButtonUnlockUnit", panel, {130, 50}, {440, 96}, "Reclutar", "Recruit", [m] {
    if (m) m->UnlockWarriorButton();
  }, "ui/button_blue", 40);
  // Has the same place and size as the recruit button, so the menu must show at most one of the
  // two.
  eng::Button* select = ui::AddButton("ButtonSelectUnit", panel, {130, 50}, {440, 96}, "Al ejército",
                                      "Add to army", [m] {
                                        if (m) m->SelectWarriorButton();
                                      }, "ui/button_green", 40);
  menu->unlockUnitButton = unlock->gameObject();
  menu->selectUnitButton = select->gameObject();

  // The legend of the marks, then the four rows.
  Label("LegendLevel", panel, {0, -36}, {130, 40}, "Nivel", "Level", 26, eng::TextAnchor::MiddleCenter, kLevelInk);
  Label("LegendTraining", panel, {150, -36}, {200, 40}, "Entrenamiento", "Training", 26,
        eng::TextAnchor::MiddleCenter, kTrainingInk);
  Label("LegendPrice", panel, {345, -36}, {170, 40}, "Mejorar", "Upgrade", 26);
  // In the order of kAttrRows: health, attack, defense, speed. Swapping entries here would make a
  // button upgrade another attribute.
  const std::array<std::function<void()>, 4> upgrades{
      [m] { if (m) m->UpgradeLife(); }, [m] { if (m) m->UpgradeDamage(); },
      [m] { if (m) m->UpgradeDefense(); }, [m] { if (m) m->UpgradeSpeed(); }};
  std::array<BuiltRow, 4> rows{};
  // Rows are 96 high on a step of 106, so their centres lie at y -100, -206, -312 and -418.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = BuildAttrRow(panel, kAttrRows[i], -100 - 106 * float(i), upgrades[i]);
  // The menu's field names differ from the row names: the Health row fills the life fields and the
  // Attack row the damage fields.
  menu->lifeValues = rows[0].values;
  menu->lifeTrainingValues = rows[0].training;
  menu->lifeButton = rows[0].button;
  menu->damageValues = rows[1].values;
  menu->damageTrainingValues = rows[1].training;
  menu->damageButton = rows[1].button;
  menu->defenseValues = rows[2].values;
  menu->defenseTrainingValues = rows[2].training;
  menu->defenseButton = rows[2].button;
  menu->speedValues = rows[3].values;
  menu->speedTrainingValues = rows[3].training;
  menu->speedButton = rows[3].button;
  menu->currentLifeValueText = rows[0].current;
  menu->currentDamageValueText = rows[1].current;
  menu->currentDefenseValueText = rows[2].current;
  menu->currentSpeedValueText = rows[3].current;
}

// ---------------------------------------------------------------- relics

// One relic row: 0 frame, 1 relic image, 2 description, 3 amount, 4 carrier
// holder, 5 equip button, 6 redeem button {0 coin, 1 coin value, 2 caption}.
void BuildRelicRow(GameObject& root) {
  eng::RectTransform::Of(&root)->SetSizeDelta({860, 156});
  // Gives the scroll list's layout the row height to reserve, so that it matches the size set
  // above.
  root.AddComponent<eng::LayoutElement>()->preferredHeight = 156;
  GameObject* frame = eng::CreateUiObject("Frame", &root);
  ui::Stretch(frame);
  // The frame ignores touches, so it can't take them from anything else in the list.
  ui::AddImage(frame, Color::FromBytes(30, 40, 60))->raycastTarget = false;
  GameObject* image = ui::Node("RelicImage", &root, {-365, 0}, {120, 120});
  Picture(image, "army/relic_empty");
  ui::AddLabel(ui::Node("Description", &root, {-160, 28}, {270, 56}), "", "", 30, eng::TextAnchor::MiddleLeft,
               ui::kInk);
  ui::AddText(ui::Node("Amount", &root, {-160, -32}, {270, 56}), "", 40, eng::TextAnchor::MiddleLeft, ui::kAccent);
  // The carrier's card, drawn at 0.6 of the holder.
  GameObject* carrier = ui::Node("Carrier", &root, {40, 0}, {180, 240});
  // Hidden in the template; it needs to be shown only for a relic that some unit carries.
  carrier->SetActive(false);
  // The template belongs to no particular relic, so this button and the redeem button have no
  // action yet. Each copy must be wired after it is created.
  ui::AddButton("ButtonEquip", &root, {210, 0}, {170, 84}, "Equipar", "Equip", {}, "ui/button_blue", 32);
  eng::Button* redeem = ui::AddButton("ButtonRedeem", &root, {365, 0}, {140, 124}, "", "", {}, "ui/button_yellow");
  Picture(ui::Node("Coin", redeem->gameObject(), {-40, 18}, {44, 44}), "icons/coin");
  ui::AddText(ui::Node("Value", redeem->gameObject(), {20, 18}, {90, 50}), "0", 30, eng::TextAnchor::MiddleCenter,
              ui::kDarkInk);
  Label("Caption", redeem->gameObject(), {0, -30}, {130, 44}, "Vender", "Sell", 28, eng::TextAnchor::MiddleCenter,
        ui::kDarkInk);
}

void BuildRelicsPanel(GameObject* canvas, M* menu, const eng::Ref<M>& m) {
  // Covers x -950 to -10, the column of the unit lists and the army. The detail panel starts at x
  // 20, so the relic slots stay in view while a relic is chosen.
  GameObject* panel = ui::Node("RelicsPanel", canvas, {kLeftX, -54}, {940, 932});
  ui::AddImage(panel, ui::kPanel);
  Label("Title", panel, {-60, 405}, {700, 80}, "Tus reliquias", "Your relics", 48);
  ui::AddButton("ButtonCloseRelics", panel, {405, 405}, {90, 90}, "", "", [m] {
    if (m) m->Button_CloseRelics();
  }, "ui/close");
  GameObject* noRelics = ui::Node("NoRelics", panel, {0, 100}, {800, 200});
  Label("Text", noRelics, {0, 0}, {800, 200}, "Aún no tienes reliquias: las ganas en batallas y cofres.",
        "You have no relics yet: win them in battles and chests.", 36);
  // Kept apart from the scroll view, so the menu can show this message when there are no rows.
  noRelics->SetActive(false);

  GameObject* view = ui::Node("ScrollView", panel, {0, -40}, {900, 800});
  const ui::ScrollView scroll = ui::MakeScrollView(view, ui::ScrollAxis::Vertical);
  ui::StackContent(scroll,
                   {.padding = {20, 20, 10, 10}, .spacing = 12, .childAlignment = eng::TextAnchor::UpperCenter});
  GameObject* content = scroll.content;

  panel->SetActive(false);
  menu->relicsPanel = panel;
  // A template name, not an object. RegisterWarriorsScene must have registered it before the first
  // row is created from it.
  menu->relicItemRowPrefab = kRelicRowTemplate;
  menu->noRelicsText = noRelics;
  menu->scrollContentRelics = content;
}

// ---------------------------------------------------------------- the war book

struct BookStat {
  const char* name;
  const char* es;
  const char* en;
  // Points to the menu field that receives the value text, so a table entry both describes a row
  // and wires it up.
  eng::Ref<eng::Text> M::*field;
};

// Stacks the rows downwards from at.y in steps of 60. Six rows from 300 end at y 0, and eight rows
// from 330 end at -90.
void BuildBookStats(GameObject* page, M* menu, Vector2 at, std::initializer_list<BookStat> stats) {
  float y = at.y;
  for (const BookStat& s : stats) {
    GameObject* row = ui::Node(std::string("Stat") + s.name, page, {at.x, y}, {520, 56});
    Label("Label", row, {-90, 0}, {340, 52}, s.es, s.en, 30, eng::TextAnchor::MiddleLeft, ui::kDarkInk);
    menu->*s.field = Value("Value", row, {180, 0}, {160, 52}, 34, Color::FromBytes(122, 58, 30),
                           eng::TextAnchor::MiddleRight);
    y -= 60;
  }
}

GameObject* BuildWarBook(GameObject* canvas, M* menu, const eng::Ref<M>& m) {
  // The top edge is at -60 + 460 = 400, below the header buttons, which start at 425, so the
  // header stays visible over an open book.
  GameObject* book = ui::Node("WarBook", canvas, {0, -60}, {1900, 920});
  Sliced(book, "army/book_page");
  // The close button hides the book through this reference, as the handler may outlive the object.
  const eng::Ref<GameObject> self(book);

  // Its lists.
  GameObject* lists = ui::Node("BookLists", book, {0, 0}, {1900, 920});
  Label("Title", lists, {0, 380}, {1000, 90}, "Libro de guerra", "War book", 56, eng::TextAnchor::MiddleCenter,
        ui::kDarkInk);
  Label("Hint", lists, {0, 300}, {1400, 60}, "Toca un guerrero para leer su página",
        "Tap a warrior to read its page", 34, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  GameObject* area = ui::Node("BookUnitLists", lists, {0, -60}, {1800, 320});
  std::array<GameObject*, kUnitListCount> views{};
  for (int n = 0; n < kUnitListCount; ++n) {
    views[std::size_t(n)] = BuildHorizontalList("BookList" + std::to_string(n), area);
    GameObject* content = ListContent(views[std::size_t(n)]);
    EstadoJuego* state = EstadoJuego::estadoJuego.get();
    for (int id : ArmyListUnitIds(n))
      if (const Unit* unit = state && state->units ? state->units->GetUnitById(id) : nullptr)
        BuildBookCard(content, *unit, m);
    // Only the first list starts visible, which the yellow tab then reflects.
    views[std::size_t(n)]->SetActive(n == 0);
  }
  // Copied into the tab handler, because the local array of views ends with this call. The tabs
  // switch the lists without the menu.
  const std::array<eng::Ref<GameObject>, kUnitListCount> refs{views[0], views[1], views[2]};
  BuildUnitListTabs(lists, {0, 190}, [refs](int n) {
    ui::ClickSound();
    ShowUnitList(refs, n);
  }, "ButtonBookList", refs);

  // Its page of one unit.
  GameObject* page = ui::Node("BookPage", book, {0, 0}, {1900, 920});
  GameObject* card = ui::Node("Card", page, {-640, 90}, {330, 440});
  menu->warBookCard = card;
  BuildBookStats(page, menu, {-110, 300},
                 {{"Health", "Vida", "Health", &M::healthValueWB},
                  {"Attack", "Ataque", "Attack", &M::attackValueWB},
                  {"Defense", "Defensa", "Defense", &M::defenseValueWB},
                  {"Speed", "Velocidad", "Speed", &M::speedValueWB},
                  {"Crit", "Prob. de crítico", "Critical chance", &M::critProbValueWB},
                  {"Reload", "Recarga", "Reload time", &M::reloadValueWB}});
  BuildBookStats(page, menu, {520, 330},
                 {{"Fire", "Daño de fuego", "Fire damage", &M::fireValueWB},
                  {"FireDef", "Defensa de fuego", "Fire defense", &M::fireDefValueWB},
                  {"Ice", "Daño de hielo", "Frozen damage", &M::iceValueWB},
                  {"IceDef", "Defensa de hielo", "Frozen defense", &M::iceDefValueWB},
                  {"Poison", "Daño de veneno", "Poison damage", &M::poisonValueWB},
                  {"PoisonDef", "Defensa de veneno", "Poison defense", &M::poisonDefValueWB},
                  {"Stunt", "Aturdimiento", "Stun chance", &M::stuntValueWB},
                  {"StuntDef", "Defensa de aturdimiento", "Stun defense", &M::stuntDefValueWB}});
  eng::Text* details = Value("Details", page, {160, -300}, {1400, 150}, 30, ui::kDarkInk, eng::TextAnchor::UpperLeft);
  menu->detailsTextWB = details;
  const eng::Ref<GameObject> listsRef(lists), pageRef(page);
  // Goes back to the lists. The way there, from a card to its page, runs through the menu's
  // ShowWarBookInfoButton.
  ui::AddButton("ButtonBookBack", page, {-640, -330}, {300, 96}, "Volver", "Back", [listsRef, pageRef] {
    ui::ClickSound();
    if (pageRef) pageRef->SetActive(false);
    if (listsRef) listsRef->SetActive(true);
  }, "ui/button_blue", 38);
  page->SetActive(false);

  // Returns to the lists before hiding the book. The header button merely activates the book, so
  // without this it would reopen on the last page read.
  ui::AddButton("ButtonCloseBook", book, {880, 420}, {90, 90}, "", "", [self, listsRef, pageRef] {
    ui::ClickSound();
    if (pageRef) pageRef->SetActive(false);
    if (listsRef) listsRef->SetActive(true);
    if (self) self->SetActive(false);
  }, "ui/close");
  book->SetActive(false);
  // Both halves are handed over because nothing in this builder switches from the lists to the
  // page.
  menu->baseScrollsWB = lists;
  menu->baseInfoWB = page;
  return book;
}

}  // namespace

// ---------------------------------------------------------------- the scene

void BuildWarriorsScene(eng::Scene&) {
  // Has to come first: the code below uses the state without a null test, and the unit lists read
  // their catalog from it.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Opened on its own (tools, tests): a camera to draw on.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // The relic pictures by type, where the game state has none of its own.
  for (int type = 0; type < int(state->relicSprites.size()); ++type)
    if (state->relicSprites[std::size_t(type)].empty()) state->relicSprites[std::size_t(type)] = RelicSprite(type);

  GameObject* canvas = ui::OverlayCanvas("CanvasWarriors", collection::kScreenSortingOrder);
  canvas->SetActive(false);  // starts once every field is set
  auto* menu = canvas->AddComponent<M>();
  const eng::Ref<M> m(menu);
  menu->canvasComp = canvas->GetComponent<eng::Canvas>();
  // The menu receives the card builder as a function pointer, so it can fill its card holders
  // through this hook.
  menu->placePrizeCard = &PlaceUnitPrizeCard;

  // Built first so that it lies behind everything else. It sits on the canvas and not under
  // Content, so it still reaches the screen edges when the layout is shrunk.
  BuildBackdrop(canvas);
  // Everything else is laid out on the reference screen, shrunk to fit a narrower one.
  GameObject* screen = ui::Node("Content", canvas, {0, 0}, ui::kReference);
  screen->AddComponent<FitToReference>();
  GameObject* area = ui::Node("UnitLists", screen, {kLeftX, 165}, {940, 310});
  ui::AddImage(area, kWhite, "ui/panel_dark");
  const auto lists = BuildUnitLists(area, false, [m](int id) {
    if (m) m->ShowInfoWarriorButton(id);
  });
  // Must be filled before the tabs are built, since BuildUnitListTabs copies these references;
  // empty ones would leave every tab blue.
  for (int n = 0; n < kUnitListCount; ++n) menu->scrollViews[std::size_t(n)] = lists[std::size_t(n)];
  BuildUnitListTabs(screen, {kLeftX, 365}, [m](int n) {
    ui::ClickSound();
    if (m) m->ShowScroll(n);
  }, "ButtonList", menu->scrollViews);
  // Later siblings are drawn on top, so the order of these calls matters: the relics panel and the
  // war book must follow the army and detail panels they cover.
  BuildArmy(screen, menu, m);
  BuildPropsPanel(screen, menu, m);
  BuildRelicsPanel(screen, menu, m);
  GameObject* book = BuildWarBook(screen, menu, m);
  // Comes after the book because its button needs it, and before the loop below because the
  // screen's own back button has to be registered first.
  BuildHeader(screen, m, book);
  // Escape closes the relics and the war book before the screen: their back
  // buttons come after the screen's own.
  for (const char* popupClose : {"RelicsPanel/ButtonCloseRelics", "WarBook/ButtonCloseBook"})
    if (GameObject* close = screen->Find(popupClose)) ui::AsBack(close->GetComponent<eng::Button>());

  menu->basicButtonSFX = eng::AudioClip::Load("army/basic");
  menu->upgradeButtonSFX = eng::AudioClip::Load("army/upgrade");
  menu->failButtonSFX = eng::AudioClip::Load("army/fail");
  menu->relicButtonSFX = eng::AudioClip::Load("army/relic");
  menu->relicEquipButtonSFX = eng::AudioClip::Load("army/relic_equip");
  menu->cardSFX = eng::AudioClip::Load("army/card");
  menu->coinsSFX = eng::AudioClip::Load("army/coins");
  // Starts the menu, so any further field it needs must be set above this line.
  canvas->SetActive(true);
}

// Has to run before the scene is loaded by name. Registering only stores the two builders; the
// widgets are made when the scene is loaded or a relic row is created.
void RegisterWarriorsScene() {
  eng::Templates::Register(kRelicRowTemplate, "RelicRow", BuildRelicRow);
  eng::SceneManager::Register(kWarriorsScene, BuildWarriorsScene);
}

}  // namespace scenes
