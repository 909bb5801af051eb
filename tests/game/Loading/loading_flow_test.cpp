// The way through the loading screens: what each launch and each trip into a
// battle reaches, and when.
#include <eng/core.h>

#include "loading_fixture.h"

TEST_F(LoadingFixture, NormalLaunchShowsTheMenuAfterTheWaitAndTheGate) {
  EstadoJuego* state = MakeState();
  ASSERT_NE(state, nullptr);
  state->isFirstTime = false;
  eng::SceneManager::LoadScene("LoadingMainScene");
  const double arrived = StepUntilScene("MainScene", 6);
  ASSERT_GT(arrived, 0) << "still on " << ActiveScene();
  EXPECT_GT(arrived, 2.5);
  EXPECT_LT(arrived, 2.5 + 0.1);
  EXPECT_TRUE(AssetLoader::StartedLoads().empty());
  EXPECT_TRUE(errors.empty()) << errors.front();
}
