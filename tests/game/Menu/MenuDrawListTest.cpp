// The menu draws its texts in the player's language.
#include <eng/ui/draw_list.h>

#include <algorithm>

#include "MenuFixture.h"

namespace {

class MenuDrawListTest : public MenuTest {
 protected:
  static std::vector<std::string> DrawnTexts() {
    eng::Ui::Install();
    eng::UiDrawList list;
    eng::UiDrawListBuilderHook()(list);
    std::vector<std::string> texts;
    for (const eng::UiDrawCommand& c : list.commands)
      if (c.kind == eng::UiDrawKind::Text) texts.push_back(c.text);
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
};

TEST_F(MenuDrawListTest, LabelsAreDrawnInTheChosenLanguage) {
  struct Case {
    int language;
    std::vector<std::string> drawn, notDrawn;
  };
  const Case cases[] = {
      {0,
       {"¡Jugar!", "Supervivencia", "Duelo en línea", "Clasificación", "Pase de batalla", "Tienda", "Tesoros",
        "Equipo", "Jugar", "Guerreros", "Hechizos", "Cofre del tesoro", "Tienda de anuncios"},
       {"Play!", "Survival", "Battle pass", "Shop", "Warriors"}},
      {1,
       {"Play!", "Survival", "Online duel", "Leaderboard", "Battle pass", "Shop", "Treasures", "Team", "Play",
        "Warriors", "Spells", "Treasure chest", "Ad shop"},
       {"¡Jugar!", "Supervivencia", "Pase de batalla", "Tienda", "Guerreros"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    eng::Engine::Reset();
    EstadoJuego* s = State(c.language);
    s->equipment.playerName = "Aldara";
    s->equipment.coins = 4321;
    OpenMenu();
    const std::vector<std::string> texts = DrawnTexts();
    for (const std::string& t : c.drawn) EXPECT_TRUE(Has(texts, t)) << t;
    for (const std::string& t : c.notDrawn) EXPECT_FALSE(Has(texts, t)) << t;
    EXPECT_TRUE(Has(texts, "Aldara"));
    EXPECT_TRUE(Has(texts, "4321"));
  }
}

}  // namespace
