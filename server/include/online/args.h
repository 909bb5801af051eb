#pragma once
// Reading a request's arguments with every check the protocol asks for. Each
// reader throws OpError{16000, "<what is wrong>"} naming the field, so a bad
// request gets a message that says what to fix, before anything is changed.
//
//   Args args(body, {"lobbyId", "data"});        // an object, no other fields
//   std::string id = args.Text("lobbyId", 1, 64);  // required text, 1..64 characters
//   if (const Json* d = args.Optional("data")) ...
#include <initializer_list>
#include <string>
#include <string_view>

#include "online/service.h"

namespace online {

[[noreturn]] void Refuse(net::Reason reason, std::string message);
[[noreturn]] inline void BadRequest(std::string message) { Refuse(net::Reason::kBadRequest, std::move(message)); }

// The number of UTF-8 characters in valid UTF-8 text (what the caps count).
std::size_t Utf8Length(std::string_view text);

class Args {
 public:
  // `json` must be an object whose fields are all among `allowed`.
  Args(const Json& json, std::initializer_list<std::string_view> allowed, std::string_view what = "arguments");

  const Json* Optional(std::string_view field) const;
  const Json& Required(std::string_view field) const;
  // Text of minChars..maxChars UTF-8 characters.
  std::string Text(std::string_view field, std::size_t minChars, std::size_t maxChars) const;
  std::int64_t Integer(std::string_view field, std::int64_t min, std::int64_t max) const;
  bool Bool(std::string_view field) const;
  const Json& Object(std::string_view field) const;
  // An array of at most maxCount elements.
  const Json& Array(std::string_view field, std::size_t maxCount) const;

 private:
  const Json& json_;
  std::string what_;
};

}  // namespace online
