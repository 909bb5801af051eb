// Loading and checking of menu_texts.json: the main menu's lines.
#include "content/MenuTextsFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = MenuTexts::FILE_NAME;

// Binds the file name so that the callers pass only a list key; both lists use the same line type
// and the same reader.
std::vector<MenuTexts::Line> ReadLines(const json& root, const char* key, Problems& problems) {
  return ReadTwoLanguageLines<MenuTexts::Line>(root, kFile, key, problems);
}

// The number of "{name}" marks, or -1 when a brace stands outside one.
int NameMarks(const std::string& text) {
  // Traced: "Hi {name}, {name}!" gives 2, "Hi" gives 0, and "Hi {nam}" gives -1 because its brace
  // does not begin a full mark.
  int marks = 0;
  const std::string mark = MenuTexts::NAME_MARK;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, mark.size(), mark) == 0) {
      ++marks;
      // Jumps to the mark's last character, so its closing brace is not met again and taken for a
      // stray one.
      i += mark.size() - 1;
    } else if (text[i] == '{' || text[i] == '}') {
      return -1;
    }
  }
  return marks;
}

void CheckLine(const MenuTexts::Line& line, const std::string& record, Problems& problems) {
  CheckBothLanguagesWritten(kFile, record, line.textES, line.textEN, problems);
  const int es = NameMarks(line.textES), en = NameMarks(line.textEN);
  if (es < 0) problems.push_back({kFile, record, "textES", "a brace outside {name}"});
  if (en < 0) problems.push_back({kFile, record, "textEN", "a brace outside {name}"});
  // The counts are compared only when both texts are well formed; otherwise the -1 of a stray
  // brace would add a second, misleading problem about unequal counts.
  if (es >= 0 && en >= 0 && es != en)
    problems.push_back({kFile, record, "", "textES and textEN must both name the player the same number of times"});
}

}  // namespace

void LoadMenuTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"welcome", "greetings", "motivations"}, problems);
  MenuTexts& texts = out.menuTexts;
  // A Record reports a root that is no object as a problem of its own, so it is built only for an
  // object.
  if (root.is_object()) {
    Record top(problems, kFile, "", root);
    if (const json* welcome = top.Object("welcome")) {
      Record r(problems, kFile, "welcome", *welcome);
      texts.welcome = ReadTwoLanguageLine<MenuTexts::Line>(r);
      // Must follow the reads, because a key counts as known only once the record was asked for
      // it.
      r.CheckNoUnknownKeys();
    }
  }
  texts.greetings = ReadLines(root, "greetings", problems);
  texts.motivations = ReadLines(root, "motivations", problems);
}

void CheckMenuTexts(const GameContent& content, Problems& problems) {
  const MenuTexts& texts = content.menuTexts;
  CheckLine(texts.welcome, "welcome", problems);
  if (texts.greetings.empty()) problems.push_back({kFile, "", "greetings", "needs at least one line"});
  if (texts.motivations.empty()) problems.push_back({kFile, "", "motivations", "needs at least one line"});
  // The index in the label is the line's place in its list, counted from 0, as in "greetings index
  // 2".
  for (std::size_t i = 0; i < texts.greetings.size(); ++i)
    CheckLine(texts.greetings[i], "greetings " + IndexLabel(int(i)), problems);
  for (std::size_t i = 0; i < texts.motivations.size(); ++i)
    CheckLine(texts.motivations[i], "motivations " + IndexLabel(int(i)), problems);
}

}  // namespace Content
