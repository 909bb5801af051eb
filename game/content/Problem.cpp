/*
 * Turns a problem into one line by joining its non-empty parts with colons, and builds the labels
 * that name a record.
 */
#include "content/Problem.h"

namespace Content {

std::string Problem::ToString() const {
  std::string out = file.empty() ? std::string("(data)") : file;
  for (const std::string* part : {&record, &field}) {
    if (!part->empty()) out += ": " + *part;
  }
  out += ": " + message;
  return out;
}

std::string IdLabel(int id) { return "id " + std::to_string(id); }
std::string IndexLabel(int index) { return "index " + std::to_string(index); }

}  // namespace Content
