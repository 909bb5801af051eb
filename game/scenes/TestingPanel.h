#pragma once
// The testing panel of the main menu (ManageCanvasTesting): the game clock and
// buttons that change the player's data at once. It hangs hidden under the
// menu's interface and is shown by the menu on "OpenCanvasTesting".
//
//   CanvasTesting
//     Veil, Panel: Title, ServerTime, Buttons/<one per operation>, ButtonClose
#include <eng/core.h>

namespace scenes {

// The panel under `canvasUI`, hidden.
eng::GameObject* BuildTestingPanel(eng::GameObject* canvasUI);

// For testers: from now on, each time the main menu is loaded it is sent
// "OpenCanvasTesting" once it has started (the game's --testing-panel option
// of debug builds).
void OpenTestingPanelOnMenu();

}  // namespace scenes
