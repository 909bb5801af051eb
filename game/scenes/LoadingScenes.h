#pragma once
#include <string>

struct GameFont;

namespace scenes {

inline constexpr const char* kLoadingMainScene = "LoadingMainScene";
inline constexpr const char* kLoadingGameScene = "LoadingGameScene";

// The game's text font (what the start scene warms up).
GameFont& TextFont();

// Registers both loading screens. "LoadingMainScene" also makes what the
// start scene keeps alive for the whole run (CreateLongLivedServices).
void RegisterLoadingScenes();

}  // namespace scenes
