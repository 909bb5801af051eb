// Writing an MS-NRBF stream record by record, for an encoder that knows its records and
// would rather not build a Graph first. It lays records out exactly as Write does for the
// equivalent graph, provided the caller keeps Write's order:
//  - the root is object 1 (Begin), then every queued object in the order it got its id;
//  - a member or element holding a class instance or array (not a value type) takes
//    NewId() when first met, is written as Reference(id) there and queued by the caller;
//  - a string is written inline (String) where first met, later as Reference(id);
//  - a value-type instance takes -NewId() and is written inline (Class, then its members);
//  - runs of null elements go through Nulls(n), which folds them as Write does.
// Class(layout, id) writes the layout's metadata the first time a layout is used (compared
// by address, then by value) and ClassWithId after that; BinaryLibrary records come just
// before the first record that needs them, ids shared with the objects, as Write does.
//
// The caller owns the order and the validity of what it writes: texts must be valid UTF-8,
// DateTime ticks within 62 bits, counts within 2^31-1, member values in layout order and
// of the declared types. Nothing here allocates per value; the layouts are the caller's
// and must outlive the writer.
//
//   std::vector<std::uint8_t> out;
//   nrbf::StreamWriter w(out);
//   w.Class(kRootLayout, w.Begin());   // root: members follow in layout order
//   w.Int32(3);                         // a primitive member
//   const std::int32_t child = w.NewId();
//   w.Reference(child);                 // written later, when its turn in the queue comes
//   ...
//   w.Class(kChildLayout, child);
//   w.End();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nrbf/graph.h"
#include "nrbf/types.h"

namespace nrbf {

class StreamWriter {
 public:
  explicit StreamWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  // The header naming object 1 as root; returns the root's id (1).
  std::int32_t Begin();
  // MessageEnd.
  void End();

  std::int32_t NewId() { return nextId_++; }
  // The id NewId gave last.
  std::int32_t LastId() const { return nextId_ - 1; }

  // A class instance's record (ClassWithMembersAndTypes / SystemClassWithMembersAndTypes the
  // first time, ClassWithId later); its member values follow. Requires layout.hasMemberTypes.
  void Class(const ClassLayout& layout, std::int32_t id);

  // Member values declared Primitive: the bare wire form.
  void Int32(std::int32_t v) { Le(static_cast<std::uint32_t>(v), 4); }
  void Bool(bool v) { out_.push_back(v ? 1 : 0); }
  void Single(float v);
  void DateTime(DateTime v) { Le(v.ToBits(), 8); }
  void TimeSpan(TimeSpan v) { Le(static_cast<std::uint64_t>(v.ticks), 8); }
  // A primitive held by a member or element not declared Primitive (MemberPrimitiveTyped).
  void BoxedDateTime(nrbf::DateTime v);

  // Values written as records.
  void Null();
  void Reference(std::int32_t id);
  void String(std::int32_t id, std::string_view text);  // BinaryObjectString
  // `n` null elements, folded as Write folds them (ObjectNull, ObjectNullMultiple256 or
  // ObjectNullMultiple); nothing for 0.
  void Nulls(std::size_t n);

  // Array records; the elements follow (bare values for a primitive array, records else).
  void PrimitiveArray(std::int32_t id, PrimitiveType element, std::size_t count);
  void StringArray(std::int32_t id, std::size_t count);
  // A BinaryArray of rank 1 (Single, or Jagged when the elements are arrays).
  void BinaryArray(std::int32_t id, const MemberType& element, std::size_t count);

 private:
  void Le(std::uint64_t v, std::size_t n) {
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    out_.insert(out_.end(), bytes, bytes + n);
  }
  void Text(std::string_view s);
  std::int32_t Library(const std::string& name);
  void TypeInfo(const MemberType& t);

  std::vector<std::uint8_t>& out_;
  std::int32_t nextId_ = 1;
  std::vector<std::pair<const std::string*, std::int32_t>> libraries_;
  std::vector<std::pair<const ClassLayout*, std::int32_t>> written_;  // layouts with metadata
  std::pair<const ClassLayout*, std::int32_t> recent_[16] = {};       // by address, a cache of written_
};

}  // namespace nrbf
