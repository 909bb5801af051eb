#pragma once
#include <string>

namespace eng {
class Scene;
}

namespace scenes {

// The campaign battle.
inline constexpr const char* kBattleScene = "GameScene";

// Builds the campaign battle from the game state and the current content:
// the managers, the two fortress rows (one variant per fortress of the
// catalog), the army, mana, card and elixir widgets and the countdown. The
// controller sets the battle up once the whole scene exists.
void BuildBattleScene(eng::Scene& scene);

// Registers "GameScene".
void RegisterBattleScene();

// Opens the campaign battle of level index `levelNumber` (0 = the first) of the game
// state (made when there is none), as the campaign map would: the first-run
// battle and bonus battles are left aside. False, with `error` filled, when
// there is no content or no such level.
bool OpenBattle(int levelNumber, std::string& error);

}  // namespace scenes
