#pragma once
// Description files of the engine's assets (drawings, sounds): a JSON object
// whose one list field maps each asset key to its description, beside an
// optional "comment".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// Calls `entry(key, description)` for every entry of `listField` in `text`.
// Problems go to `errors`, each starting with `fileLabel`: text that is not
// JSON or has no `listField` object (no entry is read then; `what` says what
// each key maps to), and unknown top-level fields. A number too large for a
// double (1e999, -1e400) refuses only the entry that holds it, named with the
// field ("units/Onager: a number out of range (1e999) at shapes[0].rect[2]");
// the other entries are still read. Never throws.
void ForEachDescription(const std::string& text, const std::string& fileLabel, const std::string& listField,
                        const std::string& what, std::vector<std::string>& errors,
                        const std::function<void(const std::string&, const nlohmann::json&)>& entry);

// The number `value` holds when it is one from `lo` to `hi`; none for any other
// value (a text, a list, a number outside the range). Read this way, a number
// is range-checked before it is narrowed (converting 1e308 to float is undefined).
std::optional<double> NumberFrom(const nlohmann::json& value, double lo, double hi);

}  // namespace eng
