/*
 * Builds and reads back tagged primitive values, packs date-times into 64 bits, and builds and
 * compares member type descriptors. A Primitive holds a type tag and raw bits; a Decimal keeps its
 * text, and a DateTime its kind, beside those bits. Each As accessor here tests the tag first and
 * gives nullopt on a mismatch, so bits stored for one type are not read as another. Values are not
 * range-checked on the way in: the writer tests Decimal text and DateTime fields when it
 * serializes them.
 */
#include "nrbf/types.h"

#include <bit>

namespace nrbf {

// Null and String are enumerators but not types a primitive value may have, so the writer refuses
// them wherever it needs one. A number cast to the enum without a matching enumerator falls past
// the switch and is refused too.
bool IsValuePrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
    case PrimitiveType::Double:
    case PrimitiveType::Int16:
    case PrimitiveType::Int32:
    case PrimitiveType::Int64:
    case PrimitiveType::SByte:
    case PrimitiveType::Single:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::UInt64:
      return true;
    case PrimitiveType::Null:
    case PrimitiveType::String:
      return false;
  }
  return false;
}

std::string_view PrimitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::Null: return "Null";
    case PrimitiveType::String: return "String";
  }
  // Reached only for a number with no matching enumerator, so error messages still have something
  // to print.
  return "?";
}

// Puts the kind in the top two bits and the ticks below: ticks 5 with kind 1 give
// 0x4000000000000005. The masks silently drop what does not fit, so the writer calls Valid()
// first.
std::uint64_t DateTime::ToBits() const {
  return (static_cast<std::uint64_t>(ticks) & static_cast<std::uint64_t>(kMaxTicks)) |
         (static_cast<std::uint64_t>(kind & 3u) << 62);
}

// Undoes ToBits for valid values. The unsigned shift can only leave a kind of 0 to 3, and the mask
// keeps the kind bits out of the ticks.
DateTime DateTime::FromBits(std::uint64_t bits) {
  DateTime d;
  d.ticks = static_cast<std::int64_t>(bits & static_cast<std::uint64_t>(kMaxTicks));
  d.kind = static_cast<std::uint8_t>(bits >> 62);
  return d;
}

bool DateTime::Valid() const { return ticks >= 0 && ticks <= kMaxTicks && kind <= 3; }

Primitive Primitive::FromByte(std::uint8_t v) { return {PrimitiveType::Byte, v}; }
// Casting through the unsigned type of the same width prevents sign extension: -1 is stored as
// 0xFF, not as 64 set bits. FromInt16 does the same with 16 bits.
Primitive Primitive::FromSByte(std::int8_t v) {
  return {PrimitiveType::SByte, static_cast<std::uint8_t>(v)};
}
Primitive Primitive::FromChar(char16_t v) { return {PrimitiveType::Char, v}; }
Primitive Primitive::FromInt16(std::int16_t v) {
  return {PrimitiveType::Int16, static_cast<std::uint16_t>(v)};
}
Primitive Primitive::FromUInt16(std::uint16_t v) { return {PrimitiveType::UInt16, v}; }
Primitive Primitive::FromUInt32(std::uint32_t v) { return {PrimitiveType::UInt32, v}; }
Primitive Primitive::FromInt64(std::int64_t v) {
  return {PrimitiveType::Int64, static_cast<std::uint64_t>(v)};
}
Primitive Primitive::FromUInt64(std::uint64_t v) { return {PrimitiveType::UInt64, v}; }
// Stores the bit pattern, not a converted number: 1.0f becomes 0x3F800000.
Primitive Primitive::FromSingle(float v) {
  return {PrimitiveType::Single, std::bit_cast<std::uint32_t>(v)};
}
Primitive Primitive::FromDouble(double v) {
  return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(v)};
}
// The text is taken unchecked. Holding it as a shared const string lets copies of the value use
// one buffer.
Primitive Primitive::FromDecimal(std::string text) {
  Primitive p(PrimitiveType::Decimal, 0);
  p.text_ = std::make_shared<const std::string>(std::move(text));
  return p;
}
Primitive Primitive::FromDateTime(DateTime v) {
  // Kept as given (not masked) so the writer can refuse values outside the wire form.
  Primitive p(PrimitiveType::DateTime, static_cast<std::uint64_t>(v.ticks));
  p.kind_ = v.kind;
  return p;
}
Primitive Primitive::FromTimeSpan(TimeSpan v) {
  return {PrimitiveType::TimeSpan, static_cast<std::uint64_t>(v.ticks)};
}
// A DateTime has to be split because AsDateTime takes the kind from kind_; left in the top bits,
// the kind would come back as part of the ticks. Other types keep the bits as given, so a Decimal
// made this way has no text.
Primitive Primitive::FromBits(PrimitiveType type, std::uint64_t bits) {
  if (type == PrimitiveType::DateTime) return FromDateTime(DateTime::FromBits(bits));
  return {type, bits};
}

std::optional<std::uint8_t> Primitive::AsByte() const {
  if (type_ != PrimitiveType::Byte) return std::nullopt;
  return static_cast<std::uint8_t>(bits_);
}
std::optional<std::int8_t> Primitive::AsSByte() const {
  if (type_ != PrimitiveType::SByte) return std::nullopt;
  // Narrowing to eight bits first, then reading them as signed, turns 0xFF back into -1.
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(bits_));
}
std::optional<char16_t> Primitive::AsChar() const {
  if (type_ != PrimitiveType::Char) return std::nullopt;
  return static_cast<char16_t>(bits_);
}
std::optional<std::int16_t> Primitive::AsInt16() const {
  if (type_ != PrimitiveType::Int16) return std::nullopt;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits_));
}
std::optional<std::uint16_t> Primitive::AsUInt16() const {
  if (type_ != PrimitiveType::UInt16) return std::nullopt;
  return static_cast<std::uint16_t>(bits_);
}
std::optional<std::uint32_t> Primitive::AsUInt32() const {
  if (type_ != PrimitiveType::UInt32) return std::nullopt;
  return static_cast<std::uint32_t>(bits_);
}
std::optional<std::int64_t> Primitive::AsInt64() const {
  if (type_ != PrimitiveType::Int64) return std::nullopt;
  return static_cast<std::int64_t>(bits_);
}
std::optional<std::uint64_t> Primitive::AsUInt64() const {
  if (type_ != PrimitiveType::UInt64) return std::nullopt;
  return bits_;
}
std::optional<float> Primitive::AsSingle() const {
  if (type_ != PrimitiveType::Single) return std::nullopt;
  return std::bit_cast<float>(static_cast<std::uint32_t>(bits_));
}
std::optional<double> Primitive::AsDouble() const {
  if (type_ != PrimitiveType::Double) return std::nullopt;
  return std::bit_cast<double>(bits_);
}
std::optional<std::string> Primitive::AsDecimal() const {
  if (type_ != PrimitiveType::Decimal) return std::nullopt;
  return decimalText();
}
// Returns a reference into the shared text, so it must not outlive the last value holding that
// text. The static string gives the reference a target when text_ is null, as after FromBits with
// Decimal.
const std::string& Primitive::decimalText() const {
  static const std::string kNone;
  return text_ ? *text_ : kNone;
}
// Returns ticks and kind as stored, even when out of range; test Valid() before packing them.
std::optional<DateTime> Primitive::AsDateTime() const {
  if (type_ != PrimitiveType::DateTime) return std::nullopt;
  DateTime d;
  d.ticks = static_cast<std::int64_t>(bits_);
  d.kind = kind_;
  return d;
}
std::optional<TimeSpan> Primitive::AsTimeSpan() const {
  if (type_ != PrimitiveType::TimeSpan) return std::nullopt;
  return TimeSpan{static_cast<std::int64_t>(bits_)};
}

MemberType MemberType::OfPrimitive(PrimitiveType type) {
  MemberType t;
  t.kind = BinaryType::Primitive;
  t.primitive = type;
  return t;
}
MemberType MemberType::OfString() {
  MemberType t;
  t.kind = BinaryType::String;
  return t;
}
// Relies on the default member values of MemberType, so changing those defaults changes this
// descriptor.
MemberType MemberType::OfObject() { return MemberType{}; }
MemberType MemberType::OfSystemClass(std::string name) {
  MemberType t;
  t.kind = BinaryType::SystemClass;
  t.className = std::move(name);
  return t;
}
MemberType MemberType::OfClass(std::string name, std::string library) {
  MemberType t;
  t.kind = BinaryType::Class;
  t.className = std::move(name);
  t.library = std::move(library);
  return t;
}
MemberType MemberType::OfPrimitiveArray(PrimitiveType element) {
  MemberType t;
  t.kind = BinaryType::PrimitiveArray;
  t.primitive = element;
  return t;
}
MemberType MemberType::OfStringArray() {
  MemberType t;
  t.kind = BinaryType::StringArray;
  return t;
}
MemberType MemberType::OfObjectArray() {
  MemberType t;
  t.kind = BinaryType::ObjectArray;
  return t;
}

// Compares only the fields that have meaning for the kind: two String descriptors are equal
// whatever their className holds, while two Class descriptors need the same name and the same
// library.
bool operator==(const MemberType& a, const MemberType& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      return a.primitive == b.primitive;
    case BinaryType::SystemClass:
      return a.className == b.className;
    case BinaryType::Class:
      return a.className == b.className && a.library == b.library;
    case BinaryType::String:
    case BinaryType::Object:
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
      return true;
  }
  // A kind outside the enum compares unequal even to itself.
  return false;
}

}  // namespace nrbf
