// Internal: record kinds and text checks shared by the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "nrbf/types.h"

namespace nrbf::wire {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

// BinaryArrayTypeEnumeration.
enum class BinaryArrayType : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;

// Bytes of the wire form of a fixed-size primitive; 0 for Char and Decimal (variable).
std::size_t FixedSize(PrimitiveType type);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view text);

// Decimal text as the reference serializer writes it: optional sign, digits, optional '.'
// followed by digits; at most 64 characters.
bool ValidDecimalText(std::string_view text);

// Appends a length-prefixed text: its byte count in 7-bit groups, low group first,
// each but the last with the high bit set, then the bytes themselves.
inline void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
  auto len = static_cast<std::uint32_t>(text.size());
  while (len >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(len | 0x80));
    len >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(len));
  out.insert(out.end(), text.begin(), text.end());
}

// Length of the UTF-8 sequence starting with `lead` (1..4), 0 when `lead` cannot start one.
std::size_t Utf8SequenceLength(std::uint8_t lead);

// Decodes one complete, well-formed sequence of `len` bytes to a code point; returns false
// when it is malformed.
bool DecodeUtf8(const std::uint8_t* p, std::size_t len, char32_t& out);

// Appends the UTF-8 form of a code point (must not be a surrogate).
template <class Out>
void EncodeUtf8(char32_t cp, Out&& put) {
  if (cp < 0x80) {
    put(static_cast<std::uint8_t>(cp));
  } else if (cp < 0x800) {
    put(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
    put(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    put(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
    put(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    put(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    put(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
    put(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    put(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    put(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  }
}

inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Whether elements of this declared type are arrays themselves (BinaryArray is then Jagged).
bool IsArrayType(const MemberType& t);

}  // namespace nrbf::wire
