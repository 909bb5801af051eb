#pragma once

class ManageGameTutorial;
class ManageGameBackgrounds;
class ManageGameUnits;
class ManageGameCards;
class ManageGameMana;

namespace scenes {

// Builds the first-run tutorial canvas of the battle scene, switched off: the
// nickname and avatar panel, the narrator's fourteen line panels, the story
// pictures, the next and step buttons (over the mana ball, the first army
// slot, the cards and the first card) and the input blocker, with the
// tutorial controller on the canvas. The battlefield gets it as its
// `canvasTutorial` and switches it on in the first-run battle. Returns the
// controller.
ManageGameTutorial* BuildBattleTutorialCanvas(ManageGameBackgrounds* backgrounds, ManageGameUnits* units,
                                              ManageGameCards* cards, ManageGameMana* mana);

}  // namespace scenes
