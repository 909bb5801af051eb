#pragma once

namespace scenes {

// Registers "CanvasFortressScene", the fortress screen (UI/ManageCanvasFortress.h).
void RegisterFortressScene();

}  // namespace scenes
