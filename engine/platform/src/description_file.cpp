#include "eng/description_file.h"

namespace eng {

void ForEachDescription(const std::string& text, const std::string& fileLabel, const std::string& listField,
                        const std::string& what, std::vector<std::string>& errors,
                        const std::function<void(const std::string&, const nlohmann::json&)>& entry) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    errors.push_back(fileLabel + ": not valid JSON (" + e.what() + ")");
    return;
  }
  if (!root.is_object() || !root.contains(listField) || !root[listField].is_object()) {
    errors.push_back(fileLabel + ": needs a \"" + listField + "\" object mapping each key to " + what);
    return;
  }
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != listField && it.key() != "comment")
      errors.push_back(fileLabel + ": unknown top-level field '" + it.key() + "'");
  for (auto it = root[listField].begin(); it != root[listField].end(); ++it) entry(it.key(), it.value());
}

}  // namespace eng
