#pragma once
#include <eng/core.h>

// How a unit shows which side it fights for: its health bar in the side's
// colour and a banner in that colour on its back. Drawing only: it writes
// nothing the battle rules read (no transform, collider or timing).
//
//   side      bar colour        low-health bar       banner art
//   player    kPlayerBarColor   kPlayerLowBarColor   kPlayerBanner ("battle/banner_player", blue)
//             (blue)            (amber)
//   enemy     kEnemyBarColor    kEnemyLowBarColor    kEnemyBanner  ("battle/banner_enemy", red)
//             (orange-red)      (deep crimson)
//
// A hit flashes the bar white on both sides (kHitFlashColor), so a flash never
// reads as the other side's colour; under a third of its health a bar keeps
// its side's low-health colour, a warning that is still told apart by side.
//
// A unit template carries a child "SideBanner" (a SpriteRenderer under the
// drawing, so it turns with the figure) and a "HealthBar" image; Paint sets
// both. Children that are missing are skipped.
namespace SideLook {

inline constexpr eng::Color kPlayerBarColor{0.25f, 0.6f, 1.f, 1};
inline constexpr eng::Color kEnemyBarColor{0.93f, 0.3f, 0.22f, 1};
inline constexpr eng::Color kPlayerLowBarColor{1.f, 0.74f, 0.12f, 1};
inline constexpr eng::Color kEnemyLowBarColor{0.62f, 0.04f, 0.16f, 1};
inline constexpr eng::Color kHitFlashColor{1, 1, 1, 1};
inline constexpr const char* kPlayerBanner = "battle/banner_player";
inline constexpr const char* kEnemyBanner = "battle/banner_enemy";
// Name of the banner child of a unit's drawing.
inline constexpr const char* kBannerName = "SideBanner";

eng::Color BarColor(bool playerSide);
eng::Color LowBarColor(bool playerSide);
const char* Banner(bool playerSide);

// Paints the unit's bar and banner in its side's colours.
void Paint(eng::GameObject& unit, bool playerSide);

}  // namespace SideLook
