// The leaderboard screen of the local games service, opened from the menu's
// leaderboard button: the player's best total score and rank, both languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScreenFixture.h"
#include "Services/GPGService.h"
#include "UI/UiKit.h"

namespace {

class LeaderboardScreenTest : public ScreenTest {
 protected:
  std::filesystem::path File() const { return std::filesystem::path(EstadoJuego::DataFolder()) / "games_service.json"; }
  // A board of three local profiles; the player's own is `mine`.
  void Board(const std::string& mine) {
    std::filesystem::create_directories(EstadoJuego::DataFolder());
    LocalLeaderboard board;
    board.localPlayerId = mine;
    board.profiles = {{"p00000000000000a1", "Bruno", 900},
                      {"p00000000000000b2", "Ariadna", 1500},
                      {"p00000000000000c3", "Carla", 2400}};
    ASSERT_EQ(board.Write(File()), "");
  }
  void OpenTheBoard() {
    GPGService::Create();
    OpenMenu();
    ASSERT_TRUE(eng::UiTest::ClickPath("ZoneJugar/ButtonLeaderboard"));
    Frames(2, kFrame);
  }
  static constexpr const char* kPanel = "CanvasLeaderboard/Panel/";
};

TEST_F(LeaderboardScreenTest, OpensFromTheMenuWithTheBestScoreAndRank) {
  struct Case {
    int language;
    const char* title;
    const char* bestLabel;
  };
  const Case cases[] = {{1, "Leaderboard", "Your best total score:"}, {0, "Clasificación", "Tu mejor puntuación total:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    NewRun();
    Analytics::Clear();
    Board("p00000000000000b2");
    State(c.language)->equipment.playerName = "Ariadna";
    OpenTheBoard();
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasLeaderboardScene"));
    EXPECT_EQ(Count("leaderboard_clicked"), 1);
    EXPECT_EQ(ui::ShownText(Find(std::string(kPanel) + "Title")), c.title);
    EXPECT_EQ(ui::ShownText(Find(std::string(kPanel) + "BestScoreLabel")), c.bestLabel);
    EXPECT_EQ(TextAt(std::string(kPanel) + "BestScore"), "1500");
    EXPECT_EQ(TextAt(std::string(kPanel) + "Rank"), "2 / 3");
    EXPECT_EQ(TextAt(std::string(kPanel) + "Rows/Row_0/Name"), "Carla");
    EXPECT_EQ(TextAt(std::string(kPanel) + "Rows/Row_1/Name"), "Ariadna");
    EXPECT_EQ(TextAt(std::string(kPanel) + "Rows/Row_1/Score"), "1500");
    // Close (Escape in the Spanish case) takes it away again; the button goes with its screen.
    if (c.language == 1) {
      const auto close = eng::UiTest::ScreenCenter(Find(std::string(kPanel) + "ButtonClose"));
      ASSERT_TRUE(close);
      eng::UiTest::Tap(*close);
    } else {
      EXPECT_TRUE(eng::Engine::PressBack());
    }
    Frames(2, kFrame);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasLeaderboardScene"));
  }
}

TEST_F(LeaderboardScreenTest, ScoresGainedInTheRunShowOnTheBoard) {
  State();
  GPGService::Create();
  Frames(1, kFrame);  // the silent sign-in makes the player's profile
  EstadoJuego::estadoJuego->equipment.AddExp(640);
  OpenTheBoard();
  EXPECT_EQ(TextAt(std::string(kPanel) + "BestScore"), "640");
  EXPECT_EQ(TextAt(std::string(kPanel) + "Rank"), "1 / 1");
  EXPECT_EQ(Count("report_score"), 1);
}

TEST_F(LeaderboardScreenTest, WithoutAProfileTheBoardSaysSo) {
  State();
  OpenMenu();
  // The service is not there yet: the button does nothing but count the click.
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneJugar/ButtonLeaderboard"));
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasLeaderboardScene"));
  // A board that names no player of this desktop.
  Board("");
  eng::SceneManager::LoadScene("CanvasLeaderboardScene", eng::LoadSceneMode::Additive);
  Frames(1, kFrame);
  EXPECT_TRUE(Shown(std::string(kPanel) + "SignedOut"));
  EXPECT_FALSE(Find(std::string(kPanel) + "BestScore"));
}

}  // namespace
