// The trainer's lines: the shipped file and how a broken one is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scriptables/TrainingTexts.h"
#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "support/data_file.h"

namespace {

// Checks the trainer's lines twice: first the shipped file, which must load without a problem and
// hold enough lines, then small texts built in place, each with one fault, against the exact
// message expected. The base class is given the name of the one data file under test, so these
// cases concern that file alone.
class TrainingTextsFileTest : public testsupport::OneDataFileTest {
 protected:
  TrainingTextsFileTest() : OneDataFileTest(TrainingTexts::FILE_NAME) {}
};

TEST_F(TrainingTextsFileTest, TheShippedFileHasTheThreeDialogLinesAndSeveralGreetingsInBothLanguages) {
  const Content::Problems problems = Content::CheckContent(VELLMORA_TEST_DATA_DIR);
  // Each problem becomes a failure with its own text, so a broken file shows all its faults in one
  // run.
  for (const Content::Problem& p : problems) ADD_FAILURE() << p.ToString();
  const auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  ASSERT_TRUE(loaded.content.Loaded(TrainingTexts::FILE_NAME));
  const TrainingTexts& texts = loaded.content.trainingTexts;
  EXPECT_EQ(texts.dialog.size(), 3u);
  EXPECT_GE(texts.greetings.size(), 4u);
  // Equal texts in both languages would mean a line was left untranslated.
  for (const auto* lines : {&texts.dialog, &texts.greetings})
    for (const TrainingTexts::Line& line : *lines) EXPECT_NE(line.textES, line.textEN) << line.textEN;
}

TEST_F(TrainingTextsFileTest, BrokenLinesAreReportedWithWhereTheyAre) {
  // One valid line, reused so that each broken case differs from a sound file in a single place.
  const std::string ok = R"({"textES": "Hola", "textEN": "Hi"})";
  const std::string dialog = "[" + ok + "," + ok + "," + ok + "]";
  // A message names the file, the list, the zero-based index and the field: a blank text in the
  // second dialog line is reported at index 1. A lone space counts as empty, and the sound case
  // expects no message.
  const Reported cases[] = {
      {"sound", R"({"dialog": )" + dialog + R"(, "greetings": [)" + ok + "]}", "", 0},
      {"two dialog lines", R"({"dialog": [)" + ok + "," + ok + R"(], "greetings": [)" + ok + "]}",
       "training_texts.json: dialog: needs exactly 3 lines, has 2"},
      {"four dialog lines",
       R"({"dialog": [)" + ok + "," + ok + "," + ok + "," + ok + R"(], "greetings": [)" + ok + "]}",
       "training_texts.json: dialog: needs exactly 3 lines, has 4"},
      {"missing English", R"({"dialog": )" + dialog + R"(, "greetings": [{"textES": "Hola"}]})",
       "training_texts.json: greetings index 0: textEN: missing"},
      {"blank Spanish",
       R"({"dialog": [)" + ok + "," + R"({"textES": " ", "textEN": "Go"})" + "," + ok + R"(], "greetings": [)" + ok +
           "]}",
       "training_texts.json: dialog index 1: textES: must not be empty"},
      {"no greetings", R"({"dialog": )" + dialog + R"(, "greetings": []})",
       "training_texts.json: greetings: needs at least one line"},
      {"a line that is no object", R"({"dialog": )" + dialog + R"(, "greetings": ["Hi"]})",
       "training_texts.json: greetings index 0: must be an object, found a text"},
      {"misspelt key", R"({"dialog": )" + dialog + R"(, "greetings": [{"textES": "a", "textEN": "b", "text": "c"}]})",
       "training_texts.json: greetings index 0: text: unknown field"},
  };
  ExpectReports(cases);
}

}  // namespace
