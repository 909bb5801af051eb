// Loading and checking of notification_texts.json: the reminders' texts.
#include "content/NotificationTextsFile.h"

#include <algorithm>
#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = NotificationTexts::FILE_NAME;

// Ties a JSON key to the member that holds its line. The pointer to member lets loading and
// checking share one loop instead of repeating code for each reminder.
struct Entry {
  const char* key;
  NotificationTexts::Line NotificationTexts::*line;
  bool namesCapacity;
};
// A new reminder needs a row here and its key in the list given to CheckTopLevelKeys, or its key
// is reported as unknown.
constexpr Entry kEntries[] = {
    {"dailyRewards", &NotificationTexts::dailyRewards, false},
    {"oracles", &NotificationTexts::oracles, false},
    {"bank", &NotificationTexts::bank, true},
    {"training", &NotificationTexts::training, false},
};

// The number of "{capacity}" marks, or -1 when a brace stands outside a known mark.
int CapacityMarks(const std::string& text) {
  int marks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Closing braces of accepted marks are jumped over below, so one met here has no opening
    // brace.
    if (text[i] == '}') return -1;
    if (text[i] != '{') continue;
    const std::size_t end = text.find('}', i);
    if (end == std::string::npos) return -1;
    // The view spans both braces. In "{a{capacity}" it begins at the first brace and reads
    // "{a{capacity}", which is no known mark, so the result is -1.
    const std::string_view mark(text.data() + i, end - i + 1);
    if (mark == NotificationTexts::CAPACITY_MARK)
      ++marks;
    else if (std::find(NotificationTexts::EMOJI_MARKS.begin(), NotificationTexts::EMOJI_MARKS.end(), mark) ==
             NotificationTexts::EMOJI_MARKS.end())
      return -1;
    // Continues behind the mark. Emoji marks are passed over without being counted, so
    // "{capacity}" with one emoji mark gives 1.
    i = end;
  }
  return marks;
}

void CheckText(const std::string& text, const Entry& e, const char* field, Problems& problems) {
  const int marks = CapacityMarks(text);
  // The negative result comes first, so a text with a stray brace gets that one message and is not
  // also judged by its count.
  if (marks < 0)
    problems.push_back({kFile, e.key, field, "a brace outside {capacity} and the {EMOJI_...} marks"});
  else if (e.namesCapacity && marks != 1)
    problems.push_back({kFile, e.key, field, "must name {capacity} exactly once"});
  else if (!e.namesCapacity && marks != 0)
    problems.push_back({kFile, e.key, field, "has no capacity to show"});
}

}  // namespace

void LoadNotificationTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"dailyRewards", "oracles", "bank", "training"}, problems);
  if (!root.is_object()) return;
  Record top(problems, kFile, "", root);
  for (const Entry& e : kEntries) {
    if (const json* line = top.Object(e.key)) {
      Record r(problems, kFile, e.key, *line);
      // Writes to the member chosen by the table row. A reminder whose object is absent or of the
      // wrong kind keeps the value it had.
      out.notificationTexts.*e.line = ReadTwoLanguageLine<NotificationTexts::Line>(r);
      r.CheckNoUnknownKeys();
    }
  }
}

void CheckNotificationTexts(const GameContent& content, Problems& problems) {
  for (const Entry& e : kEntries) {
    const NotificationTexts::Line& line = content.notificationTexts.*e.line;
    CheckBothLanguagesWritten(kFile, e.key, line.textES, line.textEN, problems);
    CheckText(line.textES, e, "textES", problems);
    CheckText(line.textEN, e, "textEN", problems);
  }
}

}  // namespace Content
