// The menu draws its texts in the player's language.
#include <eng/ui/draw_list.h>

#include <algorithm>

#include "MenuFixture.h"

namespace {

// Instead of reading the text components, these tests build the list of draw commands that the UI
// would hand to a renderer. It shows which words reach the screen and in what order things are
// painted, without a window.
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
  // Whole strings are compared, so "Play!" does not pass for "Play": the play button and the zone
  // button each need their own match.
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
  // The engine is reset for each language, so no label of the previous round can linger. The list
  // of absent words catches labels left in the other language, which the list of expected words
  // alone would miss.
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

// A panel's veil covers the whole menu below it, the red advice markers of the
// bottom bar and the zones included: each marker is drawn before the veil.
TEST_F(MenuDrawListTest, AdviceMarkersLieUnderAnOpenPanelsVeil) {
  State();
  ManageMainScene* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneJugar/ButtonSurvival"));
  Frames(60, kFrame);
  eng::GameObject* veil = eng::UiTest::FindPath("CanvasUI/CanvasSurvival/Veil");
  ASSERT_TRUE(veil && veil->activeInHierarchy());
  const eng::Ref<eng::GameObject> markers[] = {menu->adviceIcoShopZone, menu->adviceIcoTreasureZone,
                                               menu->adviceIcoEquipmentZone};
  // This state need not give the zones a reason for a marker, so they are switched on by hand. No
  // frame runs before the list is built, so the menu gets no turn to hide them again.
  for (const auto& m : markers) {
    ASSERT_TRUE(m);
    m->SetActive(true);
  }
  eng::Ui::Install();
  eng::UiDrawList list;
  eng::UiDrawListBuilderHook()(list);
  // Finds a command by the Image component that produced it and returns its position, or -1 when
  // the object draws nothing; the callers check for that before comparing.
  auto indexOf = [&](const eng::GameObject* go) {
    const void* graphic = go->GetComponent<eng::Image>();
    for (size_t i = 0; i < list.commands.size(); ++i)
      if (list.commands[i].source == graphic) return int(i);
    return -1;
  };
  const int veilAt = indexOf(veil);
  ASSERT_GE(veilAt, 0);
  for (const auto& m : markers) {
    const int at = indexOf(m.get());
    ASSERT_GE(at, 0) << m->name << " is drawn";
    // Commands are painted in list order, so a smaller index lies underneath.
    EXPECT_LT(at, veilAt) << m->parent()->name << "'s marker is drawn over the veil";
  }
}
