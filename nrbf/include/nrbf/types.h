// Value types of the MS-NRBF object model: the enumerations the format uses, the primitive
// values it carries and the declared type of a class member or array element.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nrbf {

// PrimitiveTypeEnumeration (4 is unused by the format; Null and String only appear in
// method-call records, which this library does not read).
enum class PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

// BinaryTypeEnumeration: how a member or array element is declared.
enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

// True for the primitive types a member, array element or boxed value may have
// (every PrimitiveType except Null and String).
bool IsValuePrimitive(PrimitiveType type);
// The .NET name of a primitive type ("Int32", "DateTime", ...); "?" for unknown values.
std::string_view PrimitiveTypeName(PrimitiveType type);

// A .NET DateTime: 62-bit tick count (100 ns since 0001-01-01) and the 2-bit kind
// (0 unspecified, 1 UTC, 2 local, 3 local ambiguous in daylight time).
struct DateTime {
  std::int64_t ticks = 0;
  std::uint8_t kind = 0;

  static constexpr std::int64_t kMaxTicks = (std::int64_t{1} << 62) - 1;
  // The 64-bit wire form: ticks in the low 62 bits, kind in the top 2.
  std::uint64_t ToBits() const;
  static DateTime FromBits(std::uint64_t bits);
  // Ticks within 0..kMaxTicks and kind within 0..3.
  bool Valid() const;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A .NET TimeSpan: signed tick count (100 ns).
struct TimeSpan {
  std::int64_t ticks = 0;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// One primitive value. The payload is kept as the little-endian bits of the wire form
// (floating-point values compare by bit pattern, so NaN payloads and -0 round-trip);
// a Decimal is kept as its invariant text ("-12.50").
class Primitive {
 public:
  Primitive() = default;  // Int32 0

  static Primitive FromBool(bool v);
  static Primitive FromByte(std::uint8_t v);
  static Primitive FromSByte(std::int8_t v);
  // A UTF-16 code unit; a lone surrogate is refused by the writer.
  static Primitive FromChar(char16_t v);
  static Primitive FromInt16(std::int16_t v);
  static Primitive FromUInt16(std::uint16_t v);
  static Primitive FromInt32(std::int32_t v);
  static Primitive FromUInt32(std::uint32_t v);
  static Primitive FromInt64(std::int64_t v);
  static Primitive FromUInt64(std::uint64_t v);
  static Primitive FromSingle(float v);
  static Primitive FromDouble(double v);
  // Decimal text: optional sign, digits, optional '.' and digits (checked by the writer).
  static Primitive FromDecimal(std::string text);
  static Primitive FromDateTime(DateTime v);
  static Primitive FromTimeSpan(TimeSpan v);
  // The raw payload for a fixed-size type (used by the reader); not for Decimal.
  static Primitive FromBits(PrimitiveType type, std::uint64_t bits);

  PrimitiveType type() const { return type_; }
  // The payload bits (DateTime: the tick count; see AsDateTime for the kind).
  std::uint64_t bits() const { return bits_; }
  const std::string& decimalText() const;

  // Each accessor returns the value when the type matches exactly, otherwise nullopt.
  std::optional<bool> AsBool() const;
  std::optional<std::uint8_t> AsByte() const;
  std::optional<std::int8_t> AsSByte() const;
  std::optional<char16_t> AsChar() const;
  std::optional<std::int16_t> AsInt16() const;
  std::optional<std::uint16_t> AsUInt16() const;
  std::optional<std::int32_t> AsInt32() const;
  std::optional<std::uint32_t> AsUInt32() const;
  std::optional<std::int64_t> AsInt64() const;
  std::optional<std::uint64_t> AsUInt64() const;
  std::optional<float> AsSingle() const;
  std::optional<double> AsDouble() const;
  std::optional<std::string> AsDecimal() const;
  std::optional<DateTime> AsDateTime() const;
  std::optional<TimeSpan> AsTimeSpan() const;

  friend bool operator==(const Primitive& a, const Primitive& b) {
    return a.type_ == b.type_ && a.kind_ == b.kind_ && a.bits_ == b.bits_ &&
           (a.text_ == b.text_ || a.decimalText() == b.decimalText());
  }

 private:
  Primitive(PrimitiveType type, std::uint64_t bits) : type_(type), bits_(bits) {}

  PrimitiveType type_ = PrimitiveType::Int32;
  std::uint8_t kind_ = 0;  // DateTime kind
  std::uint64_t bits_ = 0;  // DateTime: the ticks as given
  // Decimal only, shared between copies: the other types copy as plain bits.
  std::shared_ptr<const std::string> text_;
};

// The commonest ones, inline.
inline Primitive Primitive::FromBool(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u}; }
inline Primitive Primitive::FromInt32(std::int32_t v) { return {PrimitiveType::Int32, static_cast<std::uint32_t>(v)}; }
inline std::optional<bool> Primitive::AsBool() const {
  if (type_ != PrimitiveType::Boolean) return std::nullopt;
  return bits_ != 0;
}
inline std::optional<std::int32_t> Primitive::AsInt32() const {
  if (type_ != PrimitiveType::Int32) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_));
}

// The declared type of a class member or of an array's elements (BinaryTypeEnumeration plus
// its additional type information).
struct MemberType {
  BinaryType kind = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray only
  std::string className;                          // SystemClass and Class only
  std::string library;                            // Class only: the library's name

  static MemberType OfPrimitive(PrimitiveType type);
  static MemberType OfString();
  static MemberType OfObject();
  // A class of the system library, e.g. "System.Collections.Generic.List`1[[...]]".
  static MemberType OfSystemClass(std::string name);
  static MemberType OfClass(std::string name, std::string library);
  static MemberType OfPrimitiveArray(PrimitiveType element);
  static MemberType OfStringArray();
  static MemberType OfObjectArray();

  // Compares only the fields the kind uses.
  friend bool operator==(const MemberType& a, const MemberType& b);
};

}  // namespace nrbf
