#pragma once

// The four upgradable attributes of a unit.
enum class UnitAttrTypes : int { HEALTH = 0, ATTACK = 1, DEFENSE = 2, SPEED = 3 };

// The three upgradable attributes of a fortress.
enum class FortressAttrTypes : int { HEALTH = 0, DEFENSE = 1, MANA = 2 };
