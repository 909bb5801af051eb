#pragma once
// The unit cards and the three unit lists that the army screen and the
// training screen share.
//
//   UnitList<n>                     a horizontal scroll view, n = 0..2
//     Viewport/Content              the cards, left to right
//       UnitCard_<unit id>          a button with UnitInfoUI:
//         0 Picture                 the unit's body drawing
//         1 ManaMarker              the mana drop (usable card)
//         2 CardsMarker             the card symbol (too few cards)
//         3 ReadySparkle            "ready to recruit" (enough cards, not owned)
//         Count                     mana cost, or collected "/" needed
//         Name                      the unit's name in the player's language
//
// List 0 holds the infantry, list 1 the ranged units, list 2 the epic ones,
// each in the order the campaign offers them (first world, then id): the
// archer, unit 29, whom the first-run tour recruits, is the second card of
// list 1, in view without scrolling.
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

class UnitInfoUI;

namespace scenes {

inline constexpr int kUnitListCount = 3;
// A card as the lists show it.
inline constexpr eng::Vector2 kUnitCardSize{190, 280};

// The name of unit `unitId`'s card: "UnitCard_<id>".
std::string UnitCardName(int unitId);

// The ids of the units list `list` (0..2) holds, from the game state's catalog;
// empty for another list or without a catalog.
std::vector<int> ArmyListUnitIds(int list);

// One card of unit `unitId` under `parent`, drawn for its unit at once;
// `onTap(unitId)` runs when it is tapped (may be empty: wired later).
eng::Button* BuildUnitInfoCard(eng::GameObject* parent, int unitId, bool isTraining,
                               std::function<void(int unitId)> onTap = {});

// The three lists, each stretched over `area`: list 0 shown, 1 and 2 hidden.
// Every card gets `onTap`.
std::array<eng::GameObject*, kUnitListCount> BuildUnitLists(eng::GameObject* area, bool isTraining,
                                                            std::function<void(int unitId)> onTap = {});

// The three tabs "<prefix>0".."<prefix>2" (infantry, ranged, epic) side by
// side under `parent`, centred at `at`; `onTab(n)` runs for tab n. With the
// lists given, the tab of the list on show is drawn in yellow, the others blue.
std::array<eng::Button*, kUnitListCount> BuildUnitListTabs(eng::GameObject* parent, eng::Vector2 at,
                                                           std::function<void(int list)> onTab,
                                                           const std::string& prefix = "ButtonList",
                                                           std::span<const eng::Ref<eng::GameObject>> lists = {});

// An empty horizontal scroll view stretched over `area`, and the object its
// cards go under (laid out left to right).
eng::GameObject* BuildHorizontalList(const std::string& name, eng::GameObject* area);
eng::GameObject* ListContent(eng::GameObject* list);

// Every list scrolled to its start and hidden, then list `shown` shown (none
// when out of range).
void ShowUnitList(std::span<const eng::Ref<eng::GameObject>> lists, int shown);

// The card of unit `unitId` in the lists, hidden ones included; null when none.
UnitInfoUI* FindUnitCard(std::span<const eng::Ref<eng::GameObject>> lists, int unitId);

// A new copy of unit `unitId`'s prize card under `holder`, stretched over it
// (its registered template when there is one, else the prize overlay's card);
// null without such a unit.
eng::GameObject* PlaceUnitPrizeCard(eng::GameObject* holder, int unitId);

}  // namespace scenes
