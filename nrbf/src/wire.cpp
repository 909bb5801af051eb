/*
 * Holds the checks and size rules that the wire form of primitives and text depends on. ValidUtf8
 * walks a text sequence by sequence, taking the length from the lead byte and leaving the rest to
 * DecodeUtf8. These functions keep no state and report bad input through their return value.
 */
#include "wire.h"

#include <cstring>

namespace nrbf::wire {

std::size_t FixedSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
    // Null and String have no value form, so they share 0 with the variable-size types; the writer
    // handles Char and Decimal before it treats 0 as an error.
    case PrimitiveType::Null:
    case PrimitiveType::String:
      return 0;
  }
  return 0;
}

std::size_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  // Continuation bytes (0x80 to 0xBF), leads that could only start overlong forms (0xC0, 0xC1) and
  // leads past U+10FFFF (0xF5 and up).
  return 0;
}

bool DecodeUtf8(const std::uint8_t* p, std::size_t len, char32_t& out) {
  if (len == 0 || Utf8SequenceLength(p[0]) != len) return false;
  if (len == 1) {
    out = p[0];
    return true;
  }
  // Strips the length marker from the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the two
  // continuation bytes then give 0x82 and 0x20AC.
  char32_t cp = p[0] & (0xFFu >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  // Smallest code point that needs each length; E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || IsSurrogate(cp)) return false;
  out = cp;
  return true;
}

bool ValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Fast paths for ASCII: eight bytes at a time, then one.
    std::uint64_t word;
    if (n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceLength(p[i]);
    char32_t cp = 0;
    // The remaining length is tested before decoding, so a sequence cut off at the end is never
    // read past the buffer.
    if (len == 0 || len > n - i || !DecodeUtf8(p + i, len, cp)) return false;
    i += len;
  }
  return true;
}

bool ValidDecimalText(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  std::size_t i = 0;
  if (text[0] == '-' || text[0] == '+') ++i;
  std::size_t intDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++intDigits;
  if (intDigits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  ++i;
  std::size_t fracDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++fracDigits;
  // "-12.50" passes; "12." has no fraction digits and "1.5x" has text left over, so both fail.
  return fracDigits > 0 && i == text.size();
}

bool IsArrayType(const MemberType& t) {
  switch (t.kind) {
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
    case BinaryType::PrimitiveArray:
      return true;
    case BinaryType::Class:
    case BinaryType::SystemClass:
      return t.className.size() >= 2 && t.className.ends_with("[]");
    default:
      return false;
  }
}

}  // namespace nrbf::wire
