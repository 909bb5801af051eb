#pragma once

namespace scenes {

// Registers "CanvasCardsScene", the spell cards screen (UI/ManageCanvasCards.h).
void RegisterCardsScene();

}  // namespace scenes
