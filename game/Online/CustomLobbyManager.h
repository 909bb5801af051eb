#pragma once

// The online lobby's manager. Online play is not built yet: leaving an online
// battle does nothing for now.
class CustomLobbyManager {
 public:
  // Leaves the online battle locally (shuts the networking down, drops the
  // battle's objects and preloaded assets, unloads the battle scene so the
  // lobby shows again). Nothing to do while there is no online battle.
  static void ExitGame() {}
};
