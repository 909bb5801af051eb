/*
 * Appends NRBF records to the byte vector out_, in the layout that StreamReader checks. Begin
 * comes first and End last; array methods write only a header, after which the caller must emit
 * the elements. Libraries and class layouts are written in full on first use and afterwards
 * referred to by id. Both are remembered by address, so the caller's strings and layouts must stay
 * alive and unmoved while the writer is in use.
 */
#include "nrbf/stream_writer.h"

#include <bit>
#include <cstdint>

#include "wire.h"

namespace nrbf {

using wire::BinaryArrayType;
using wire::RecordType;

namespace {
void Put(std::vector<std::uint8_t>& out, RecordType rt) { out.push_back(static_cast<std::uint8_t>(rt)); }
}  // namespace

// The header already names 1 as the root id, so the id returned here fits the root object only if
// it is the first one NewId hands out.
std::int32_t StreamWriter::Begin() {
  Put(out_, RecordType::SerializedStreamHeader);
  Int32(1);
  Int32(wire::kHeaderId);
  Int32(wire::kMajorVersion);
  Int32(wire::kMinorVersion);
  return NewId();
}

void StreamWriter::End() { Put(out_, RecordType::MessageEnd); }

void StreamWriter::Single(float v) { Le(std::bit_cast<std::uint32_t>(v), 4); }

// The type is qualified because the member function DateTime, called below, hides the name inside
// the class.
void StreamWriter::BoxedDateTime(nrbf::DateTime v) {
  Put(out_, RecordType::MemberPrimitiveTyped);
  out_.push_back(static_cast<std::uint8_t>(PrimitiveType::DateTime));
  DateTime(v);
}

void StreamWriter::Null() { Put(out_, RecordType::ObjectNull); }

void StreamWriter::Reference(std::int32_t id) {
  Put(out_, RecordType::MemberReference);
  Int32(id);
}

void StreamWriter::String(std::int32_t id, std::string_view text) {
  Put(out_, RecordType::BinaryObjectString);
  Int32(id);
  Text(text);
}

// Picks the shortest form: one byte for a single null, two for 2 to 255, five from 256 up. Zero
// writes nothing, as the reader rejects an empty run. n must fit in an int32.
void StreamWriter::Nulls(std::size_t n) {
  if (n == 0) return;
  if (n == 1) {
    Put(out_, RecordType::ObjectNull);
  } else if (n < 256) {
    Put(out_, RecordType::ObjectNullMultiple256);
    out_.push_back(static_cast<std::uint8_t>(n));
  } else {
    Put(out_, RecordType::ObjectNullMultiple);
    Int32(static_cast<std::int32_t>(n));
  }
}

void StreamWriter::Text(std::string_view s) {
  wire::AppendText(out_, s);
}

// Emits a whole record the first time a name is seen, so it must not be called for a new name
// while another record is half written. Class and BinaryArray register their libraries up front
// for this reason.
std::int32_t StreamWriter::Library(const std::string& name) {
  for (const auto& [known, id] : libraries_) {
    if (known == &name || *known == name) return id;
  }
  const std::int32_t id = NewId();
  Put(out_, RecordType::BinaryLibrary);
  Int32(id);
  Text(name);
  libraries_.emplace_back(&name, id);
  return id;
}

void StreamWriter::TypeInfo(const MemberType& t) {
  switch (t.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      out_.push_back(static_cast<std::uint8_t>(t.primitive));
      break;
    case BinaryType::SystemClass:
      Text(t.className);
      break;
    case BinaryType::Class:
      Text(t.className);
      // The library is already registered by now, so this only looks up its id and adds no record
      // in the middle of the current one.
      Int32(Library(t.library));
      break;
    default:
      break;
  }
}

void StreamWriter::Class(const ClassLayout& l, std::int32_t id) {
  // The shift drops low address bits, which tend to be equal among aligned objects: address 0x1230
  // gives slot 3. Colliding layouts merely evict each other, since the full pointer is compared.
  auto& recent = recent_[(reinterpret_cast<std::uintptr_t>(&l) >> 4) & 15];
  const auto withId = [&](std::int32_t metaId) {
    recent = {&l, metaId};
    Put(out_, RecordType::ClassWithId);
    Int32(id);
    Int32(metaId);
  };
  if (recent.first == &l) return withId(recent.second);
  for (const auto& [known, metaId] : written_) {
    if (known == &l) return withId(metaId);
  }
  // An equal layout at another address shares the metadata already written. Adding its address as
  // an alias lets the next call match by pointer.
  for (const auto& [known, metaId] : written_) {
    if (*known == l) {
      const std::int32_t same = metaId;  // emplace_back below may move the entry
      written_.emplace_back(&l, same);
      return withId(same);
    }
  }
  std::int32_t libraryId = 0;
  if (!l.IsSystem()) libraryId = Library(*l.library);
  for (const MemberType& t : l.memberTypes) {
    if (t.kind == BinaryType::Class) Library(t.library);
  }
  Put(out_, l.IsSystem() ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
  Int32(id);
  Text(l.name);
  Int32(static_cast<std::int32_t>(l.memberNames.size()));
  for (const std::string& name : l.memberNames) Text(name);
  // All the kinds go out before any additional type information, the order in which Metadata
  // compares them.
  for (const MemberType& t : l.memberTypes) out_.push_back(static_cast<std::uint8_t>(t.kind));
  for (const MemberType& t : l.memberTypes) TypeInfo(t);
  if (!l.IsSystem()) Int32(libraryId);
  // Stored under this object's id, which later ClassWithId records quote as the source of their
  // metadata.
  written_.emplace_back(&l, id);
}

void StreamWriter::PrimitiveArray(std::int32_t id, PrimitiveType element, std::size_t count) {
  Put(out_, RecordType::ArraySinglePrimitive);
  Int32(id);
  Int32(static_cast<std::int32_t>(count));
  out_.push_back(static_cast<std::uint8_t>(element));
}

void StreamWriter::StringArray(std::int32_t id, std::size_t count) {
  Put(out_, RecordType::ArraySingleString);
  Int32(id);
  Int32(static_cast<std::int32_t>(count));
}

void StreamWriter::BinaryArray(std::int32_t id, const MemberType& e, std::size_t count) {
  if (e.kind == BinaryType::Class) Library(e.library);
  Put(out_, RecordType::BinaryArray);
  Int32(id);
  // Only the kinds without offsets are used, so no lower bound follows the length. The 1 written
  // next is the rank.
  out_.push_back(static_cast<std::uint8_t>(wire::IsArrayType(e) ? BinaryArrayType::Jagged : BinaryArrayType::Single));
  Int32(1);
  Int32(static_cast<std::int32_t>(count));
  out_.push_back(static_cast<std::uint8_t>(e.kind));
  TypeInfo(e);
}

}  // namespace nrbf
