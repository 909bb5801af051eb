// The menu's lines: picking them and checking their data file.
#include <gtest/gtest.h>

#include "Scriptables/MenuTexts.h"
#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "support/data_file.h"

namespace {

// Checks how a menu line is picked and given the player's name, using a small table built in
// memory, and then how the JSON file behind such lines is checked. The picking tests share this
// table of three greetings and two motivations, so their expected indexes depend on those sizes.
// The file tests run the content checker on the shipped data and on spoiled texts.
MenuTexts Sample() {
  MenuTexts t;
  t.welcome = {"Hola {name}", "Hi {name}"};
  t.greetings = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  t.motivations = {{"m0", "M0"}, {"m1", "M1"}};
  return t;
}

TEST(MenuTexts, PicksTheWelcomeOrADrawnGreetingAndAMotivationPerWorld) {
  const MenuTexts t = Sample();
  // On the first run the welcome wins and the draw, here 2, plays no part.
  EXPECT_EQ(t.Greeting(true, 2)->textEN, "Hi {name}");
  struct Case {
    int draw;
    const char* expected;
  };
  // Draws wrap round the three greetings in both directions: 3 gives index 0 and -1 gives index 2.
  // A bare C++ % would leave -1 negative and index outside the list.
  for (const Case& c : {Case{0, "A"}, Case{2, "C"}, Case{3, "A"}, Case{-1, "C"}})
    EXPECT_EQ(t.Greeting(false, c.draw)->textEN, c.expected) << c.draw;
  EXPECT_EQ(t.Motivation(0)->textES, "m0");
  // World 5 lies beyond the two motivations and still gets a line.
  EXPECT_EQ(t.Motivation(5)->textES, "m1");
  // An empty table gives null, so a caller has to test the result before reading a text from it.
  EXPECT_EQ(MenuTexts{}.Greeting(false, 0), nullptr);
  EXPECT_EQ(MenuTexts{}.Motivation(3), nullptr);
  // No welcome authored: the first run gets a greeting.
  MenuTexts noWelcome = t;
  noWelcome.welcome = {};
  EXPECT_EQ(noWelcome.Greeting(true, 1)->textEN, "B");
}

TEST(MenuTexts, NamesThePlayerWhereverTheLineAsks) {
  EXPECT_EQ(MenuTexts::WithName("¡Hola, {name}!", "Aldara"), "¡Hola, Aldara!");
  EXPECT_EQ(MenuTexts::WithName("{name} y {name}", "X"), "X y X");
  EXPECT_EQ(MenuTexts::WithName("Sin nombre", "X"), "Sin nombre");
  EXPECT_EQ(MenuTexts::WithName("{name}", "{name}"), "{name}");  // a name is never read as a mark
}

class MenuTextsFileTest : public testsupport::OneDataFileTest {
 protected:
  MenuTextsFileTest() : OneDataFileTest(MenuTexts::FILE_NAME) {}
};

TEST_F(MenuTextsFileTest, TheShippedFileIsSound) {
  // Each problem becomes a failure of its own, so one run lists everything wrong with the shipped
  // data.
  const Content::Problems problems = Content::CheckContent(VELLMORA_TEST_DATA_DIR);
  for (const Content::Problem& p : problems) ADD_FAILURE() << p.ToString();
  const auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  EXPECT_GE(loaded.content.menuTexts.greetings.size(), 5u);
  EXPECT_GE(loaded.content.menuTexts.motivations.size(), 5u);
}

TEST_F(MenuTextsFileTest, BrokenLinesAreReportedWithWhereTheyAre) {
  // One sound line, spliced in wherever a case is not about that place, so that each text carries
  // a single mistake.
  const std::string ok = R"({"textES": "Hola", "textEN": "Hi"})";
  // Each case holds a name, the file's text, the expected problem and, where given, how many
  // problems there should be: 0 for the sound file, 2 where a misspelt key is unknown and also
  // leaves its list missing. Indexes in the messages count from 0.
  const Reported cases[] = {
      {"sound", R"({"welcome": )" + ok + R"(, "greetings": [)" + ok + R"(], "motivations": [)" + ok + "]}", "", 0},
      {"missing English",
       R"({"welcome": )" + ok + R"(, "greetings": [{"textES": "Hola"}], "motivations": [)" + ok + "]}",
       "menu_texts.json: greetings index 0: textEN: missing"},
      {"blank Spanish",
       R"({"welcome": )" + ok + R"(, "greetings": [)" + ok + R"(], "motivations": [{"textES": " ", "textEN": "Go"}]})",
       "menu_texts.json: motivations index 0: textES: must not be empty"},
      {"name in one language only",
       R"({"welcome": {"textES": "Hola {name}", "textEN": "Hi"}, "greetings": [)" + ok + R"(], "motivations": [)" + ok +
           "]}",
       "menu_texts.json: welcome: textES and textEN must both name the player the same number of times"},
      {"unknown mark",
       R"({"welcome": )" + ok + R"(, "greetings": [{"textES": "Hola {nombre}", "textEN": "Hi"}], "motivations": [)" +
           ok + "]}",
       "menu_texts.json: greetings index 0: textES: a brace outside {name}"},
      {"no greetings", R"({"welcome": )" + ok + R"(, "greetings": [], "motivations": [)" + ok + "]}",
       "menu_texts.json: greetings: needs at least one line"},
      {"misspelt list", R"({"welcome": )" + ok + R"(, "greetings": [)" + ok + R"(], "motivation": [)" + ok + "]}",
       "menu_texts.json: motivation: unknown field", 2},  // and the missing list
      {"a line that is no object", R"({"welcome": )" + ok + R"(, "greetings": ["Hi"], "motivations": [)" + ok + "]}",
       "menu_texts.json: greetings index 0: must be an object, found a text"},  // reported once
  };
  ExpectReports(cases);
}

}  // namespace
