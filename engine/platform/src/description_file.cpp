#include "eng/description_file.h"

#include <map>

namespace eng {
namespace {

using nlohmann::json;

// Follows a parse to where it stops: the byte offset past the offending
// token, the token, and the keys and list indices that lead to it.
class WhereItStops : public nlohmann::json_sax<json> {
 public:
  struct Step {
    bool list = false;
    std::string key;        // an object's current key
    std::size_t index = 0;  // a list's current index
  };
  std::vector<Step> path;
  std::size_t end = 0;
  std::string token, message;
  bool numberOutOfRange = false;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    path.push_back({false, "", 0});
    return true;
  }
  bool key(string_t& k) override {
    path.back().key = k;
    return true;
  }
  bool end_object() override {
    path.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override {
    path.push_back({true, "", 0});
    return true;
  }
  bool end_array() override {
    path.pop_back();
    return Value();
  }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) override {
    end = position;
    token = lastToken;
    message = ex.what();
    numberOutOfRange = ex.id == 406;  // out_of_range.406: number overflow
    return false;
  }

  // "shapes[0].rect[2]" for the steps from `from` on.
  std::string Field(std::size_t from) const {
    std::string s;
    for (std::size_t i = from; i < path.size(); ++i) {
      if (path[i].list)
        s += "[" + std::to_string(path[i].index) + "]";
      else
        s += (s.empty() ? "" : ".") + path[i].key;
    }
    return s;
  }

 private:
  bool Value() {
    if (!path.empty() && path.back().list) ++path.back().index;
    return true;
  }
};

// A file with more numbers out of range than this is refused whole.
constexpr int kMaxNumbersOutOfRange = 64;

}  // namespace

void ForEachDescription(const std::string& text, const std::string& fileLabel, const std::string& listField,
                        const std::string& what, std::vector<std::string>& errors,
                        const std::function<void(const std::string&, const nlohmann::json&)>& entry) {
  // A number out of range stops the JSON reader; each is named, blanked out
  // (the same length of text, so later offsets hold) and the text read again.
  std::string readable = text;
  std::map<std::string, std::string> refused;  // entry key -> why
  json root;
  for (int blanked = 0;; ++blanked) {
    root = json::parse(readable, nullptr, /*allow_exceptions=*/false);
    if (!root.is_discarded()) break;
    WhereItStops stop;
    json::sax_parse(readable, &stop);
    const std::size_t start = stop.end >= stop.token.size() ? stop.end - stop.token.size() : 0;
    if (!stop.numberOutOfRange || readable.compare(start, stop.token.size(), stop.token) != 0) {
      errors.push_back(fileLabel + ": not valid JSON (" + stop.message + ")");
      return;
    }
    if (blanked == kMaxNumbersOutOfRange) {
      errors.push_back(fileLabel + ": more than " + std::to_string(kMaxNumbersOutOfRange) +
                       " numbers out of range; nothing of it is read");
      return;
    }
    const std::string problem = "a number out of range (" + stop.token + ")";
    const bool inAnEntry = stop.path.size() >= 2 && !stop.path[0].list && stop.path[0].key == listField;
    if (inAnEntry) {
      const std::string field = stop.Field(2);
      refused.try_emplace(stop.path[1].key, problem + (field.empty() ? "" : " at " + field));
    } else {
      const std::string field = stop.Field(0);
      errors.push_back(fileLabel + ": " + problem + (field.empty() ? "" : " at " + field));
    }
    readable.replace(start, stop.token.size(), "0" + std::string(stop.token.size() - 1, ' '));
  }
  if (!root.is_object() || !root.contains(listField) || !root[listField].is_object()) {
    errors.push_back(fileLabel + ": needs a \"" + listField + "\" object mapping each key to " + what);
    return;
  }
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != listField && it.key() != "comment")
      errors.push_back(fileLabel + ": unknown top-level field '" + it.key() + "'");
  for (auto it = root[listField].begin(); it != root[listField].end(); ++it) {
    if (auto bad = refused.find(it.key()); bad != refused.end()) {
      errors.push_back(fileLabel + ": " + it.key() + ": " + bad->second);
      continue;
    }
    entry(it.key(), it.value());
  }
}

std::optional<double> NumberFrom(const nlohmann::json& value, double lo, double hi) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!(v >= lo && v <= hi)) return std::nullopt;
  return v;
}

}  // namespace eng
