// Reading an MS-NRBF stream record by record, for a decoder that knows the records it
// expects and would rather not build a Document first: the counterpart of StreamWriter.
//
// Each call reads one thing of the kind it names at the current position and returns true,
// or returns false and leaves the reader failed (every later call returns false too) when
// the bytes there hold anything else or are malformed. What a call accepts, Read accepts
// there as well, with the same checks: lengths within the bytes left, texts well-formed
// UTF-8, counts not negative, libraries defined once and before use, null runs positive and
// within ReadOptions::maxNullSlots, no bytes after MessageEnd. A class record is taken only
// when its metadata equals one of the layouts the caller names, member types included, so
// its members are then read by their declared types. Object ids are the caller's to
// resolve: the reader hands them over as read.
//
//   nrbf::StreamReader r(bytes);
//   std::int32_t root = 0, id = 0;
//   const nrbf::ClassLayout* layout = nullptr;
//   if (!r.Begin(root) || !r.Class(kRootLayouts, id, layout) || id != root) return fallBack();
//   std::int32_t coins = 0;
//   r.Int32(coins);                       // a member declared Int32
//   ...
//   if (!r.End()) return fallBack();      // MessageEnd, nothing after it
//
// Views returned (texts) point into the bytes, which must outlive them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "nrbf/graph.h"
#include "nrbf/reader.h"
#include "nrbf/types.h"

namespace nrbf {

class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> bytes, const ReadOptions& options = {})
      : p_(bytes.data()), size_(bytes.size()), maxNullSlots_(options.maxNullSlots) {}

  bool ok() const { return ok_; }
  std::size_t offset() const { return pos_; }
  std::size_t left() const { return size_ - pos_; }

  // The SerializationHeaderRecord (format 1.0); `root` is the id it names.
  bool Begin(std::int32_t& root);
  // MessageEnd, and the stream ends there.
  bool End();

  // The kind of the next record (BinaryLibrary records before it are read and kept first).
  enum class Next { Class, String, Reference, Null, NullRun, Boxed, PrimitiveArray, StringArray, BinaryArray, End, Other };
  Next Peek() {
    if (!Libraries() || !Need(1)) return Next::Other;
    return kNext[p_[pos_]];
  }

  // A class record (ClassWithMembersAndTypes or SystemClassWithMembersAndTypes, or a
  // ClassWithId naming such a record's metadata) whose layout equals one of `layouts`:
  // `matched` is that one (the one its metadata record matched, for ClassWithId).
  bool Class(std::span<const ClassLayout* const> layouts, std::int32_t& id, const ClassLayout*& matched);

  // Member values declared Primitive and primitive array elements: the bare wire form.
  bool Int32(std::int32_t& v) {
    if (!Need(4)) return false;
    v = static_cast<std::int32_t>(LoadU32(p_ + pos_));
    pos_ += 4;
    return true;
  }
  bool Bool(bool& v) {
    if (!Need(1)) return false;
    v = p_[pos_++] != 0;
    return true;
  }
  bool Single(float& v);
  // The 8 bytes of a DateTime, TimeSpan, Int64, UInt64 or Double.
  bool Bits64(std::uint64_t& v) {
    if (!Need(8)) return false;
    v = std::uint64_t{LoadU32(p_ + pos_)} | std::uint64_t{LoadU32(p_ + pos_ + 4)} << 32;
    pos_ += 8;
    return true;
  }

  // Values written as records.
  bool String(std::int32_t& id, std::string_view& text);  // BinaryObjectString
  bool Reference(std::int32_t& id);                       // MemberReference
  bool Null();                                            // ObjectNull
  // ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple: `count` nulls, at most `slotsLeft`.
  bool Nulls(std::size_t slotsLeft, std::size_t& count);
  // MemberPrimitiveTyped of the given fixed-size type: its wire bits.
  bool Boxed(PrimitiveType type, std::uint64_t& bits);

  // Array records, the elements to follow (bare values for primitives, records else).
  // `length` is within the bytes left for primitive arrays.
  bool PrimitiveArray(PrimitiveType element, std::int32_t& id, std::size_t& length);
  bool StringArray(std::int32_t& id, std::size_t& length);
  // A single-dimension, zero-based BinaryArray (Single, or SingleOffset at 0) of `element`.
  bool BinaryArray(const MemberType& element, std::int32_t& id, std::size_t& length);

 private:
  static std::uint32_t LoadU32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  bool Fail() { return ok_ = false; }
  bool Need(std::size_t n) { return ok_ && (n <= size_ - pos_ || Fail()); }
  bool U8(std::uint8_t& v) {
    if (!Need(1)) return false;
    v = p_[pos_++];
    return true;
  }
  bool Count(std::size_t& n);
  bool Text(std::string_view& s);
  bool Record(std::uint8_t type);  // the next record is of this type (libraries read first)
  // Reads the BinaryLibrary records at the current position, if any.
  bool Libraries() { return ok_ && (pos_ >= size_ || p_[pos_] != kLibraryRecord || MoreLibraries()); }
  bool MoreLibraries();
  static constexpr std::uint8_t kLibraryRecord = 12;
  // Next by record type byte.
  static const std::array<Next, 256> kNext;
  bool LibraryName(std::int32_t id, std::string_view& name) const;
  bool TypeInfo(const MemberType& t);
  bool Metadata(std::span<const ClassLayout* const> layouts, bool system, const ClassLayout*& matched);

  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::uint64_t maxNullSlots_;
  std::uint64_t nullSlots_ = 0;
  std::vector<std::pair<std::int32_t, std::string_view>> libraries_;
  // Metadata records read: their object id and the layout they matched.
  std::vector<std::pair<std::int32_t, const ClassLayout*>> metadata_;
  std::pair<std::int32_t, const ClassLayout*> recent_[16] = {};  // by id, a cache of metadata_
};

}  // namespace nrbf
