#pragma once
// The two prize overlay scenes, always loaded additively over what is showing:
// "CanvasGotPrizeGameScene" for prizes won in a battle and "CanvasGotPrizeScene"
// for all others. Both are the same overlay (ManageCanvasGotPrize on the canvas
// "CanvasGotPrize"):
//
//   CanvasGotPrize
//     Backdrop                      the veil (child 0)
//     Particles                     the celebration stars
//     GotCoins/{Title, Icon, Amount}
//     GotCards/{Card/{Shine, Holder}, Title, Count}
//     GotChest/{ChestAnim/{Glow, Box}, Title, ChestCoins/{Icon, Amount},
//               ChestCards1/{Shine, Holder, Count}, ChestCards2/{...}}
//     ButtonSkip, ButtonNext        each with its label child "Text"
#include <eng/core.h>

#include <string>

#include "Domain/PrizeUnit.h"

namespace scenes {

// Template keys of the ready badges put on a card.
inline constexpr const char* kUnitBadge = "prizes/unit_badge";
inline constexpr const char* kSpellBadge = "prizes/spell_badge";

// Registers both overlay scenes and the badge templates.
void RegisterPrizeOverlayScenes();

// The overlays open over another screen, never alone. Started by its own name
// (--scene), one opens over the menu (kMainScene) with a sample prize of
// kSamplePrizeCoins coins, shown only: nothing is paid. Needs the game state
// (CreateLongLivedServices). False, and nothing opened, for any other name.
inline constexpr int kSamplePrizeCoins = 250;
bool OpenPrizeOverlayOverTheMenu(const std::string& scene);

// The picture of one prize under `root` (stretched over its parent): a unit's
// card (its army icon and name), a spell card (its picture and name) or a
// relic (the relic type's picture and "+" its amount as the card's first text).
void BuildPrizeCard(eng::GameObject& root, const PrizeUnit& prize);

// The picture of a relic type (Relic::RelicType as an int), "" when out of range.
std::string RelicSprite(int relicType);

}  // namespace scenes
