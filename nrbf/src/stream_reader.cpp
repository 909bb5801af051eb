/*
 * Reads a .NET binary serialization (NRBF) stream from a byte buffer, one record per call,
 * checking it against what the caller expects rather than building a generic object graph. Begin
 * consumes the header, the record methods advance pos_ through the body, and End demands that the
 * closing record is the last byte. Library records are absorbed between other records, and class
 * metadata is remembered by object id so later records can refer back to it. Failure goes through
 * Fail(), with ok_ as the shared status. Strings are returned as views into the buffer, which must
 * outlive them.
 */
#include "nrbf/stream_reader.h"

#include <array>
#include <bit>

#include "wire.h"

namespace nrbf {

using wire::BinaryArrayType;
using wire::RecordType;

namespace {
constexpr std::uint8_t Code(RecordType t) { return static_cast<std::uint8_t>(t); }
}  // namespace

// root is filled in before the version check, so its value counts only when the method returns
// true.
bool StreamReader::Begin(std::int32_t& root) {
  std::uint8_t rt = 0;
  std::int32_t headerId = 0, major = 0, minor = 0;
  if (!U8(rt) || rt != Code(RecordType::SerializedStreamHeader)) return Fail();
  if (!Int32(root) || !Int32(headerId) || !Int32(major) || !Int32(minor)) return false;
  if (major != wire::kMajorVersion || minor != wire::kMinorVersion) return Fail();
  return true;
}

// Trailing bytes are an error: after the one-byte MessageEnd record, pos_ must equal size_.
bool StreamReader::End() {
  if (!Record(Code(RecordType::MessageEnd))) return false;
  ++pos_;
  return pos_ == size_ || Fail();
}

// Consumes zero or more consecutive library records, stopping at the first other record type or
// the end of the input. The stored names are views into the input, not copies.
bool StreamReader::MoreLibraries() {
  // The public constant and the wire enum are declared separately; this stops the build if they
  // diverge.
  static_assert(kLibraryRecord == static_cast<std::uint8_t>(RecordType::BinaryLibrary));
  while (ok_ && pos_ < size_ && p_[pos_] == Code(RecordType::BinaryLibrary)) {
    ++pos_;
    std::int32_t id = 0;
    std::string_view name;
    if (!Int32(id) || !Text(name)) return false;
    for (const auto& [known, _] : libraries_) {
      if (known == id) return Fail();  // defined twice
    }
    libraries_.emplace_back(id, name);
  }
  return ok_;
}

// Doesn't call Fail() on an unknown id, so the caller chooses: TypeInfo fails, while Metadata
// moves on to the next layout.
bool StreamReader::LibraryName(std::int32_t id, std::string_view& name) const {
  for (const auto& [known, n] : libraries_) {
    if (known == id) {
      name = n;
      return true;
    }
  }
  return false;
}

// Only peeks at the type byte. On success pos_ still points at it, so the caller has to step over
// it with ++pos_ before reading fields.
bool StreamReader::Record(std::uint8_t type) {
  if (!Libraries() || !Need(1)) return false;
  return p_[pos_] == type || Fail();
}

namespace {
// Has an entry for all 256 byte values, so a raw type byte can index it without a range check.
// Codes not listed below, such as the stream header's, stay Other. Both run encodings map to
// NullRun because Nulls decodes either one.
constexpr std::array<StreamReader::Next, 256> NextByType() {
  using N = StreamReader::Next;
  std::array<N, 256> t{};
  for (auto& n : t) n = N::Other;
  t[Code(RecordType::ClassWithId)] = N::Class;
  t[Code(RecordType::ClassWithMembersAndTypes)] = N::Class;
  t[Code(RecordType::SystemClassWithMembersAndTypes)] = N::Class;
  t[Code(RecordType::BinaryObjectString)] = N::String;
  t[Code(RecordType::MemberReference)] = N::Reference;
  t[Code(RecordType::ObjectNull)] = N::Null;
  t[Code(RecordType::ObjectNullMultiple256)] = N::NullRun;
  t[Code(RecordType::ObjectNullMultiple)] = N::NullRun;
  t[Code(RecordType::MemberPrimitiveTyped)] = N::Boxed;
  t[Code(RecordType::ArraySinglePrimitive)] = N::PrimitiveArray;
  t[Code(RecordType::ArraySingleString)] = N::StringArray;
  t[Code(RecordType::BinaryArray)] = N::BinaryArray;
  t[Code(RecordType::MessageEnd)] = N::End;
  return t;
}
}  // namespace

const std::array<StreamReader::Next, 256> StreamReader::kNext = NextByType();

bool StreamReader::Single(float& v) {
  std::int32_t bits = 0;
  if (!Int32(bits)) return false;
  // Reinterprets the four bytes instead of converting the integer: 0x3F800000 becomes 1.0f.
  v = std::bit_cast<float>(bits);
  return true;
}

bool StreamReader::Count(std::size_t& n) {
  std::int32_t v = 0;
  if (!Int32(v)) return false;
  // Counts are signed on the wire. A negative one must be refused before the cast, which would
  // turn -1 into the largest size_t.
  if (v < 0) return Fail();
  n = static_cast<std::size_t>(v);
  return true;
}

// LengthPrefixedString: a 7-bit encoded byte count (1..5 bytes, at most 2^31-1), then UTF-8.
bool StreamReader::Text(std::string_view& s) {
  std::uint32_t len = 0;
  for (int i = 0;; ++i) {
    std::uint8_t b = 0;
    if (!U8(b)) return false;
    // Four bytes have supplied 28 bits, so the fifth may add only three. Anything above 0x07 would
    // pass 2^31-1 or has its continuation bit set, asking for a sixth byte.
    if (i == 4) {
      if (b > 0x07) return Fail();
      len |= std::uint32_t{b} << 28;
      break;
    }
    // Low groups come first: bytes 0x80 0x01 give 0 | (1 << 7) = 128.
    len |= std::uint32_t{b & 0x7Fu} << (7 * i);
    if (!(b & 0x80)) break;
  }
  if (!Need(len)) return false;
  s = std::string_view(reinterpret_cast<const char*>(p_ + pos_), len);
  if (!wire::ValidUtf8(s)) return Fail();
  pos_ += len;
  return true;
}

bool StreamReader::String(std::int32_t& id, std::string_view& text) {
  if (!Record(Code(RecordType::BinaryObjectString))) return false;
  ++pos_;
  return Int32(id) && Text(text);
}

bool StreamReader::Reference(std::int32_t& id) {
  if (!Record(Code(RecordType::MemberReference))) return false;
  ++pos_;
  return Int32(id);
}

bool StreamReader::Null() {
  if (!Record(Code(RecordType::ObjectNull))) return false;
  ++pos_;
  return true;
}

// Accepts a single null or either run form and reports how many slots it covers. slotsLeft is what
// remains of the array being filled, so a run can't spill past its end: a run of 300 with 10 slots
// left fails. Zero-length and negative runs fail too.
bool StreamReader::Nulls(std::size_t slotsLeft, std::size_t& count) {
  if (!Libraries() || !Need(1)) return false;
  const auto rt = static_cast<RecordType>(p_[pos_++]);
  std::int64_t n = 0;
  if (rt == RecordType::ObjectNull) {
    n = 1;
  } else if (rt == RecordType::ObjectNullMultiple256) {
    std::uint8_t b = 0;
    if (!U8(b)) return false;
    n = b;
  } else if (rt == RecordType::ObjectNullMultiple) {
    std::int32_t v = 0;
    if (!Int32(v)) return false;
    n = v;
  } else {
    return Fail();
  }
  if (n <= 0 || std::uint64_t(n) > slotsLeft) return Fail();
  // A run takes a few bytes however many slots it claims, so runs are charged to a total kept
  // across calls and capped by maxNullSlots_. A single null costs one input byte per slot and
  // isn't charged.
  if (rt != RecordType::ObjectNull) {
    nullSlots_ += std::uint64_t(n);
    if (nullSlots_ > maxNullSlots_) return Fail();
  }
  count = static_cast<std::size_t>(n);
  return true;
}

bool StreamReader::Boxed(PrimitiveType type, std::uint64_t& bits) {
  if (!Record(Code(RecordType::MemberPrimitiveTyped))) return false;
  ++pos_;
  std::uint8_t t = 0;
  if (!U8(t) || t != static_cast<std::uint8_t>(type)) return Fail();
  const std::size_t n = wire::FixedSize(type);
  // A size of 0 marks a type without a fixed width, which can't be returned as raw bits.
  if (n == 0 || !Need(n)) return Fail();
  bits = 0;
  // Assembles the value little-endian whatever the host order: bytes 0x02 0x01 give 0x0102. Narrow
  // signed values are not sign-extended; the upper bits stay zero.
  for (std::size_t i = 0; i < n; ++i) bits |= std::uint64_t{p_[pos_ + i]} << (8 * i);
  pos_ += n;
  return true;
}

bool StreamReader::PrimitiveArray(PrimitiveType element, std::int32_t& id, std::size_t& length) {
  if (!Record(Code(RecordType::ArraySinglePrimitive))) return false;
  ++pos_;
  std::uint8_t t = 0;
  if (!Int32(id) || !Count(length) || !U8(t)) return false;
  const std::size_t fixed = wire::FixedSize(element);
  if (t != static_cast<std::uint8_t>(element) || fixed == 0) return Fail();
  // Dividing avoids the overflow that length * fixed could hit. With 20 bytes left and 8-byte
  // elements, 20 / 8 = 2, so a length of 3 fails. pos_ is left at the first element.
  return length <= (size_ - pos_) / fixed || Fail();
}

// Reads only the array header. The length can't be compared with the bytes left, since one null
// run may stand for many elements.
bool StreamReader::StringArray(std::int32_t& id, std::size_t& length) {
  if (!Record(Code(RecordType::ArraySingleString))) return false;
  ++pos_;
  return Int32(id) && Count(length);
}

bool StreamReader::BinaryArray(const MemberType& element, std::int32_t& id, std::size_t& length) {
  if (!Record(Code(RecordType::BinaryArray))) return false;
  ++pos_;
  std::uint8_t kind = 0, bt = 0;
  std::int32_t rank = 0;
  if (!Int32(id) || !U8(kind) || !Int32(rank) || !Count(length)) return false;
  const bool jagged = wire::IsArrayType(element);
  // Only one length was read above, which is right for rank 1 alone; other ranks are refused.
  if (rank != 1) return Fail();
  // The offset kinds carry a lower bound after the length. They are accepted only when it is 0,
  // which makes them equivalent to the plain kinds.
  if (kind == static_cast<std::uint8_t>(jagged ? BinaryArrayType::JaggedOffset : BinaryArrayType::SingleOffset)) {
    std::int32_t lower = 0;
    if (!Int32(lower) || lower != 0) return Fail();
  } else if (kind != static_cast<std::uint8_t>(jagged ? BinaryArrayType::Jagged : BinaryArrayType::Single)) {
    return Fail();
  }
  if (!U8(bt) || bt != static_cast<std::uint8_t>(element.kind)) return Fail();
  return TypeInfo(element);
}

// The additional type information of a member or element declared `t`: true when the
// stream's equals it.
bool StreamReader::TypeInfo(const MemberType& t) {
  switch (t.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: {
      std::uint8_t code = 0;
      if (!U8(code)) return false;
      return code == static_cast<std::uint8_t>(t.primitive) || Fail();
    }
    case BinaryType::SystemClass: {
      std::string_view name;
      return Text(name) && (name == t.className || Fail());
    }
    case BinaryType::Class: {
      std::string_view name, library;
      std::int32_t libraryId = 0;
      if (!Text(name) || !Int32(libraryId)) return false;
      // Library ids are local to a stream, so the id is resolved and the names are compared. The
      // library record must already have been read.
      return (name == t.className && LibraryName(libraryId, library) && library == t.library) || Fail();
    }
    case BinaryType::String:
    case BinaryType::Object:
    case BinaryType::ObjectArray:
    case BinaryType::StringArray:
      return true;
  }
  return Fail();
}

// ClassInfo, MemberTypeInfo and (for a class of a library) the library id, compared as
// read with each layout named until one matches all of it. The layouts are tried from the
// same position: the first that matches wins.
bool StreamReader::Metadata(std::span<const ClassLayout* const> layouts, bool system, const ClassLayout*& matched) {
  const std::size_t start = pos_;
  for (const ClassLayout* l : layouts) {
    // Rewinds whatever the previous candidate consumed.
    pos_ = start;
    // Layouts without member types can't match, because both record types handled here carry them.
    if (l->IsSystem() != system || !l->hasMemberTypes) continue;
    std::string_view name;
    std::size_t count = 0;
    if (!Text(name) || !Count(count)) return false;
    if (name != l->name || count != l->memberNames.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < count; ++i) {
      std::string_view member;
      if (!Text(member)) return false;
      same = member == l->memberNames[i];
    }
    if (!same || !Need(count)) continue;
    // The kinds form one block of count bytes, compared in place; the additional type information
    // follows as a second block.
    for (std::size_t i = 0; same && i < count; ++i) same = p_[pos_ + i] == static_cast<std::uint8_t>(l->memberTypes[i].kind);
    if (!same) continue;
    pos_ += count;
    for (std::size_t i = 0; same && i < count; ++i) same = TypeInfo(l->memberTypes[i]);
    if (!same) {
      ok_ = true;  // a mismatch in the type information: try the next layout
      continue;
    }
    if (!system) {
      std::int32_t libraryId = 0;
      std::string_view library;
      if (!Int32(libraryId)) return false;
      if (!LibraryName(libraryId, library) || library != *l->library) continue;
    }
    matched = l;
    return true;
  }
  return Fail();
}

bool StreamReader::Class(std::span<const ClassLayout* const> layouts, std::int32_t& id, const ClassLayout*& matched) {
  if (!Libraries() || !Need(1)) return false;
  const auto rt = static_cast<RecordType>(p_[pos_]);
  if (rt == RecordType::ClassWithId) {
    ++pos_;
    std::int32_t metaId = 0;
    if (!Int32(id) || !Int32(metaId)) return false;
    // A 16-slot cache in front of the linear search. The unsigned cast keeps the index in range
    // for negative ids: -1 gives 15. Ids 1 and 17 share a slot, so the stored id is compared as
    // well.
    auto& recent = recent_[static_cast<std::uint32_t>(metaId) & 15];
    const ClassLayout* declared = recent.first == metaId ? recent.second : nullptr;
    for (std::size_t i = 0; !declared && i < metadata_.size(); ++i) {
      if (metadata_[i].first == metaId) declared = metadata_[i].second;
    }
    if (!declared) return Fail();
    recent = {metaId, declared};
    // Known metadata is not enough: the layout must also be among those allowed at this point.
    // Matching is by address, so callers must pass the same ClassLayout objects throughout a
    // stream.
    for (const ClassLayout* l : layouts) {
      if (l == declared) {
        matched = l;
        return true;
      }
    }
    return Fail();
  }
  if (rt != RecordType::ClassWithMembersAndTypes && rt != RecordType::SystemClassWithMembersAndTypes) return Fail();
  ++pos_;
  if (!Int32(id)) return false;
  if (!Metadata(layouts, rt == RecordType::SystemClassWithMembersAndTypes, matched)) return false;
  // Recorded under the object's own id, which a later ClassWithId record cites as metaId. Only a
  // full match gets this far.
  metadata_.emplace_back(id, matched);
  return true;
}

}  // namespace nrbf
