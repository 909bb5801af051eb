#pragma once
#include <string>
#include <vector>

namespace scenes {

// Every scene the game opens by name. Those without a builder of their own are
// registered as placeholders by RegisterPlaceholders.
const std::vector<std::string>& KnownSceneNames();

// Registers a small screen for each known scene that has no builder yet: it
// says the screen is not available yet and has a Close button (an overlay
// unloads itself; a full screen goes back to the main menu).
void RegisterPlaceholders();

// True when `name` is shown by a placeholder.
bool IsPlaceholder(const std::string& name);

}  // namespace scenes
