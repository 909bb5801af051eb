// Loading and checking of feriante.json: the fairground host's lines.
#include "content/FerianteFile.h"

#include <string>
#include <vector>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = FerianteLines::FILE_NAME;

// The two languages of a kind, each with its key in the file.
struct Language {
  const char* key;
  // A pointer to member, so the load and check loops can serve both languages with the same code.
  std::vector<std::string> FerianteMessageList::*lines;
};
constexpr Language kLanguages[] = {{"spanish", &FerianteMessageList::spanish},
                                   {"english", &FerianteMessageList::english}};

std::vector<std::string> ReadStrings(Record& r, const char* key) {
  std::vector<std::string> out;
  const json* list = r.Array(key);
  if (!list) return out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_string()) {
      r.Fail(key, "line " + std::to_string(i) + " must be a string");
      continue;
    }
    out.push_back((*list)[i].get<std::string>());
  }
  return out;
}

}  // namespace

void LoadFeriante(const json& root, GameContent& out, Problems& problems) {
  out.feriante = {};
  std::vector<std::string> keys;
  for (const FerianteKind& kind : kFerianteKinds) keys.emplace_back(kind.key);
  CheckTopLevelKeys(root, kFile, keys, problems);
  // Looking up a key below needs an object; on another JSON type the const operator[] would throw.
  if (!root.is_object()) return;
  // The index k picks both the kind's key and its slot in lists, so the order of kFerianteKinds
  // decides where each kind's lines are stored.
  for (std::size_t k = 0; k < kFerianteKinds.size(); ++k) {
    const char* key = kFerianteKinds[k].key;
    // Indexing a const json object with an absent key is undefined, so this test must come before
    // root[key].
    if (!root.contains(key)) {
      problems.push_back({kFile, "", key, "missing"});
      continue;
    }
    Record r(problems, kFile, key, root[key]);
    if (!r.IsObject()) {
      r.Fail("", "must be an object");
      continue;
    }
    for (const Language& language : kLanguages) out.feriante.lists[k].*language.lines = ReadStrings(r, language.key);
    r.CheckNoUnknownKeys();
  }
}

// The two tests are independent: a blank line still counts towards the minimum and is also
// reported by its index. That index matches the position in the file, because CheckContent calls
// this only when loading skipped no line.
void CheckFeriante(const GameContent& content, Problems& problems) {
  for (std::size_t k = 0; k < kFerianteKinds.size(); ++k) {
    const FerianteMessageList& list = content.feriante.lists[k];
    for (const Language& language : kLanguages) {
      const std::vector<std::string>& lines = list.*language.lines;
      if (lines.size() < FerianteLines::MIN_LINES)
        problems.push_back({kFile, kFerianteKinds[k].key, language.key,
                            "needs at least " + std::to_string(FerianteLines::MIN_LINES) + " lines, has " +
                                std::to_string(lines.size())});
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (Blank(lines[i]))
          problems.push_back({kFile, kFerianteKinds[k].key, language.key,
                              "line " + std::to_string(i) + " must not be empty"});
    }
  }
}

}  // namespace Content
