// Loading and checking of menu_texts.json: the main menu's lines.
#include "content/MenuTextsFile.h"

#include <cctype>
#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = MenuTexts::FILE_NAME;

MenuTexts::Line ReadLine(Record& r) {
  MenuTexts::Line line;
  line.textES = r.Text("textES");
  line.textEN = r.Text("textEN");
  return line;
}

std::vector<MenuTexts::Line> ReadLines(const json& root, const char* key, Problems& problems) {
  std::vector<MenuTexts::Line> lines;
  const json* list = ReadList(root, kFile, key, problems);
  if (!list) return lines;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kFile, std::string(key) + " " + IndexLabel(int(i)), (*list)[i]);
    if (!r.IsObject()) {
      r.Fail("", "must be an object with textES and textEN");
      continue;
    }
    lines.push_back(ReadLine(r));
    r.CheckNoUnknownKeys();
  }
  return lines;
}

bool Blank(const std::string& s) {
  for (char ch : s)
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  return true;
}

// The number of "{name}" marks, or -1 when a brace stands outside one.
int NameMarks(const std::string& text) {
  int marks = 0;
  const std::string mark = MenuTexts::NAME_MARK;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, mark.size(), mark) == 0) {
      ++marks;
      i += mark.size() - 1;
    } else if (text[i] == '{' || text[i] == '}') {
      return -1;
    }
  }
  return marks;
}

void CheckLine(const MenuTexts::Line& line, const std::string& record, Problems& problems) {
  if (Blank(line.textES)) problems.push_back({kFile, record, "textES", "must not be empty"});
  if (Blank(line.textEN)) problems.push_back({kFile, record, "textEN", "must not be empty"});
  const int es = NameMarks(line.textES), en = NameMarks(line.textEN);
  if (es < 0) problems.push_back({kFile, record, "textES", "a brace outside {name}"});
  if (en < 0) problems.push_back({kFile, record, "textEN", "a brace outside {name}"});
  if (es >= 0 && en >= 0 && es != en)
    problems.push_back({kFile, record, "", "textES and textEN must both name the player the same number of times"});
}

}  // namespace

void LoadMenuTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"welcome", "greetings", "motivations"}, problems);
  MenuTexts& texts = out.menuTexts;
  if (root.is_object()) {
    Record top(problems, kFile, "", root);
    if (const json* welcome = top.Object("welcome")) {
      Record r(problems, kFile, "welcome", *welcome);
      texts.welcome = ReadLine(r);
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
  for (std::size_t i = 0; i < texts.greetings.size(); ++i)
    CheckLine(texts.greetings[i], "greetings " + IndexLabel(int(i)), problems);
  for (std::size_t i = 0; i < texts.motivations.size(); ++i)
    CheckLine(texts.motivations[i], "motivations " + IndexLabel(int(i)), problems);
}

}  // namespace Content
