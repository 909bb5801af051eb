#pragma once

namespace eng {
class GameObject;
}

namespace scenes {

// The survival entry screen of the main menu: a panel "CanvasSurvival" under
// the menu's canvas, hidden, with its ManageCanvasSurvival on the panel's root
// (showing the panel runs its opening). Its parts, under "Panel": the abyss
// guide, the not-open and first-visit speech bubbles, the Next button, the
// instruction board ("BaseInstructions": the short texts, the start and
// tutorial buttons) and the close button. The texts come from
// survival_texts.json.
eng::GameObject* BuildSurvivalPanel(eng::GameObject* canvasUI);

}  // namespace scenes
