// Loading and checking of training_texts.json: the trainer's lines.
#include "content/TrainingTextsFile.h"

#include <cctype>
#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = TrainingTexts::FILE_NAME;

std::vector<TrainingTexts::Line> ReadLines(const json& root, const char* key, Problems& problems) {
  std::vector<TrainingTexts::Line> lines;
  const json* list = ReadList(root, kFile, key, problems);
  if (!list) return lines;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kFile, std::string(key) + " " + IndexLabel(int(i)), (*list)[i]);
    if (!r.IsObject()) continue;  // reported by the record
    TrainingTexts::Line line;
    line.textES = r.Text("textES");
    line.textEN = r.Text("textEN");
    lines.push_back(std::move(line));
    r.CheckNoUnknownKeys();
  }
  return lines;
}

bool Blank(const std::string& s) {
  for (char ch : s)
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  return true;
}

void CheckLines(const std::vector<TrainingTexts::Line>& lines, const char* key, Problems& problems) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string record = std::string(key) + " " + IndexLabel(int(i));
    if (Blank(lines[i].textES)) problems.push_back({kFile, record, "textES", "must not be empty"});
    if (Blank(lines[i].textEN)) problems.push_back({kFile, record, "textEN", "must not be empty"});
  }
}

}  // namespace

void LoadTrainingTexts(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"dialog", "greetings"}, problems);
  out.trainingTexts.dialog = ReadLines(root, "dialog", problems);
  out.trainingTexts.greetings = ReadLines(root, "greetings", problems);
}

void CheckTrainingTexts(const GameContent& content, Problems& problems) {
  const TrainingTexts& texts = content.trainingTexts;
  if (texts.dialog.size() != TrainingTexts::DIALOG_LINES)
    problems.push_back({kFile, "", "dialog",
                        "needs exactly " + std::to_string(TrainingTexts::DIALOG_LINES) + " lines, has " +
                            std::to_string(texts.dialog.size())});
  if (texts.greetings.empty()) problems.push_back({kFile, "", "greetings", "needs at least one line"});
  CheckLines(texts.dialog, "dialog", problems);
  CheckLines(texts.greetings, "greetings", problems);
}

}  // namespace Content
