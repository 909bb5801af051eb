#pragma once
#include <string>

namespace scenes {

// The scene the game starts in.
inline constexpr const char* kStartScene = "LoadingMainScene";

// Registers every scene builder of the game with the engine. Safe to call twice.
void RegisterAll();

}  // namespace scenes
