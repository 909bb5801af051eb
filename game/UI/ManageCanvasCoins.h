#pragma once
// The currency bar at the top of the menus: the player's coins, ad coins and
// the two elixir counts, with a pop-out panel for the elixirs. It redraws on
// "RefreshCoins" and toggles the elixir panel on "ShowPotionsPanel".
#include <eng/core.h>
#include <eng/ui.h>

class ManageCanvasCoins : public eng::Component {
 public:
  eng::Ref<eng::Text> coinsText, adsCoinsText, timeElixirText, healthElixirText;
  eng::Ref<eng::GameObject> potionsPanel;

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

  // Writes coins, ad coins, time and health elixirs as plain decimal numbers.
  void RefreshCoins();
  // Shows the elixir panel when it is hidden in the hierarchy, hides it when shown.
  void ShowPotionsPanel();
};
