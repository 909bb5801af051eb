#pragma once
// Description files of the engine's assets (drawings, sounds): a JSON object
// whose one list field maps each asset key to its description, beside an
// optional "comment".
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// Calls `entry(key, description)` for every entry of `listField` in `text`.
// Problems go to `errors`, each starting with `fileLabel`: text that is not
// JSON or has no `listField` object (no entry is read then; `what` says what
// each key maps to), and unknown top-level fields.
void ForEachDescription(const std::string& text, const std::string& fileLabel, const std::string& listField,
                        const std::string& what, std::vector<std::string>& errors,
                        const std::function<void(const std::string&, const nlohmann::json&)>& entry);

}  // namespace eng
