#pragma once
#include <eng/core.h>

// How a unit shows which side it fights for: its health bar in the side's
// colour and a banner in that colour on its back. Drawing only: it writes
// nothing the battle rules read (no transform, collider or timing).
//
//   side      bar colour           banner art
//   player    kPlayerBarColor      kPlayerBanner ("battle/banner_player", blue)
//   enemy     kEnemyBarColor       kEnemyBanner  ("battle/banner_enemy", red)
//
// A unit template carries a child "SideBanner" (a SpriteRenderer under the
// drawing, so it turns with the figure) and a "HealthBar" image; Paint sets
// both. Children that are missing are skipped.
namespace SideLook {

inline constexpr eng::Color kPlayerBarColor{0.25f, 0.6f, 1.f, 1};
inline constexpr eng::Color kEnemyBarColor{0.93f, 0.3f, 0.22f, 1};
inline constexpr const char* kPlayerBanner = "battle/banner_player";
inline constexpr const char* kEnemyBanner = "battle/banner_enemy";
// Name of the banner child of a unit's drawing.
inline constexpr const char* kBannerName = "SideBanner";

eng::Color BarColor(bool playerSide);
const char* Banner(bool playerSide);

// Paints the unit's bar and banner in its side's colours.
void Paint(eng::GameObject& unit, bool playerSide);

}  // namespace SideLook
