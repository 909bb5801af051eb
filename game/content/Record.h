#pragma once
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/Problem.h"

namespace Content {

// Reads the fields of one JSON object of a data file and reports what is
// missing or of the wrong type as problems instead of throwing. Every getter
// returns a harmless value (0, false, "", empty) when the field is unusable,
// so a loader can read a whole record and collect every fault at once.
//
//   Record r(problems, "units.json", "index 3", json);
//   unit.id = r.Int("id");                  // required
//   unit.necessaryCards = r.Int("necessaryCards", 10);  // optional, default 10
//   r.CheckNoUnknownKeys();                 // typos of optional keys
class Record {
 public:
  Record(Problems& problems, std::string file, std::string record, const nlohmann::json& object);

  // The record label can change once the record's id is known ("index 3" -> "id 7").
  void SetLabel(std::string record) { record_ = std::move(record); }
  const std::string& label() const { return record_; }
  // False when the value given to the constructor is not a JSON object.
  bool IsObject() const { return object_.is_object(); }

  bool Has(const char* key) const;

  // Required fields: a problem when absent or mistyped.
  int Int(const char* key);
  float Float(const char* key);
  bool Bool(const char* key);
  std::string Text(const char* key);
  std::vector<int> IntList(const char* key);
  std::vector<float> FloatList(const char* key);
  // One of the given names; returns its value, or the first option's value on a problem.
  int Choice(const char* key, const std::vector<std::pair<std::string, int>>& options);

  // Optional fields: the default when absent, a problem when present but mistyped.
  int Int(const char* key, int def);
  float Float(const char* key, float def);
  bool Bool(const char* key, bool def);
  std::string Text(const char* key, const std::string& def);

  // Nested values: null when absent or of another kind (a problem when required).
  const nlohmann::json* Object(const char* key, bool required = true);
  const nlohmann::json* Array(const char* key, bool required = true);

  // Adds a problem about one field of this record.
  void Fail(const std::string& key, const std::string& message);
  // Reports every key that no getter asked for (keys starting with '_' are comments).
  void CheckNoUnknownKeys();

 private:
  const nlohmann::json* Find(const char* key, bool required);
  Problems& problems_;
  std::string file_;
  std::string record_;
  const nlohmann::json& object_;
  std::set<std::string> read_;
};

// The array stored under `key` at the top level of a data file, or null (with
// a problem) when the root is not an object or the key is absent or no array.
const nlohmann::json* ReadList(const nlohmann::json& root, const std::string& file, const char* key,
                               Problems& problems);

// True when `s` is empty or white space only.
bool Blank(const std::string& s);

// Calls `read` with a Record for each element of the top-level list `key` of
// a data file, labelled "<label> N". An element that is no object is
// reported once (by its Record) and left out; after `read`, the element's
// unknown keys are reported.
template <class F>
void ForEachListedRecord(const nlohmann::json& root, const std::string& file, const char* key,
                         const std::string& label, Problems& problems, F read) {
  const nlohmann::json* list = ReadList(root, file, key, problems);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, file, label + " " + std::to_string(i), (*list)[i]);
    if (!r.IsObject()) continue;
    read(r);
    r.CheckNoUnknownKeys();
  }
}

// A line said in both languages, {"textES": ..., "textEN": ...}, read from
// the record `r` into any line type with those two fields.
template <class Line>
Line ReadTwoLanguageLine(Record& r) {
  Line line;
  line.textES = r.Text("textES");
  line.textEN = r.Text("textEN");
  return line;
}

// The two-language lines listed under `key` at the top level of a data
// file, labelled "<key> index N". An element that is no object is reported
// and left out; unknown keys of an element are reported.
template <class Line>
std::vector<Line> ReadTwoLanguageLines(const nlohmann::json& root, const std::string& file, const char* key,
                                       Problems& problems) {
  std::vector<Line> lines;
  ForEachListedRecord(root, file, key, std::string(key) + " index", problems,
                      [&](Record& r) { lines.push_back(ReadTwoLanguageLine<Line>(r)); });
  return lines;
}

// Reports a blank textES or textEN of the line labelled `record`.
void CheckBothLanguagesWritten(const std::string& file, const std::string& record, const std::string& textES,
                               const std::string& textEN, Problems& problems);

// Reports every top-level key of a data file other than `known` (keys starting with '_' are comments).
void CheckTopLevelKeys(const nlohmann::json& root, const std::string& file, const std::vector<std::string>& known,
                       Problems& problems);

// Reports every id that appears more than once: (id, record label) pairs in file order.
void CheckUniqueIds(const std::vector<std::pair<int, std::string>>& ids, const std::string& file,
                    Problems& problems);

// Reports ids outside [0, count) and every id of [0, count) that no record has.
void CheckIdRange(const std::vector<int>& ids, int count, const std::string& file, Problems& problems);

}  // namespace Content
