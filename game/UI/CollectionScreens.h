#pragma once
// Steps every collection screen's controller (army, spell cards, fortress,
// training rooms) takes the same way.
#include <eng/render.h>

#include <string>

namespace collection {

// The main menu's camera, or null while the menu has none.
eng::Camera* MainMenuCamera();

// Unloads the screen's scene `sceneName`. Over the map or the online lobby
// the currency bar came up with the screen, so it goes with it; over the
// menu it stays.
void CloseScreen(const std::string& sceneName);

}  // namespace collection
