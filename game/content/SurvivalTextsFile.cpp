// Loading and checking of survival_texts.json: the survival entry screen's texts.
#include "content/SurvivalTextsFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

// Fills the survival texts from parsed JSON and checks them in a separate step. Loading reports
// missing, mistyped or unknown fields and leaves blank values in their place; checking reports
// wrong counts and blank texts. Both append to the caller's problem list, and neither stops at the
// first fault.
const char* const kFile = SurvivalTexts::FILE_NAME;

// The single line under `key`; a missing or malformed one is reported by the record.
SurvivalTexts::Line ReadOne(const json& root, const char* key, Problems& problems) {
  SurvivalTexts::Line line;
  // A root that is no object is left to the ReadList calls behind LoadSurvivalTexts, which report
  // it.
  if (!root.is_object()) return line;
  // top asks for a single key, so running CheckNoUnknownKeys on it would report the other valid
  // keys as unknown; CheckTopLevelKeys covers this level.
  Record top(problems, kFile, "", root);
  if (const json* found = top.Object(key)) {
    Record r(problems, kFile, key, *found);
    line = ReadTwoLanguageLine<SurvivalTexts::Line>(r);
    r.CheckNoUnknownKeys();
  }
  return line;
}

void CheckLines(const std::vector<SurvivalTexts::Line>& lines, const char* key, Problems& problems) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    CheckBothLanguagesWritten(kFile, std::string(key) + " " + IndexLabel(int(i)), lines[i].textES, lines[i].textEN,
                              problems);
}

}  // namespace

void LoadSurvivalTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"notReady", "firstVisit", "generic", "usedUp"}, problems);
  SurvivalTexts& texts = out.survivalTexts;
  texts.notReady = ReadOne(root, "notReady", problems);
  texts.firstVisit = ReadTwoLanguageLines<SurvivalTexts::Line>(root, kFile, "firstVisit", problems);
  texts.generic = ReadTwoLanguageLines<SurvivalTexts::Line>(root, kFile, "generic", problems);
  texts.usedUp = ReadOne(root, "usedUp", problems);
}

void CheckSurvivalTexts(const GameContent& content, Problems& problems) {
  const SurvivalTexts& texts = content.survivalTexts;
  CheckBothLanguagesWritten(kFile, "notReady", texts.notReady.textES, texts.notReady.textEN, problems);
  // A wrong count does not end the check: the lines present are still searched for blank texts
  // below, so both kinds of fault show in one run.
  if (texts.firstVisit.size() != SurvivalTexts::FIRST_VISIT_TEXTS)
    problems.push_back({kFile, "", "firstVisit",
                        "needs exactly " + std::to_string(SurvivalTexts::FIRST_VISIT_TEXTS) + " texts, has " +
                            std::to_string(texts.firstVisit.size())});
  if (texts.generic.empty()) problems.push_back({kFile, "", "generic", "needs at least one text"});
  CheckLines(texts.firstVisit, "firstVisit", problems);
  CheckLines(texts.generic, "generic", problems);
  CheckBothLanguagesWritten(kFile, "usedUp", texts.usedUp.textES, texts.usedUp.textEN, problems);
}

}  // namespace Content
