/*
 * Colours a unit's health bar and picks its banner sprite from one flag, the side it fights for.
 */
#include "Game/SideLook.h"

#include <eng/render.h>
#include <eng/ui.h>

namespace SideLook {

eng::Color BarColor(bool playerSide) { return playerSide ? kPlayerBarColor : kEnemyBarColor; }

const char* Banner(bool playerSide) { return playerSide ? kPlayerBanner : kEnemyBanner; }

void Paint(eng::GameObject& unit, bool playerSide) {
  // The search matches by prefix, so the exact name check keeps an object named, say,
  // "HealthBarFrame" from being tinted too.
  for (eng::GameObject* g : unit.FindAllWithPrefix("HealthBar"))
    if (g->name == "HealthBar")
      if (auto* bar = g->GetComponent<eng::Image>()) bar->color = BarColor(playerSide);
  for (eng::GameObject* g : unit.FindAllWithPrefix(kBannerName))
    if (g->name == kBannerName)
      if (auto* banner = g->GetComponent<eng::SpriteRenderer>()) banner->sprite = Banner(playerSide);
}

}  // namespace SideLook
