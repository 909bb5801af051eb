#pragma once
#include <string>

#include <eng/core.h>

namespace eng {
class Button;
class Text;
}  // namespace eng

// The two elixir buttons: a time elixir adds 60 s to the countdown, a health
// elixir heals the player's fortress by a third. Each is paid from the
// player's stock, saved at once and usable once per battle.
class ManageGamePowerUps : public eng::Component {
 public:
  eng::Ref<eng::Text> timeElixirText;
  eng::Ref<eng::Text> healthElixirText;
  eng::Ref<eng::GameObject> healthElixirEffect;
  std::string healthElixirSFX;
  std::string timeElixirSFX;
  eng::Ref<eng::GameObject> timerAnimator;

  void Start() override;
  void RefreshPowerupsTexts();
  void UseTimeElixir(eng::Button* button);
  void UseHealthElixir(eng::Button* button);
};
