#pragma once
#include <string>
#include <vector>

namespace Content {

// One fault found in the data assets: which file, which record of it ("id 5",
// "index 3", or empty for the file as a whole), which field (a JSON key, or
// empty) and what is wrong.
struct Problem {
  std::string file;
  std::string record;
  std::string field;
  std::string message;

  // "units.json: id 5: baseHealth: must be above 0"; empty parts are left out.
  std::string ToString() const;
  bool operator==(const Problem&) const = default;
};

using Problems = std::vector<Problem>;

// Record labels used in problems.
std::string IdLabel(int id);        // "id 5"
std::string IndexLabel(int index);  // "index 3"

}  // namespace Content
