// Escape over the prize overlay: Skip once it shows, nothing before; the
// overlay takes the press either way, so the screen below never reacts.
#include <SDL.h>
#include <eng/render.h>

#include "PrizeOverlayFixture.h"

namespace {

using O = PrizeOriginTypes;

TEST_F(PrizeOverlayTest, EscapeSkipsOnceTheSkipButtonShows) {
  struct Below : eng::Component {
    int asked = 0;
    bool OnBackPressed() override {
      ++asked;
      return true;
    }
  };
  Start();
  const eng::Ref<Below> below(eng::GameObject::Create("ScreenBelow")->AddComponent<Below>());
  Open({Coins(500), UnitCard(0), SpellCard(0)}, O::ORACLES);
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;

  ASSERT_FALSE(Shows("ButtonSkip"));
  eng::DeliverWindowEvent(escape, {});
  EXPECT_FALSE(Overlay()->closing());
  Run(2.1);
  ASSERT_TRUE(Shows("ButtonSkip"));
  eng::DeliverWindowEvent(escape, {});
  EXPECT_TRUE(Overlay()->closing());
  EXPECT_EQ(Overlay()->nextRewardsGroup, 0);
  Run(0.5);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  ASSERT_TRUE(below);
  EXPECT_EQ(below->asked, 0);
  eng::DeliverWindowEvent(escape, {});  // the overlay gone, the screen below has it again
  EXPECT_EQ(below->asked, 1);
}

}  // namespace
