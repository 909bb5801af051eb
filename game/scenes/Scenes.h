#pragma once
#include <string>

namespace scenes {

// The scene the game starts in.
inline constexpr const char* kStartScene = "LoadingMainScene";

// Makes what the start scene keeps alive for the whole run: the game state,
// the sound manager, the frame pacing and the ads service (those not made yet).
void CreateLongLivedServices();

// Registers every scene builder of the game with the engine. Safe to call twice.
void RegisterAll();

}  // namespace scenes
