/*
 * Parses an MS-NRBF byte stream into a Document in one forward pass, then settles what could not
 * be known on the way. Run reads the header and takes records until MessageEnd; ReadObject,
 * ReadClassBody or ReadRecordArray, and ReadValueRecord call each other for nested records. Each
 * object gets a document index when it is defined, and its values land in blocks owned by the
 * document. References to ids not yet defined are left as nulls and patched after the last record.
 * Errors are thrown with a byte offset and become a Result in Guarded; Read goes one step further
 * and copies the document into a Graph.
 */
#include "nrbf/reader.h"

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "wire.h"

namespace nrbf {

// The reader's access to a document under construction.
class DocumentBuilder {
 public:
  static std::vector<DocObject>& Objects(Document& d) { return d.objects_; }
  static std::vector<std::unique_ptr<Value[]>>& Blocks(Document& d) { return d.blocks_; }
  // The reference is held by declared_ and by class objects, so the container must not move its
  // entries when it grows.
  static ClassLayout& NewLayout(Document& d) { return d.layouts_.emplace_back(); }
  // The caches in Reader keep pointers to these entries while more are added, so here too growth
  // must leave earlier entries in place.
  static const MemberType& Element(Document& d, MemberType t) { return d.elements_.emplace_back(std::move(t)); }
};

namespace {

using wire::BinaryArrayType;
using wire::RecordType;

// Thrown by Reader::Fail and caught in Guarded. The offset counts bytes from the start of the
// stream.
struct ParseError {
  std::size_t offset;
  std::string reason;
};

// Takes the raw byte, since error messages also have to name values that match no enumerator;
// those fall out of the switch and are shown as a number.
std::string RecordName(std::uint8_t rt) {
  switch (static_cast<RecordType>(rt)) {
    case RecordType::SerializedStreamHeader: return "SerializationHeaderRecord";
    case RecordType::ClassWithId: return "ClassWithId";
    case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
    case RecordType::ClassWithMembers: return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString: return "BinaryObjectString";
    case RecordType::BinaryArray: return "BinaryArray";
    case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RecordType::MemberReference: return "MemberReference";
    case RecordType::ObjectNull: return "ObjectNull";
    case RecordType::MessageEnd: return "MessageEnd";
    case RecordType::BinaryLibrary: return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject: return "ArraySingleObject";
    case RecordType::ArraySingleString: return "ArraySingleString";
    case RecordType::MethodCall: return "MethodCall";
    case RecordType::MethodReturn: return "MethodReturn";
  }
  return "unknown record type " + std::to_string(rt);
}

// Tells which record types define an object with an id. The list has to match the cases of
// ReadObject: a type named only here would end in its Unexpected call.
bool IsObjectRecord(std::uint8_t rt) {
  switch (static_cast<RecordType>(rt)) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryObjectString:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return true;
    default:
      return false;
  }
}

class Reader {
 public:
  // The bytes are not copied, and strings are passed on as views into them, so the buffer must
  // stay alive and unchanged while those views are in use.
  Reader(std::span<const std::uint8_t> bytes, const ReadOptions& options)
      : p_(bytes.data()), size_(bytes.size()), opt_(options) {}

  // Works once per Reader, because the finished document is moved out at the end.
  Document Run(ReadStats* stats) {
    ReadHeader();
    // A record takes 20 bytes or more in the streams the platform writes: room for those.
    const std::size_t expected = size_ / 32 + 16;
    // This is only a starting capacity: 3200 bytes give 3200 / 32 + 16 = 116 entries, and the
    // vectors grow when a stream defines more.
    DocumentBuilder::Objects(g_).reserve(expected);
    offsets_.reserve(expected);
    runs_.reserve(expected);
    declared_.reserve(expected);
    for (;;) {
      // Taken before the type byte is read, so that errors point at the start of the record.
      const std::size_t off = pos_;
      const std::uint8_t rt = U8("the next record (no MessageEnd)");
      if (rt == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
      if (rt == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
        ReadLibrary(off);
      } else if (IsObjectRecord(rt)) {
        // The returned index is not needed: a top-level object is found again through its id, by a
        // reference or as the root.
        ReadObject(rt, off, 0);
      } else {
        Unexpected(rt, off, "at the top level");
      }
    }
    // Set before the checks below, so a caller learns where MessageEnd ended even when one of them
    // fails.
    if (stats) stats->bytesConsumed = pos_;
    if (!opt_.allowTrailingBytes && pos_ != size_) {
      Fail(pos_, std::to_string(size_ - pos_) + " bytes follow MessageEnd");
    }
    // Has to wait for the last record, since a reference may come before the object it names, and
    // has to precede CheckStringSlots, which would otherwise take the placeholder nulls for real
    // ones.
    ResolveReferences();
    const std::uint32_t root = FindId(rootId_);
    // Offset 1 is where the root id stands, right after the header's type byte.
    if (root == kNoId) Fail(1, "the root object id " + std::to_string(rootId_) + " is never defined");
    g_.root = Ref{root};
    CheckStringSlots();
    return std::move(g_);
  }

 private:
  // A reference met before its target. The place is kept as object index and slot, not as a
  // pointer, because the owner's values may still be on stack_ without a final address.
  struct Fixup {
    std::uint32_t owner;
    std::uint32_t slot;
    std::int32_t id;
    std::size_t offset;
  };

  [[noreturn]] void Fail(std::size_t offset, std::string reason) { throw ParseError{offset, std::move(reason)}; }

  // The slot of an id in idTable_; the table holds slots below one per byte of the stream.
  static std::uint64_t IdSlot(std::int32_t id) {
    // Widened first so that doubling cannot overflow. Positive ids take even slots and negative
    // ids odd ones: 3 gives 4 and -3 gives 5. Id 0 gives -1, which wraps to the largest 64-bit
    // value and so falls outside the table.
    const std::int64_t v = id;
    return v > 0 ? std::uint64_t(2 * (v - 1)) : std::uint64_t(-2 * v - 1);
  }
  // Ties the table's size to the input: a stream of 100 bytes admits slots below 164, that is ids
  // 1 to 82 and -1 to -82. An id such as 2000000000 goes to the map there and cannot force a huge
  // table.
  bool InTable(std::int32_t id) const { return IdSlot(id) < std::uint64_t(size_) + 64; }
  // The document index of an object id, or kNoId when it is not defined (yet).
  static constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t FindId(std::int32_t id) const {
    if (InTable(id)) {
      const std::uint64_t slot = IdSlot(id);
      return slot < idTable_.size() ? idTable_[slot] - 1 : kNoId;  // 0 (none) wraps to kNoId
    }
    auto it = ids_.find(id);
    return it == ids_.end() ? kNoId : it->second;
  }
  // Expects an id that Define has found to be nonzero and unused.
  void AddId(std::int32_t id, std::uint32_t index) {
    if (!InTable(id)) {
      ids_.emplace(id, index);
      return;
    }
    const auto slot = std::size_t(IdSlot(id));
    // At least doubling keeps growth cheap when ids rise one by one. New entries are 0, which
    // FindId reads as undefined.
    if (slot >= idTable_.size()) idTable_.resize(std::max(slot + 1, 2 * idTable_.size()), 0);
    idTable_[slot] = index + 1;
  }

  // Where the values of a record being read go. A record that declares no more slots than
  // bytes remain gets its run of the document's values at once, filled in place (nested
  // records take their runs after it). A longer one (null runs can fill many slots from a
  // few bytes) gathers its values on stack_, a nested record's above its owner's, and moves
  // them to a run when it ends: no stream makes the reader set aside more than it holds.
  struct Slots {
    // Document index of the record's object, used to place the finished run and to record fixups.
    std::uint32_t owner;
    Value* run;        // the record's values in place, or null while they gather on stack_
    std::size_t base;  // the stack's height when the record began
  };

  // `count` values in a row, in blocks of the document that never move.
  Value* Take(std::size_t count) {
    // When the current block is too short, its rest is left unused and a new one is started,
    // because a run must be contiguous. With 10 values left, a request for 20 opens a block of
    // 1024 and leaves 1004; a request for 3000 gets a block of exactly 3000.
    if (count > left_) {
      const std::size_t size = std::max(count, kBlock);
      auto& blocks = DocumentBuilder::Blocks(g_);
      blocks.push_back(std::make_unique<Value[]>(size));
      next_ = blocks.back().get();
      left_ = size;
    }
    Value* run = next_;
    next_ += count;
    left_ -= count;
    return run;
  }
  static constexpr std::size_t kBlock = 1024;

  // Gives an object its values: the object receives a read-only span, while runs_ keeps the
  // writable pointer that ResolveReferences needs later. The index must belong to a class or an
  // array.
  void Place(std::uint32_t index, Value* run, std::size_t count) {
    runs_[index] = run;
    const std::span<const Value> values(run, count);
    // Looked up by index each time, since defining a nested object can move the vector.
    DocObject& o = DocumentBuilder::Objects(g_)[index];
    if (auto* c = std::get_if<DocClass>(&o)) {
      c->values = values;
    } else {
      std::get<DocArray>(o).elements = values;
    }
  }

  Slots Begin(std::uint32_t index, std::size_t count) {
    // Five bytes of ObjectNullMultiple can fill a thousand slots, so a length beyond the bytes
    // left is not wrong in itself. It only means that no run is taken until the values have really
    // been read.
    if (count > Remaining()) return Slots{index, nullptr, stack_.size()};
    Value* run = count ? Take(count) : nullptr;
    // Done before the values are read, so the object already shows its full length while its slots
    // are being filled. An empty record gets a null run and needs nothing more from End.
    Place(index, run, count);
    return Slots{index, run, 0};
  }
  // On the stack the slot number is ignored, so slots must be filled in ascending order without
  // gaps, with PutNulls standing in for the empty ones.
  void Put(const Slots& s, std::size_t slot, Value v) {
    if (s.run) {
      s.run[slot] = std::move(v);
    } else {
      stack_.push_back(std::move(v));
    }
  }
  void PutNulls(const Slots& s, std::size_t count) {
    // A run needs no work, because its values were value-initialized when the block was made and
    // no part of a block is handed out twice.
    if (!s.run) stack_.resize(stack_.size() + count);
  }
  // For gathered values, count must equal what was pushed since Begin. Cutting the stack back to
  // base puts the owner's values on top again, so the owner can go on pushing.
  void End(const Slots& s, std::size_t count) {
    if (s.run || count == 0) return;
    Value* run = Take(count);
    std::move(stack_.begin() + std::ptrdiff_t(s.base), stack_.end(), run);
    stack_.resize(s.base);
    Place(s.owner, run, count);
  }

  // Element types without names are kept once per document.
  const MemberType& PrimitiveElement(PrimitiveType t) {
    // The mask keeps the index inside the 32 entries of the cache.
    const MemberType*& known = primitiveElements_[static_cast<std::uint8_t>(t) & 0x1F];
    if (!known) known = &DocumentBuilder::Element(g_, MemberType::OfPrimitive(t));
    return *known;
  }
  const MemberType& StringElement() {
    if (!stringElement_) stringElement_ = &DocumentBuilder::Element(g_, MemberType::OfString());
    return *stringElement_;
  }
  const MemberType& ObjectElement() {
    if (!objectElement_) objectElement_ = &DocumentBuilder::Element(g_, MemberType::OfObject());
    return *objectElement_;
  }

  std::size_t Remaining() const { return size_ - pos_; }

  void Need(std::size_t n, const char* what) {
    // Compares with the bytes left rather than adding n to pos_, so a large n cannot overflow. The
    // error points at the end of the stream, where the missing bytes would be.
    if (n > Remaining()) Fail(size_, std::string("truncated inside ") + what);
  }

  std::uint8_t U8(const char* what) {
    Need(1, what);
    return p_[pos_++];
  }

  // Joins n bytes, at most 8, lowest first: 34 12 in hex gives 0x1234. The upper bits stay zero,
  // with no sign extension, so a negative Int16 arrives as its bare 16-bit pattern.
  std::uint64_t Le(std::size_t n, const char* what) {
    Need(n, what);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }

  std::int32_t I32(const char* what) {
    Need(4, what);
    const std::uint8_t* b = p_ + pos_;
    pos_ += 4;
    // Put together as unsigned, where shifting into the top bit is well defined, and converted
    // afterwards: four FF bytes become -1.
    const std::uint32_t v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                            std::uint32_t{b[3]} << 24;
    return static_cast<std::int32_t>(v);
  }

  // A count or length that must not be negative.
  std::size_t Count(const char* what) {
    const std::size_t off = pos_;
    const std::int32_t v = I32(what);
    if (v < 0) Fail(off, std::string("negative ") + what + " (" + std::to_string(v) + ")");
    return static_cast<std::size_t>(v);
  }

  // LengthPrefixedString: a 7-bit encoded byte count (1..5 bytes, at most 2^31-1), then UTF-8.
  std::string Text(const char* what) { return std::string(TextView(what)); }

  // The same, as a view of the stream's bytes.
  std::string_view TextView(const char* what) {
    const std::size_t off = pos_;
    std::uint32_t len = 0;
    for (int i = 0;; ++i) {
      const std::uint8_t b = U8(what);
      // The fifth byte can add only bits 28 to 30. Anything above 7 would set the sign bit or
      // announce a sixth byte.
      if (i == 4) {
        if (b > 0x07) Fail(off, std::string("length of ") + what + " is negative or longer than 5 bytes");
        len |= std::uint32_t{b} << 28;
        break;
      }
      // Each byte gives seven bits, lowest group first, and its top bit says that another follows:
      // AC 02 in hex is 44 + 2 * 128 = 300.
      len |= std::uint32_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Must come before the view is formed, or the view could run past the end of the input.
    if (len > Remaining()) {
      Fail(off, std::string("length of ") + what + " (" + std::to_string(len) + ") exceeds the " +
                    std::to_string(Remaining()) + " bytes left");
    }
    const std::string_view s(reinterpret_cast<const char*>(p_ + pos_), len);
    if (!wire::ValidUtf8(s)) Fail(pos_, std::string(what) + " is not valid UTF-8");
    pos_ += len;
    return s;
  }

  PrimitiveType PrimitiveCode(const char* what) {
    const std::size_t off = pos_;
    const auto t = static_cast<PrimitiveType>(U8(what));
    // Refused here, so that code choosing a size or a reader by primitive type gets only value
    // types from the stream.
    if (!IsValuePrimitive(t)) {
      Fail(off, std::string("invalid primitive type ") + std::to_string(static_cast<int>(t)) + " in " + what);
    }
    return t;
  }

  // One Char: a single UTF-8 sequence for a code point of the Basic Multilingual Plane.
  char16_t ReadChar() {
    const std::size_t off = pos_;
    const std::uint8_t lead = U8("a Char");
    const std::size_t len = wire::Utf8SequenceLength(lead);
    // Zero means the byte cannot start a sequence. Four bytes encode a code point above U+FFFF,
    // which needs two UTF-16 units and cannot fit one Char.
    if (len == 0 || len == 4) Fail(off, "a Char is not a single UTF-16 code unit in UTF-8");
    Need(len - 1, "a Char");
    char32_t cp = 0;
    if (!wire::DecodeUtf8(p_ + off, len, cp)) Fail(off, "a Char is not valid UTF-8");
    // Counted from off because the lead byte has already been consumed: C3 A9 in hex is U+00E9 and
    // moves the position by 2 in total.
    pos_ = off + len;
    return static_cast<char16_t>(cp);
  }

  // Reads a bare value, with no record type in front; the caller knows the type from the layout,
  // the array or the MemberPrimitiveTyped record.
  Primitive ReadPrimitive(PrimitiveType t) {
    switch (t) {
      case PrimitiveType::Char:
        return Primitive::FromChar(ReadChar());
      case PrimitiveType::Decimal: {
        const std::size_t off = pos_;
        std::string text = Text("a Decimal");
        // Decimal travels as text, so its form is checked here and an error can quote it.
        if (!wire::ValidDecimalText(text)) Fail(off, "invalid Decimal text \"" + text + "\"");
        return Primitive::FromDecimal(std::move(text));
      }
      case PrimitiveType::Boolean:
        // Any nonzero byte counts as true.
        return Primitive::FromBool(U8("a Boolean") != 0);
      case PrimitiveType::Int32:  // the commonest
        return Primitive::FromInt32(I32("a primitive value"));
      default: {
        const std::size_t n = wire::FixedSize(t);
        return Primitive::FromBits(t, Le(n, "a primitive value"));
      }
    }
  }

  // Has to run before any object is read, since ReadClassBody compares ids with rootId_.
  void ReadHeader() {
    const std::uint8_t rt = U8("the SerializationHeaderRecord");
    if (rt != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      Fail(0, "not an MS-NRBF stream: it starts with " + RecordName(rt) + ", not SerializationHeaderRecord");
    }
    rootId_ = I32("the SerializationHeaderRecord");
    I32("the SerializationHeaderRecord");  // header id: not used
    const std::size_t vOff = pos_;
    const std::int32_t major = I32("the SerializationHeaderRecord");
    const std::int32_t minor = I32("the SerializationHeaderRecord");
    if (major != wire::kMajorVersion || minor != wire::kMinorVersion) {
      Fail(vOff, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    }
  }

  void ReadLibrary(std::size_t off) {
    const std::int32_t id = I32("a BinaryLibrary");
    std::string name = Text("a library name");
    // Library ids have a table of their own and are not compared with object ids. A second
    // definition of an id is an error, even with the same name.
    if (!libraries_.emplace(id, std::move(name)).second) {
      Fail(off, "library id " + std::to_string(id) + " defined twice");
    }
  }

  // `user` and `name` name the record that refers to the library (only put together for the error).
  const std::string& Library(std::size_t off, std::int32_t id, const char* user, const std::string& name) {
    auto it = libraries_.find(id);
    if (it == libraries_.end()) {
      Fail(off, user + name + " refers to library id " + std::to_string(id) + ", which is not defined before it");
    }
    return it->second;
  }

  // Registers an object and returns its index. The objects, offsets_, runs_ and declared_ grow
  // together here, so one index serves all four. Records that can nest others call this before
  // reading their contents, which lets an inner record refer back to the object around it.
  template <class O>
  std::uint32_t Define(std::int32_t id, std::size_t off, O&& object) {
    if (id == 0) Fail(off, "object id 0 is not allowed");
    // Without this check a second definition would change which object earlier ids stand for.
    if (FindId(id) != kNoId) Fail(off, "object id " + std::to_string(id) + " defined twice");
    auto& objects = DocumentBuilder::Objects(g_);
    if (objects.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("nrbf::Graph: too many objects");
    objects.emplace_back(std::forward<O>(object));
    const auto index = static_cast<std::uint32_t>(objects.size() - 1);
    AddId(id, index);
    offsets_.push_back(off);
    runs_.push_back(nullptr);
    declared_.push_back(nullptr);
    return index;
  }

  // Reads what follows a type code: a primitive code, a class name, a class name with a library
  // id, or nothing at all.
  MemberType ReadTypeInfo(BinaryType kind) {
    MemberType t;
    t.kind = kind;
    switch (kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        t.primitive = PrimitiveCode("member type information");
        break;
      case BinaryType::SystemClass:
        t.className = Text("a class name");
        break;
      case BinaryType::Class: {
        t.className = Text("a class name");
        // Taken in a statement of its own, because the order in which the arguments of the next
        // call are evaluated is not fixed and I32 moves pos_.
        const std::size_t off = pos_;
        t.library = Library(off, I32("a ClassTypeInfo"), "the type of class ", t.className);
        break;
      }
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray:
        break;
    }
    return t;
  }

  BinaryType BinaryTypeCode(const char* what) {
    const std::size_t off = pos_;
    const std::uint8_t b = U8(what);
    // Checked before the cast, since ReadTypeInfo has no default case for other values.
    if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
      Fail(off, "invalid binary type " + std::to_string(b) + " in " + what);
    }
    return static_cast<BinaryType>(b);
  }

  // ClassInfo: object id, class name, member count and names.
  std::int32_t ReadClassInfo(ClassLayout& layout) {
    const std::int32_t id = I32("a ClassInfo");
    layout.name = Text("a class name");
    const std::size_t countOff = pos_;
    const std::size_t count = Count("member count");
    // Each name takes at least its length byte, so a count above the bytes left cannot be met.
    // Checking first keeps the reserve below within the size of the input.
    if (count > Remaining()) {
      Fail(countOff, "member count " + std::to_string(count) + " exceeds the " + std::to_string(Remaining()) +
                         " bytes left");
    }
    layout.memberNames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) layout.memberNames.push_back(Text("a member name"));
    return id;
  }

  void ReadMemberTypes(ClassLayout& layout) {
    const std::size_t count = layout.memberNames.size();
    Need(count, "a MemberTypeInfo");
    std::vector<BinaryType> kinds;
    kinds.reserve(count);
    // All type codes come first and their details follow in the same order, hence two loops. For
    // members declared Int32, String and a class, the stream holds three codes, then a primitive
    // code, nothing for the String, and the class name with its library id.
    for (std::size_t i = 0; i < count; ++i) kinds.push_back(BinaryTypeCode("a MemberTypeInfo"));
    layout.memberTypes.reserve(count);
    for (BinaryType k : kinds) layout.memberTypes.push_back(ReadTypeInfo(k));
    layout.hasMemberTypes = true;
  }

  // Reads the object record whose type byte was just consumed at off, including the records nested
  // in it, and returns its document index.
  std::uint32_t ReadObject(std::uint8_t rt, std::size_t off, std::uint32_t depth) {
    // Nesting in the stream becomes recursion here, so the limit bounds the call stack. With a
    // limit of 2, depths 0, 1 and 2 are read and 3 fails.
    if (depth > opt_.maxDepth) {
      Fail(off, "records nested deeper than " + std::to_string(opt_.maxDepth) + " levels");
    }
    switch (static_cast<RecordType>(rt)) {
      case RecordType::BinaryObjectString: {
        const std::int32_t id = I32("a BinaryObjectString");
        const std::string_view text = TextView("a string");
        return Define(id, off, DocString{text});
      }
      case RecordType::ClassWithId: {
        const std::int32_t id = I32("a ClassWithId");
        const std::size_t metaOff = pos_;
        const std::int32_t metaId = I32("a ClassWithId");
        const std::uint32_t meta = FindId(metaId);
        // An id can be defined and still be no use: declared_ is null for strings, arrays and
        // instances that were themselves written as ClassWithId.
        if (meta == kNoId || !declared_[meta]) {
          Fail(metaOff, "ClassWithId refers to metadata id " + std::to_string(metaId) + ", which is not defined");
        }
        return ReadClassBody(id, off, *declared_[meta], depth, false);
      }
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: {
        const auto kind = static_cast<RecordType>(rt);
        const bool typed = kind == RecordType::SystemClassWithMembersAndTypes ||
                           kind == RecordType::ClassWithMembersAndTypes;
        const bool system = kind == RecordType::SystemClassWithMembers ||
                            kind == RecordType::SystemClassWithMembersAndTypes;
        // Built directly in the document's storage, because the object and later ClassWithId
        // records refer to it after this call returns.
        ClassLayout& layout = DocumentBuilder::NewLayout(g_);
        const std::int32_t id = ReadClassInfo(layout);
        layout.hasMemberTypes = typed;
        if (typed) ReadMemberTypes(layout);
        // The library id stands after the member types, so it cannot be read together with the
        // class info. A system class has none and its library stays unset.
        if (!system) {
          const std::size_t libOff = pos_;
          layout.library = Library(libOff, I32("a class record"), "class ", layout.name);
        }
        return ReadClassBody(id, off, layout, depth, true);
      }
      case RecordType::ArraySinglePrimitive: {
        const std::int32_t id = I32("an ArraySinglePrimitive");
        // The length comes before the element type, so it can be measured against the bytes left
        // only in ReadPrimitiveArray, which needs this offset for its error.
        const std::size_t lenOff = pos_;
        const std::size_t length = Count("array length");
        const PrimitiveType t = PrimitiveCode("an ArraySinglePrimitive");
        return ReadPrimitiveArray(id, off, lenOff, length, t);
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        const bool strings = static_cast<RecordType>(rt) == RecordType::ArraySingleString;
        const std::int32_t id = I32("an array record");
        const std::size_t length = Count("array length");
        return ReadRecordArray(id, off, length, strings ? StringElement() : ObjectElement(), depth);
      }
      case RecordType::BinaryArray: {
        const std::int32_t id = I32("a BinaryArray");
        const std::size_t kindOff = pos_;
        const std::uint8_t kindByte = U8("a BinaryArray");
        if (kindByte > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
          Fail(kindOff, "invalid BinaryArray kind " + std::to_string(kindByte));
        }
        const auto kind = static_cast<BinaryArrayType>(kindByte);
        const std::size_t rankOff = pos_;
        const std::int32_t rank = I32("a BinaryArray");
        // With rank 1 there is exactly one length to read and, for the offset kinds, one lower
        // bound.
        if (rank != 1) Fail(rankOff, "unsupported array rank " + std::to_string(rank) + " (only 1 is read)");
        if (kind == BinaryArrayType::Rectangular || kind == BinaryArrayType::RectangularOffset) {
          Fail(kindOff, "rectangular arrays are not supported");
        }
        const std::size_t lenOff = pos_;
        const std::size_t length = Count("array length");
        if (kind == BinaryArrayType::SingleOffset || kind == BinaryArrayType::JaggedOffset) {
          const std::size_t lbOff = pos_;
          const std::int32_t lower = I32("a BinaryArray");
          if (lower != 0) Fail(lbOff, "arrays with lower bound " + std::to_string(lower) + " are not supported");
        }
        const BinaryType bt = BinaryTypeCode("a BinaryArray");
        MemberType element = ReadTypeInfo(bt);
        // Primitive elements are stored as bare values without record types, so they need the
        // other array reader.
        if (bt == BinaryType::Primitive) return ReadPrimitiveArray(id, off, lenOff, length, element.primitive);
        return ReadRecordArray(id, off, length, DocumentBuilder::Element(g_, std::move(element)), depth);
      }
      default:
        break;
    }
    Unexpected(rt, off, "here");
  }

  // Picks the wording for a record that cannot stand at this point: unknown codes, method calls
  // and returns, and known records in the wrong place.
  [[noreturn]] void Unexpected(std::uint8_t rt, std::size_t off, const char* where) {
    const std::string name = RecordName(rt);
    if (rt > static_cast<std::uint8_t>(RecordType::MethodReturn) ||
        (rt > static_cast<std::uint8_t>(RecordType::ArraySingleString) &&
         rt < static_cast<std::uint8_t>(RecordType::MethodCall))) {
      Fail(off, name);
    }
    if (rt == static_cast<std::uint8_t>(RecordType::MethodCall) ||
        rt == static_cast<std::uint8_t>(RecordType::MethodReturn)) {
      Fail(off, name + " records are not supported");
    }
    Fail(off, "unexpected " + name + " record " + where);
  }

  // Reads the member values by the given layout, whether the record declared it or a ClassWithId
  // borrowed it. Only a declaring record passes definesMetadata.
  std::uint32_t ReadClassBody(std::int32_t id, std::size_t off, const ClassLayout& layout, std::uint32_t depth,
                              bool definesMetadata) {
    const std::size_t count = layout.memberNames.size();
    // A negative id marks a value-type instance, except on the root, which keeps the flag false.
    const std::uint32_t index = Define(id, off, DocClass{layout, {}, id < 0 && id != rootId_});
    // Set before the members are read, so that a nested instance of the same class, such as the
    // next node of a list, can already name this object as its metadata.
    if (definesMetadata) declared_[index] = &layout;
    const Slots slots = Begin(index, count);
    // The deque keeps the layout valid while nested records add layouts.
    const bool typed = layout.hasMemberTypes;
    // The step is left to the body, since one null run can fill several slots.
    for (std::size_t slot = 0; slot < count;) {
      // A member declared primitive has no record type in front of its value. Without member types
      // each value arrives as a record and takes the path below.
      if (typed && layout.memberTypes[slot].kind == BinaryType::Primitive) {
        Put(slots, slot, ReadPrimitive(layout.memberTypes[slot].primitive));
        ++slot;
        continue;
      }
      const std::size_t recOff = pos_;
      const std::size_t filled = ReadValueRecord(slots, slot, count - slot, depth);
      // A run starts at a slot that is not primitive but may reach one that is. With members
      // String, Object and Int32, a run of 2 is fine and leaves the Int32 to be read, while a run
      // of 3 would make it null and is refused.
      if (typed && filled > 1) {
        for (std::size_t i = slot; i < slot + filled; ++i) {
          if (layout.memberTypes[i].kind == BinaryType::Primitive) {
            Fail(recOff, "a null run covers primitive member '" + layout.memberNames[i] + "' of class " +
                             layout.name);
          }
        }
      }
      slot += filled;
    }
    End(slots, count);
    return index;
  }

  std::uint32_t ReadPrimitiveArray(std::int32_t id, std::size_t off, std::size_t lenOff, std::size_t length,
                                   PrimitiveType t) {
    const std::size_t fixed = wire::FixedSize(t);
    const std::size_t minSize = fixed ? fixed : 1;
    // Dividing avoids an overflow in length times size: with 39 bytes left, 39 / 4 allows 9 Int32
    // values, so 10 fail. Types of varying size count as one byte each, the least an element can
    // take.
    if (length > Remaining() / minSize) {
      Fail(lenOff, "array of " + std::to_string(length) + " " + std::string(PrimitiveTypeName(t)) +
                       " values exceeds the " + std::to_string(Remaining()) + " bytes left");
    }
    // Nothing nests inside: the elements are read straight into their run (the length is
    // within the bytes left).
    Value* out = length ? Take(length) : nullptr;
    if (t == PrimitiveType::Char) {
      ReadCharArray(length, out);
    } else if (t == PrimitiveType::Boolean) {
      for (std::size_t i = 0; i < length; ++i) out[i] = Primitive::FromBool(p_[pos_ + i] != 0);
      pos_ += length;
    } else if (fixed) {
      // The check above already covers length times fixed bytes, so the empty text cannot end up
      // in an error.
      for (std::size_t i = 0; i < length; ++i) out[i] = Primitive::FromBits(t, Le(fixed, ""));
    } else {
      for (std::size_t i = 0; i < length; ++i) out[i] = ReadPrimitive(t);
    }
    // The run is filled before the object exists, so Place has to wait until Define has made its
    // entry in runs_.
    const std::uint32_t index = Define(id, off, DocArray{PrimitiveElement(t), {}});
    Place(index, out, length);
    return index;
  }

  // Char arrays are one UTF-8 run; a 4-byte sequence stands for a surrogate pair (two elements).
  void ReadCharArray(std::size_t length, Value* out) {
    std::size_t n = 0;
    // The length counts UTF-16 units, not bytes or code points, so one sequence can use up two of
    // them.
    while (n < length) {
      const std::size_t off = pos_;
      const std::uint8_t lead = U8("a Char array");
      const std::size_t len = wire::Utf8SequenceLength(lead);
      if (len == 0) Fail(off, "a Char array is not valid UTF-8");
      Need(len - 1, "a Char array");
      char32_t cp = 0;
      if (!wire::DecodeUtf8(p_ + off, len, cp)) Fail(off, "a Char array is not valid UTF-8");
      pos_ = off + len;
      if (cp < 0x10000) {
        out[n++] = Primitive::FromChar(static_cast<char16_t>(cp));
      } else {
        // A pair needs two free elements; with one left, the second half would be written past the
        // end of the run.
        if (length - n < 2) Fail(off, "a Char array ends inside a surrogate pair");
        // For U+1F600 the remainder is 0xF600: its upper bits give 0xD800 + 0x3D = 0xD83D and its
        // lower ten bits 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out[n++] = Primitive::FromChar(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out[n++] = Primitive::FromChar(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      }
    }
  }

  // The length is not compared with the bytes left, because null runs may fill the array from very
  // few; Begin chooses the storage accordingly.
  std::uint32_t ReadRecordArray(std::int32_t id, std::size_t off, std::size_t length, const MemberType& element,
                                std::uint32_t depth) {
    const std::uint32_t index = Define(id, off, DocArray{element, {}});
    const Slots slots = Begin(index, length);
    for (std::size_t slot = 0; slot < length;) slot += ReadValueRecord(slots, slot, length - slot, depth);
    End(slots, length);
    return index;
  }

  // Reads the record(s) standing for the value in `slot` of a record and puts it there;
  // returns how many slots were filled (more than one for a null run).
  std::size_t ReadValueRecord(const Slots& owner, std::size_t slot, std::size_t slotsLeft,
                              std::uint32_t depth) {
    for (;;) {
      const std::size_t off = pos_;
      const std::uint8_t rt = U8("a member or element value");
      switch (static_cast<RecordType>(rt)) {
        // A library record fills no slot, so the loop goes on to the record that follows it.
        case RecordType::BinaryLibrary:
          ReadLibrary(off);
          continue;
        case RecordType::ObjectNull:
          PutNulls(owner, 1);
          return 1;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          const bool small = static_cast<RecordType>(rt) == RecordType::ObjectNullMultiple256;
          const std::int64_t n = small ? std::int64_t{U8("an ObjectNullMultiple256")} : I32("an ObjectNullMultiple");
          // Tested while still signed, since a negative count would turn into a huge one in the
          // cast below.
          if (n <= 0) Fail(off, "a null run of " + std::to_string(n) + " (must be positive)");
          const auto count = static_cast<std::size_t>(n);
          if (count > slotsLeft) {
            Fail(off, "a null run of " + std::to_string(count) + " overruns the " + std::to_string(slotsLeft) +
                          " slots left");
          }
          // Summed over the whole stream, so many short records cannot together expand past the
          // limit. A single ObjectNull is not counted, as each one costs a byte of input.
          nullSlots_ += count;
          if (nullSlots_ > opt_.maxNullSlots) {
            Fail(off, "null runs expand past the limit of " + std::to_string(opt_.maxNullSlots) + " slots");
          }
          PutNulls(owner, count);
          return count;
        }
        case RecordType::MemberReference: {
          const std::int32_t id = I32("a MemberReference");
          // Succeeds for objects already finished and also for those still being read around this
          // one, which is how cycles close.
          if (const std::uint32_t known = FindId(id); known != kNoId) {
            Put(owner, slot, Ref{known});
          } else {
            // The null holds the slot's place, which matters on the stack, where a missing value
            // would shift the ones after it. ResolveReferences overwrites it later.
            PutNulls(owner, 1);
            fixups_.push_back(Fixup{owner.owner, static_cast<std::uint32_t>(slot), id, off});
          }
          return 1;
        }
        case RecordType::MemberPrimitiveTyped: {
          const PrimitiveType t = PrimitiveCode("a MemberPrimitiveTyped");
          Put(owner, slot, ReadPrimitive(t));
          return 1;
        }
        default:
          if (!IsObjectRecord(rt)) Unexpected(rt, off, "where a value was expected");
        {
          // The child is read to its end before its reference is stored. By then its own End has
          // cleared its values from stack_, so the Put below lands directly after the owner's
          // earlier values.
          const std::uint32_t child = ReadObject(rt, off, depth + 1);
          Put(owner, slot, Ref{child});
        }
          return 1;
      }
    }
  }

  void ResolveReferences() {
    for (const Fixup& f : fixups_) {
      const std::uint32_t known = FindId(f.id);
      if (known == kNoId) {
        Fail(f.offset, "reference to object id " + std::to_string(f.id) + ", which is never defined");
      }
      // By now each record has gone through Begin and End, so the owner's run exists even if its
      // values were gathered on the stack.
      runs_[f.owner][f.slot] = Value(Ref{known});
    }
  }

  // A member or element declared String holds null or a string object.
  void CheckStringSlots() {
    auto isString = [&](const Value& v) { return v.IsNull() || g_.StringOf(v) != nullptr; };
    for (std::uint32_t i = 0; i < g_.size(); ++i) {
      const DocObject& o = g_.at(Ref{i});
      if (const auto* c = std::get_if<DocClass>(&o)) {
        // A layout without member types declares nothing that could be checked.
        if (!c->layout.hasMemberTypes) continue;
        for (std::size_t m = 0; m < c->values.size(); ++m) {
          if (c->layout.memberTypes[m].kind == BinaryType::String && !isString(c->values[m])) {
            // The offset is that of the owning record; positions of single values are not kept.
            Fail(offsets_[i], "member '" + c->layout.memberNames[m] + "' of class " + c->layout.name +
                                  " is declared String but holds another kind of value");
          }
        }
      } else if (const auto* a = std::get_if<DocArray>(&o)) {
        if (a->element.kind != BinaryType::String) continue;
        for (const Value& v : a->elements) {
          if (!isString(v)) Fail(offsets_[i], "a string array holds something other than a string");
        }
      }
    }
  }

  const std::uint8_t* p_;
  std::size_t size_;
  // Next unread byte. It moves forward only by amounts already checked against Remaining, so it
  // does not pass size_.
  std::size_t pos_ = 0;
  ReadOptions opt_;
  Document g_;
  std::int32_t rootId_ = 0;
  // Object id -> document index: ids near zero (every stream the platform writes) in a table
  // indexed by the id folded to 0, 1, 2, ... (1 -> 0, -1 -> 1, 2 -> 2, ...), others in a map.
  std::vector<std::uint32_t> idTable_;  // index + 1; 0 for none
  // Holds the index itself, without the + 1 used in idTable_.
  std::unordered_map<std::int32_t, std::uint32_t> ids_;
  // Per graph index: the layout its record declared (null for a ClassWithId or another kind);
  // a ClassWithId names it by the object's id.
  std::vector<const ClassLayout*> declared_;
  std::unordered_map<std::int32_t, std::string> libraries_;
  std::vector<std::size_t> offsets_;  // record offset per graph index
  std::vector<Value*> runs_;  // per graph index: its values (filled in place)
  Value* next_ = nullptr;     // the free part of the newest block
  std::size_t left_ = 0;
  // Values of unfinished records that have no run yet, innermost on top.
  std::vector<Value> stack_;
  std::vector<Fixup> fixups_;
  std::uint64_t nullSlots_ = 0;
  // Filled on first use, so a thousand Int32 arrays share one element type.
  const MemberType* primitiveElements_[32] = {};
  const MemberType* stringElement_ = nullptr;
  const MemberType* objectElement_ = nullptr;
};

// Runs `read`, turning whatever it throws into the error a caller is given.
template <class T, class F>
Result<T> Guarded(F&& read) noexcept {
  try {
    return read();
  } catch (const ParseError& e) {
    return Error{e.offset, e.reason};
  } catch (const std::bad_alloc&) {
    return Error{0, "out of memory"};
  } catch (const std::exception& e) {
    return Error{0, e.what()};
  }
}

}  // namespace

Result<Document> ReadDocument(std::span<const std::uint8_t> bytes, const ReadOptions& options,
                              ReadStats* stats) noexcept {
  // The Reader lives only for this call; what remains of it is the document that Run moves out.
  return Guarded<Document>([&]() -> Result<Document> {
    Reader reader(bytes, options);
    return reader.Run(stats);
  });
}

Result<Graph> Read(std::span<const std::uint8_t> bytes, const ReadOptions& options, ReadStats* stats) noexcept {
  // ReadDocument reports its own failures as a Result; this second guard is for the copying in
  // ToGraph, which can run out of memory or exceed the graph's object limit.
  return Guarded<Graph>([&]() -> Result<Graph> {
    auto document = ReadDocument(bytes, options, stats);
    if (!document) return document.error();
    return document.value().ToGraph();
  });
}

}  // namespace nrbf

namespace nrbf {

const Value* DocClass::Find(std::string_view name) const {
  // The shorter list sets the limit, so a name without a value is reported as not found. The first
  // of several equal names wins.
  const std::size_t n = std::min(layout.memberNames.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (layout.memberNames[i] == name) return &values[i];
  }
  return nullptr;
}

// Copies strings, layouts and values, so the result no longer depends on the document or the input
// bytes. Adding exactly one object per entry, in order, keeps the indexes equal, which is why
// references and the root can be copied unchanged.
Graph Document::ToGraph() const {
  Graph g;
  for (const DocObject& o : objects_) {
    if (const auto* s = std::get_if<DocString>(&o)) {
      g.Add(StringObject{std::string(s->value)});
    } else if (const auto* c = std::get_if<DocClass>(&o)) {
      // Instances that shared one layout each receive a copy, so members can later be added to one
      // without touching the others.
      g.Add(ClassObject{c->layout, {c->values.begin(), c->values.end()}, c->valueType});
    } else {
      const auto& a = std::get<DocArray>(o);
      g.Add(ArrayObject{a.element, {a.elements.begin(), a.elements.end()}});
    }
  }
  g.root = root;
  return g;
}

}  // namespace nrbf
