/*
 * Reads typed values out of JSON objects and reports faults to a shared problem list instead of
 * throwing, so one run can show many faults. Each typed read goes through Find, which notes the
 * key as known, and then tests the kind of the value; on a fault the caller gets a harmless
 * fallback and carries on. CheckNoUnknownKeys compares the object with the noted keys and so has
 * to come last. The free functions below do similar work for whole files: finding a list, checking
 * top-level keys, ids and blank texts.
 */
#include "content/Record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

namespace Content {

using nlohmann::json;

namespace {

// Words the kind of a value for the "found ..." part of a message.
const char* KindName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "an unknown value";
  }
}

bool FitsInt(const json& v) {
  // Unsigned values are compared as unsigned 64-bit numbers. Read as signed, one above the signed
  // range would turn negative and could seem to fit.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (v.is_number_integer()) {
    const auto x = v.get<std::int64_t>();
    return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
  }
  return false;
}

// Whole numbers written with a fraction part (3.0) are accepted as integers.
bool AsInt(const json& v, int& out) {
  // The JSON library counts unsigned numbers as integers here too. FitsInt must come before the
  // cast, which would otherwise cut off the upper bits.
  if (v.is_number_integer()) {
    if (!FitsInt(v)) return false;
    out = static_cast<int>(v.get<std::int64_t>());
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // All tests come before the cast, because converting a double outside the int range is
    // undefined. 3.0 becomes 3, while 3.5 and 1e12 are refused.
    if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(d);
      return true;
    }
  }
  return false;
}

bool AsFloat(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The size is tested as a double before narrowing: 1e39 is finite as a double but beyond a
  // float's largest value, about 3.4e38.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

Record::Record(Problems& problems, std::string file, std::string record, const json& object)
    : problems_(problems), file_(std::move(file)), record_(std::move(record)), object_(object) {
  // Reported once, here. The reads then return their fallbacks without a message of their own, so
  // a wrong kind of record does not produce a "missing" for every field.
  if (!object_.is_object()) {
    problems_.push_back({file_, record_, "", std::string("must be an object, found ") + KindName(object_)});
  }
}

// Only looks; it does not mark the key as read. A key tested with Has but never read is still
// reported as unknown.
bool Record::Has(const char* key) const { return object_.is_object() && object_.contains(key); }

const json* Record::Find(const char* key, bool required) {
  // Noted before the lookup, so a key with a wrong value counts as known and is not reported a
  // second time as an unknown field.
  read_.insert(key);
  if (!object_.is_object()) return nullptr;  // already reported by the constructor
  auto it = object_.find(key);
  if (it == object_.end()) {
    if (required) Fail(key, "missing");
    return nullptr;
  }
  // Points at the value inside the object, so it must not outlive that object.
  return &*it;
}

void Record::Fail(const std::string& key, const std::string& message) {
  problems_.push_back({file_, record_, key, message});
}

// The key is required here: missing, of the wrong kind or out of range, it is reported and gives
// 0. Callers cannot tell that 0 from a written one except by the problem list.
int Record::Int(const char* key) {
  const json* v = Find(key, true);
  int out = 0;
  if (v && !AsInt(*v, out)) {
    Fail(key, v->is_number() ? "must be a whole number within the integer range"
                             : std::string("must be an integer, found ") + KindName(*v));
    out = 0;
  }
  return out;
}

// An absent key gives the default silently, but a present wrong value is still reported before the
// default is used.
int Record::Int(const char* key, int def) {
  const json* v = Find(key, false);
  if (!v) return def;
  int out = def;
  if (!AsInt(*v, out)) {
    Fail(key, v->is_number() ? "must be a whole number within the integer range"
                             : std::string("must be an integer, found ") + KindName(*v));
    return def;
  }
  return out;
}

float Record::Float(const char* key) {
  const json* v = Find(key, true);
  float out = 0;
  if (v && !AsFloat(*v, out)) {
    Fail(key, std::string("must be a finite number, found ") + KindName(*v));
    out = 0;
  }
  return out;
}

float Record::Float(const char* key, float def) {
  const json* v = Find(key, false);
  if (!v) return def;
  float out = def;
  if (!AsFloat(*v, out)) {
    Fail(key, std::string("must be a finite number, found ") + KindName(*v));
    return def;
  }
  return out;
}

bool Record::Bool(const char* key) {
  const json* v = Find(key, true);
  if (!v) return false;
  // Only true and false are accepted; 0, 1 or "true" are reported and not converted.
  if (!v->is_boolean()) {
    Fail(key, std::string("must be true or false, found ") + KindName(*v));
    return false;
  }
  return v->get<bool>();
}

bool Record::Bool(const char* key, bool def) {
  const json* v = Find(key, false);
  if (!v) return def;
  if (!v->is_boolean()) {
    Fail(key, std::string("must be true or false, found ") + KindName(*v));
    return def;
  }
  return v->get<bool>();
}

// A missing or wrong text is reported and read as an empty one, which a later blank check may
// report again.
std::string Record::Text(const char* key) {
  const json* v = Find(key, true);
  if (!v) return {};
  if (!v->is_string()) {
    Fail(key, std::string("must be a text, found ") + KindName(*v));
    return {};
  }
  return v->get<std::string>();
}

std::string Record::Text(const char* key, const std::string& def) {
  const json* v = Find(key, false);
  if (!v) return def;
  if (!v->is_string()) {
    Fail(key, std::string("must be a text, found ") + KindName(*v));
    return def;
  }
  return v->get<std::string>();
}

std::vector<int> Record::IntList(const char* key) {
  std::vector<int> out;
  const json* v = Find(key, true);
  if (!v) return out;
  if (!v->is_array()) {
    Fail(key, std::string("must be a list of integers, found ") + KindName(*v));
    return out;
  }
  for (std::size_t i = 0; i < v->size(); ++i) {
    int x = 0;
    // A bad entry is reported and replaced by 0, not dropped, so the others keep their places: [4,
    // "x", 7] becomes {4, 0, 7}.
    if (!AsInt((*v)[i], x)) {
      Fail(key, "entry " + std::to_string(i) + " must be an integer, found " + KindName((*v)[i]));
      x = 0;
    }
    out.push_back(x);
  }
  return out;
}

std::vector<float> Record::FloatList(const char* key) {
  std::vector<float> out;
  const json* v = Find(key, true);
  if (!v) return out;
  if (!v->is_array()) {
    Fail(key, std::string("must be a list of numbers, found ") + KindName(*v));
    return out;
  }
  for (std::size_t i = 0; i < v->size(); ++i) {
    float x = 0;
    // Same rule as for integers: [1, null, 2.5] becomes {1, 0, 2.5}, and the list keeps its
    // length.
    if (!AsFloat((*v)[i], x)) {
      Fail(key, "entry " + std::to_string(i) + " must be a finite number, found " + KindName((*v)[i]));
      x = 0;
    }
    out.push_back(x);
  }
  return out;
}

int Record::Choice(const char* key, const std::vector<std::pair<std::string, int>>& options) {
  // The first option doubles as the fallback for a missing or unknown choice, so the order of the
  // options matters to callers.
  const int fallback = options.empty() ? 0 : options.front().second;
  const json* v = Find(key, true);
  if (!v) return fallback;
  std::string names;
  for (const auto& [name, value] : options) {
    // Names must match exactly, including case. The list of names grows only while nothing
    // matches: with options a and b, the text c ends in: must be one of "a", "b", found "c".
    if (v->is_string() && v->get<std::string>() == name) return value;
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
  }
  Fail(key, "must be one of " + names + ", found " + (v->is_string() ? "\"" + v->get<std::string>() + "\"" : KindName(*v)));
  return fallback;
}

// Null means absent or of the wrong kind, and the latter is always reported. An absent key is
// reported only when it is required.
const json* Record::Object(const char* key, bool required) {
  const json* v = Find(key, required);
  if (v && !v->is_object()) {
    Fail(key, std::string("must be an object, found ") + KindName(*v));
    return nullptr;
  }
  return v;
}

const json* Record::Array(const char* key, bool required) {
  const json* v = Find(key, required);
  if (v && !v->is_array()) {
    Fail(key, std::string("must be a list, found ") + KindName(*v));
    return nullptr;
  }
  return v;
}

void Record::CheckNoUnknownKeys() {
  if (!object_.is_object()) return;
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    const std::string& key = it.key();
    // Keys starting with an underscore are passed over, so a file can carry notes that no reader
    // asks for.
    if (!key.empty() && key[0] == '_') continue;
    if (!read_.count(key)) Fail(key, "unknown field");
  }
}

// A null result comes with exactly one problem, so callers just return. The list found is part of
// root and lives only as long as it does.
const json* ReadList(const json& root, const std::string& file, const char* key, Problems& problems) {
  if (!root.is_object()) {
    problems.push_back({file, "", "", std::string("the top level must be an object holding \"") + key +
                                          "\", found " + KindName(root)});
    return nullptr;
  }
  auto it = root.find(key);
  if (it == root.end()) {
    problems.push_back({file, "", key, "missing"});
    return nullptr;
  }
  if (!it->is_array()) {
    problems.push_back({file, "", key, std::string("must be a list, found ") + KindName(*it)});
    return nullptr;
  }
  return &*it;
}

void CheckTopLevelKeys(const json& root, const std::string& file, const std::vector<std::string>& known,
                       Problems& problems) {
  // Silent on a root that is no object; reporting that is left to ReadList or to a Record built on
  // the root.
  if (!root.is_object()) return;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (!key.empty() && key[0] == '_') continue;
    if (std::find(known.begin(), known.end(), key) == known.end()) problems.push_back({file, "", key, "unknown field"});
  }
}

void CheckUniqueIds(const std::vector<std::pair<int, std::string>>& ids, const std::string& file,
                    Problems& problems) {
  std::map<int, std::string> first;
  for (const auto& [id, label] : ids) {
    // Keeps the label of the first record with an id. If three records share id 5, the second and
    // third are each reported, both naming the first.
    auto [it, inserted] = first.emplace(id, label);
    if (!inserted) {
      problems.push_back({file, label, "id", "duplicate id " + std::to_string(id) + " (also " + it->second + ")"});
    }
  }
}

void CheckIdRange(const std::vector<int>& ids, int count, const std::string& file, Problems& problems) {
  // A count of zero or less gives an empty table; every id is then out of range and the second
  // loop does not run.
  std::vector<bool> seen(static_cast<std::size_t>(count > 0 ? count : 0), false);
  for (int id : ids) {
    // This test also guards the index into the table. With count 3 and ids 0, 2 and 3, id 3 is out
    // of range and the loop below reports that id 1 has no record.
    if (id < 0 || id >= count) {
      problems.push_back({file, IdLabel(id), "id",
                          "out of range: ids run from 0 to " + std::to_string(count - 1)});
    } else {
      // An id given twice is simply marked again; finding duplicates is the task of
      // CheckUniqueIds.
      seen[static_cast<std::size_t>(id)] = true;
    }
  }
  for (int id = 0; id < count; ++id) {
    if (!seen[static_cast<std::size_t>(id)]) {
      problems.push_back({file, IdLabel(id), "id", "no record has this id; every id from 0 to " +
                                                      std::to_string(count - 1) + " needs one"});
    }
  }
}

// An empty text counts as blank, as the loop finds nothing in it. The cast keeps isspace defined
// for bytes that are negative as a plain char.
bool Blank(const std::string& s) {
  for (char ch : s)
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  return true;
}

void CheckBothLanguagesWritten(const std::string& file, const std::string& record, const std::string& textES,
                               const std::string& textEN, Problems& problems) {
  // Each language is tested on its own, so a record with both texts blank gives two problems.
  if (Blank(textES)) problems.push_back({file, record, "textES", "must not be empty"});
  if (Blank(textEN)) problems.push_back({file, record, "textEN", "must not be empty"});
}

}  // namespace Content
