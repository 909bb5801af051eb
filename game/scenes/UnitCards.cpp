/*
 * Builds the unit cards, the three lists that group them by unit type, and the tabs that switch
 * between the lists. The unit data comes from the catalog of the game state; without one, the
 * lists stay empty. BuildUnitLists takes the ids and their order from ArmyListUnitIds and puts one
 * card per id into a list's content object. Afterwards the lists are handled through references:
 * ShowUnitList switches them, FindUnitCard searches them, and the tabs take their colour from
 * whichever list is active.
 */
#include "scenes/UnitCards.h"

#include <algorithm>
#include <utility>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/PrizeUnit.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Units.h"
#include "UI/UiKit.h"
#include "UI/UnitInfoUI.h"
#include "scenes/CollectionKit.h"
#include "scenes/PrizeOverlayScenes.h"

namespace scenes {

namespace {

using collection::Picture;
using eng::GameObject;
using eng::Vector2;

const eng::Color kWhite{1, 1, 1, 1};

// The unit type each list holds.
constexpr std::array<Unit::UnitType, kUnitListCount> kListTypes{Unit::UnitType::Infantry, Unit::UnitType::Ranged,
                                                                Unit::UnitType::Epic};

struct TabLabel {
  const char* es;
  const char* en;
};
constexpr std::array<TabLabel, kUnitListCount> kTabLabels{{
    {"Infantería", "Infantry"},
    {"A distancia", "Ranged"},
    {"Épicos", "Epic"},
}};

// Null when there is no game state yet or it has no catalog, so callers test the result before
// use.
const Units* Catalog() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->units : nullptr;
}

}  // namespace

// Cards follow the 24 of left padding with gaps of 20, so with cards 190 wide the second one
// starts at 24 + 190 + 20 = 234.
GameObject* BuildHorizontalList(const std::string& name, GameObject* area) {
  GameObject* view = eng::CreateUiObject(name, area);
  ui::Stretch(view);
  ui::StackContent(ui::MakeScrollView(view, ui::ScrollAxis::Horizontal),
                   {.padding = {24, 24, 0, 0}, .spacing = 20, .childAlignment = eng::TextAnchor::MiddleLeft});
  return view;
}

// Finds the object by the child names "Viewport" and "Content". Gives null when the list or either
// step is missing.
GameObject* ListContent(GameObject* list) {
  GameObject* viewport = list ? list->FindChild("Viewport") : nullptr;
  return viewport ? viewport->FindChild("Content") : nullptr;
}

namespace {

// Draws the tab of the list on show in yellow and the others in blue.
class ListTabsLook : public eng::Component {
 public:
  // Index n in both arrays means the same list: faces[n] is the tab button of lists[n].
  std::array<eng::Ref<GameObject>, kUnitListCount> lists;
  std::array<eng::Ref<eng::Image>, kUnitListCount> faces;

  // Reads the lists' active state every frame instead of being told of a switch, so the colours
  // stay right whoever shows or hides a list. A list that no longer exists counts as not shown.
  void LateUpdate() override {
    for (std::size_t n = 0; n < faces.size(); ++n) {
      if (!faces[n]) continue;
      const bool shown = lists[n] && lists[n]->activeSelf();
      faces[n]->sprite = shown ? "ui/button_yellow" : "ui/button_blue";
      if (auto* label = faces[n]->GetComponentInChildren<eng::Text>(true)) label->color = shown ? ui::kDarkInk : ui::kInk;
    }
  }
};

eng::ScrollRect* ScrollOf(const eng::Ref<GameObject>& list) {
  return list ? list->GetComponent<eng::ScrollRect>() : nullptr;
}

}  // namespace

std::string UnitCardName(int unitId) { return "UnitCard_" + std::to_string(unitId); }

std::vector<int> ArmyListUnitIds(int list) {
  std::vector<int> ids;
  const Units* units = Catalog();
  // The range check must come before kListTypes is indexed below.
  if (!units || list < 0 || list >= kUnitListCount) return ids;
  // These pointers lead into the catalog's own storage, so they are used only within this call;
  // the caller gets plain ids.
  std::vector<const Unit*> members;
  for (const Unit& u : units->units)
    if (u.unitType == kListTypes[std::size_t(list)]) members.push_back(&u);
  // In the order the campaign offers them: by first world, then by id.
  std::stable_sort(members.begin(), members.end(), [](const Unit* a, const Unit* b) {
    // World first: a unit of world 1 with id 30 comes before one of world 2 with id 5. Within the
    // same world, id 5 comes before id 30.
    return a->minWorldToReward != b->minWorldToReward ? a->minWorldToReward < b->minWorldToReward : a->id < b->id;
  });
  for (const Unit* u : members) ids.push_back(u->id);
  return ids;
}

// An id the catalog doesn't know still gives a card, with an empty picture and name, so the
// returned button is there to be wired in any case.
eng::Button* BuildUnitInfoCard(GameObject* parent, int unitId, bool isTraining, std::function<void(int)> onTap) {
  const Units* units = Catalog();
  const Unit* unit = units ? units->GetUnitById(unitId) : nullptr;
  // The body drawing, not the square army icon: its black silhouette still shows who it is.
  const std::string body = unit ? unit->unitPrefabRef : "";

  // Built inactive so that the card first draws itself with every part in place.
  GameObject* card = ui::Node(UnitCardName(unitId), parent, {0, 0}, kUnitCardSize);
  card->SetActive(false);
  ui::AddImage(card, kWhite, "army/unit_card");
  auto* button = card->AddComponent<eng::Button>();
  // An empty onTap adds no listener, because calling an empty std::function would throw. The id is
  // captured by value and outlives this call.
  if (onTap) button->onClick.AddListener([onTap = std::move(onTap), unitId] { onTap(unitId); });

  // The next four nodes are made in the order of the child numbers 0 to 3 in the header, so a new
  // child belongs after them.
  Picture(ui::Node("Picture", card, {0, 42}, {160, 160}), body);
  // The mana drop and the card symbol share one spot left of the count, so only one of them should
  // be visible at a time.
  Picture(ui::Node("ManaMarker", card, {-54, -108}, {50, 50}), "army/mana_drop");
  Picture(ui::Node("CardsMarker", card, {-54, -108}, {50, 50}), "army/card_count");
  GameObject* sparkle = ui::Node("ReadySparkle", card, {64, 110}, {68, 68});
  Picture(sparkle, "army/ready_sparkle");
  eng::Text* count =
      ui::AddText(ui::Node("Count", card, {20, -108}, {120, 52}), "", 36, eng::TextAnchor::MiddleCenter, ui::kInk);
  GameObject* name = ui::Node("Name", card, {0, -62}, {178, 38});
  const std::string es = unit ? unit->unitName : "";
  const std::string en = unit ? unit->unitNameEN : "";
  ui::AddLabel(name, es, en, 24, eng::TextAnchor::MiddleCenter, ui::kInk)->UpdateMLTexts(es, en);
  auto* nameText = name->GetComponent<eng::Text>();
  // Long names shrink from size 24 down to 14 to stay within the 178 wide box.
  nameText->resizeTextForBestFit = true;
  nameText->resizeTextMinSize = 14;
  nameText->resizeTextMaxSize = 24;

  auto* info = card->AddComponent<UnitInfoUI>();
  info->unitId = unitId;
  info->isTraining = isTraining;
  info->countText = count;
  // Under an inactive parent this switches on the card's own flag but not its components, which is
  // why the explicit check follows.
  card->SetActive(true);
  info->CheckLockedUnit();  // also under a hidden list
  return button;
}

std::array<GameObject*, kUnitListCount> BuildUnitLists(GameObject* area, bool isTraining,
                                                       std::function<void(int)> onTap) {
  std::array<GameObject*, kUnitListCount> lists{};
  for (int n = 0; n < kUnitListCount; ++n) {
    GameObject* list = BuildHorizontalList("UnitList" + std::to_string(n), area);
    GameObject* content = ListContent(list);
    // onTap is copied for each card, not moved, since the next card needs it too.
    for (int id : ArmyListUnitIds(n)) BuildUnitInfoCard(content, id, isTraining, onTap);
    list->SetActive(n == 0);
    lists[std::size_t(n)] = list;
  }
  return lists;
}

std::array<eng::Button*, kUnitListCount> BuildUnitListTabs(GameObject* parent, Vector2 at,
                                                           std::function<void(int)> onTab, const std::string& prefix,
                                                           std::span<const eng::Ref<GameObject>> lists) {
  std::array<eng::Button*, kUnitListCount> tabs{};
  constexpr Vector2 kTabSize{290, 80};
  for (int n = 0; n < kUnitListCount; ++n) {
    // Tabs are 290 wide and 24 apart, a step of 314 with tab 1 in the centre: at.x = -480 gives
    // centres -794, -480 and -166.
    const Vector2 place{at.x + (float(n) - 1) * (kTabSize.x + 24), at.y};
    const TabLabel& label = kTabLabels[std::size_t(n)];
    std::function<void()> tap;
    if (onTab) tap = [onTab, n] { onTab(n); };
    tabs[std::size_t(n)] = ui::AddButton(prefix + std::to_string(n), parent, place, kTabSize, label.es,
                                         label.en, std::move(tap), "ui/button_blue", 34);
  }
  // Without exactly three lists, as with the default empty span, no look is added and the tabs
  // stay blue.
  if (lists.size() == std::size_t(kUnitListCount)) {
    auto* look = ui::Node(prefix + "Look", parent, {0, 0}, {0, 0})->AddComponent<ListTabsLook>();
    for (std::size_t n = 0; n < tabs.size(); ++n) {
      // The references are copied, so the caller's span need not outlive this call.
      look->lists[n] = lists[n];
      look->faces[n] = tabs[n]->gameObject()->GetComponent<eng::Image>();
    }
  }
  return tabs;
}

void ShowUnitList(std::span<const eng::Ref<GameObject>> lists, int shown) {
  for (const auto& list : lists) {
    if (eng::ScrollRect* scroll = ScrollOf(list)) {
      // Any leftover glide is stopped first; otherwise it could carry the list away from the start
      // again.
      scroll->StopMovement();
      scroll->SetHorizontalNormalizedPosition(0);
    }
    if (list) list->SetActive(false);
  }
  // An index such as -1 passes none of the tests and leaves all the lists hidden.
  if (shown >= 0 && shown < int(lists.size()) && lists[std::size_t(shown)]) lists[std::size_t(shown)]->SetActive(true);
}

UnitInfoUI* FindUnitCard(std::span<const eng::Ref<GameObject>> lists, int unitId) {
  for (const auto& list : lists) {
    if (!list) continue;
    // The argument true includes inactive objects, so cards in hidden lists are found as well.
    for (UnitInfoUI* card : list->GetComponentsInChildren<UnitInfoUI>(true))
      if (card->unitId == unitId) return card;
  }
  return nullptr;
}

GameObject* PlaceUnitPrizeCard(GameObject* holder, int unitId) {
  const Units* units = Catalog();
  const Unit* unit = units ? units->GetUnitById(unitId) : nullptr;
  if (!holder || !unit) return nullptr;
  // A registered template wins. Otherwise the card is built in place, under the prefab's name or
  // "PrizeCard" when that is empty.
  if (!unit->prizePrefab.empty() && eng::Templates::Has(unit->prizePrefab)) {
    GameObject* card = eng::Instantiate(unit->prizePrefab, holder);
    if (card) ui::Stretch(card);
    return card;
  }
  GameObject* card = eng::CreateUiObject(unit->prizePrefab.empty() ? "PrizeCard" : unit->prizePrefab, holder);
  BuildPrizeCard(*card, PrizeUnit(PrizeTypes::UNIT_CARD, unit, unit->prizePrefab));
  return card;
}

}  // namespace scenes
