// Outcome of reading or writing: the value, or an error with the byte offset where it arose.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace nrbf {

struct Error {
  // Reading: offset in the input of the record or field at fault.
  // Writing: number of bytes produced when the fault was found.
  std::size_t offset = 0;
  std::string reason;

  std::string ToString() const { return "at byte " + std::to_string(offset) + ": " + reason; }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }

  // Only when !ok().
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace nrbf
