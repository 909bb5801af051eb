/*
 * Checks the JSON arguments of an operation and hands them out as typed values. The constructor
 * refuses anything but an object with known fields; the readers then look a field up through
 * Required, check its type and range, and refuse with a message naming the field. Refusals leave
 * as exceptions, so an operation that reads its arguments first has changed nothing when one is
 * bad.
 */
#include "online/args.h"

#include <algorithm>

namespace online {

void Refuse(net::Reason reason, std::string message) { throw OpError{reason, std::move(message)}; }

// Counts the bytes that are not continuation bytes (10xxxxxx): "é" is C3 A9 and counts as 1. It
// does not check that the text is valid UTF-8.
std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Args::Args(const Json& json, std::initializer_list<std::string_view> allowed, std::string_view what)
    : json_(json), what_(what) {
  if (!json_.is_object()) BadRequest(what_ + " must be a JSON object");
  for (const auto& [name, value] : json_.items()) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      BadRequest("unknown field '" + name + "' in " + what_);
    }
  }
}

// An explicit null counts as present: the pointer then leads to a null value, which the typed
// readers refuse.
const Json* Args::Optional(std::string_view field) const {
  auto it = json_.find(field);
  return it == json_.end() ? nullptr : &*it;
}

const Json& Args::Required(std::string_view field) const {
  const Json* j = Optional(field);
  if (!j) BadRequest("'" + std::string(field) + "' is missing in " + what_);
  return *j;
}

std::string Args::Text(std::string_view field, std::size_t minChars, std::size_t maxChars) const {
  const Json& j = Required(field);
  if (!j.is_string()) BadRequest("'" + std::string(field) + "' must be text");
  const std::string& s = j.get_ref<const std::string&>();
  const std::size_t n = Utf8Length(s);
  if (n < minChars || n > maxChars) {
    BadRequest("'" + std::string(field) + "' must have " + std::to_string(minChars) + ".." +
               std::to_string(maxChars) + " characters");
  }
  return s;
}

// A number written 3.0 is refused, being stored as floating point. The unsigned check catches
// values beyond int64: 18446744073709551615 would read as -1 and could pass a range that includes
// -1.
std::int64_t Args::Integer(std::string_view field, std::int64_t min, std::int64_t max) const {
  const Json& j = Required(field);
  if (!j.is_number_integer() || j.get<std::int64_t>() < min || j.get<std::int64_t>() > max ||
      (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(max))) {
    BadRequest("'" + std::string(field) + "' must be a whole number " + std::to_string(min) + ".." +
               std::to_string(max));
  }
  return j.get<std::int64_t>();
}

bool Args::Bool(std::string_view field) const {
  const Json& j = Required(field);
  if (!j.is_boolean()) BadRequest("'" + std::string(field) + "' must be true or false");
  return j.get<bool>();
}

const Json& Args::Object(std::string_view field) const {
  const Json& j = Required(field);
  if (!j.is_object()) BadRequest("'" + std::string(field) + "' must be an object");
  return j;
}

const Json& Args::Array(std::string_view field, std::size_t maxCount) const {
  const Json& j = Required(field);
  if (!j.is_array()) BadRequest("'" + std::string(field) + "' must be a list");
  if (j.size() > maxCount) {
    BadRequest("'" + std::string(field) + "' has more than " + std::to_string(maxCount) + " entries");
  }
  return j;
}

}  // namespace online
