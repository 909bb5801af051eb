#pragma once
// The army screen "CanvasWarriorsScene" (ManageCanvasWarriors on the canvas
// "CanvasWarriors", drawn over the menu at sorting order 50):
//
//   CanvasWarriors
//     Backdrop                      four pieces around the currency bar's window
//     Content                       the reference screen, shrunk to fit a narrower one:
//     Title, ButtonWarBook, ButtonClose
//     ButtonList0..2                the list tabs (infantry, ranged, epic)
//     UnitLists/UnitList0..2        the unit cards "UnitCard_<id>"
//     ArmyTitle
//     ArmySlots/Slot0..3            {Placeholder, Holder, ButtonRemove}
//     SelectHint                    shown while no unit is open
//     PropsPanel                    {CardHolder, UpgradeVFX, mana, multiple
//                                   attack, RelicSlots/{Slot0, Slot1},
//                                   ButtonUnlockUnit, ButtonSelectUnit, the
//                                   four attribute rows}
//     RelicsPanel                   {Title, NoRelics, ScrollView, ButtonCloseRelics}
//     WarBook                       {BookLists (tabs, lists of "BookCard_<id>"),
//                                   BookPage (card, stats, description, ButtonBookBack),
//                                   ButtonCloseBook}
namespace eng {
class Scene;
}

namespace scenes {

inline constexpr const char* kWarriorsScene = "CanvasWarriorsScene";
// Template key of one row of the relic list.
inline constexpr const char* kRelicRowTemplate = "army/RelicRow";

void BuildWarriorsScene(eng::Scene& scene);

// Registers "CanvasWarriorsScene" and the relic row template.
void RegisterWarriorsScene();

}  // namespace scenes
