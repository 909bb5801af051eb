#pragma once

namespace eng {
class Scene;
}

namespace scenes {

// The survival run.
inline constexpr const char* kSurvivalScene = "SurvivalGameScene";

// Builds the survival run from the game state and the current content, from
// the campaign battle's pieces: the field with the player's fortress row and
// the enemy's gate (the waves come out of it), the heads-up canvas with the
// profile strip, the wave label, the ad coins, the army, mana ball, card
// slots with their reload buttons, elixirs and the start-of-wave countdown,
// the shared battle managers and the survival controller, which sets the run
// up once the whole scene exists. The result screens go on the same canvas.
void BuildSurvivalScene(eng::Scene& scene);

// Registers "SurvivalGameScene".
void RegisterSurvivalScene();

}  // namespace scenes
