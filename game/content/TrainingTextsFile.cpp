// Loading and checking of training_texts.json: the trainer's lines.
#include "content/TrainingTextsFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

// Loads the trainer's two lists of bilingual lines and checks them in a second step. Reading goes
// through ReadTwoLanguageLines, which reports elements that are no objects and leaves them out;
// checking then judges counts and blank texts. Problems are appended to the caller's list, so one
// run can show several faults.
const char* const kFile = TrainingTexts::FILE_NAME;

std::vector<TrainingTexts::Line> ReadLines(const json& root, const char* key, Problems& problems) {
  return ReadTwoLanguageLines<TrainingTexts::Line>(root, kFile, key, problems);
}

void CheckLines(const std::vector<TrainingTexts::Line>& lines, const char* key, Problems& problems) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    CheckBothLanguagesWritten(kFile, std::string(key) + " " + IndexLabel(int(i)), lines[i].textES, lines[i].textEN,
                              problems);
}

}  // namespace

void LoadTrainingTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"dialog", "greetings"}, problems);
  // Each list is assigned whole, so a repeated load replaces the earlier lines.
  out.trainingTexts.dialog = ReadLines(root, "dialog", problems);
  out.trainingTexts.greetings = ReadLines(root, "greetings", problems);
}

void CheckTrainingTexts(const GameContent& content, Problems& problems) {
  const TrainingTexts& texts = content.trainingTexts;
  if (texts.dialog.size() != TrainingTexts::DIALOG_LINES)
    problems.push_back({kFile, "", "dialog",
                        "needs exactly " + std::to_string(TrainingTexts::DIALOG_LINES) + " lines, has " +
                            std::to_string(texts.dialog.size())});
  // CheckLines finds nothing to report in an empty list, so emptiness needs this test of its own.
  if (texts.greetings.empty()) problems.push_back({kFile, "", "greetings", "needs at least one line"});
  CheckLines(texts.dialog, "dialog", problems);
  CheckLines(texts.greetings, "greetings", problems);
}

}  // namespace Content
