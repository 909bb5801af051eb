/*
 * Serializes an object graph to a byte stream of records, starting from its root. Run writes the
 * header, then drains a queue of graph indices; writing one object may add further ones, which are
 * referred to by id at once and written later. Strings and shallow value-type objects are the
 * exception and go inline at their first use. An object gets its id before its body is written, so
 * shared objects and cycles become references. Failures are thrown as WriteError inside the
 * anonymous namespace and turned into a returned Error by WriteTo, which also cuts the output back
 * to its former length.
 */
#include "nrbf/writer.h"

#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "wire.h"

namespace nrbf {
namespace {

using wire::BinaryArrayType;
using wire::RecordType;

// Thrown by Fail and caught in WriteTo, so the nested write methods need no error returns.
struct WriteError {
  std::string reason;
};

// Where a value sits, for error messages (formatted only when something fails).
struct At {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::uint32_t obj = 0;
  std::size_t slot = kNone;
  const char* what = nullptr;  // used instead of obj/slot when set
};

// Value-type objects nest inline up to this depth; deeper ones are written at the top level
// (still with their negative ids), so writing never recurses without bound.
constexpr std::uint32_t kMaxInlineDepth = 64;
// Counts and text lengths are limited to what a signed 32-bit field can hold.
constexpr std::size_t kMaxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Serves a single Run: ids, queue and library table carry over from one object to the next and are
// not reset. The graph must stay unchanged meanwhile, because the metadata table points into it.
class Writer {
 public:
  Writer(const Graph& g, std::vector<std::uint8_t>& out) : g_(g), out_(out), ids_(g.size(), 0) {}

  void Run() {
    if (!g_.root) Fail("the graph has no root object");
    const Ref root = *g_.root;
    if (!g_.Contains(root)) Fail("the root handle #" + std::to_string(root.index) + " is out of range");
    out_.reserve(out_.size() + 64 + g_.size() * 48);

    Record(RecordType::SerializedStreamHeader);
    I32(1);
    // The 1 just written names the root object. It is right only because the root takes the first
    // id from NextId() below, before any library or other object.
    I32(wire::kHeaderId);
    I32(wire::kMajorVersion);
    I32(wire::kMinorVersion);

    ids_[root.index] = NextId();
    queue_.push_back(root.index);
    // Loops by index because WriteObject appends to queue_, which may reallocate and would
    // invalidate iterators. Each queued object starts again at depth 0.
    for (std::size_t next = 0; next < queue_.size(); ++next) WriteObject(queue_[next], 0);
    Record(RecordType::MessageEnd);
  }

 private:
  // A class layout already written in full, with the id of the object whose record carried it. The
  // layout pointer refers into the graph.
  struct Meta {
    const ClassLayout* layout;
    std::int32_t id;
  };

  [[noreturn]] void Fail(std::string reason) { throw WriteError{std::move(reason)}; }

  // Objects and libraries draw from one sequence, so their ids cannot collide. Refusing the
  // largest int32 before the increment prevents signed overflow; the last id given out is 2^31-2.
  std::int32_t NextId() {
    if (nextId_ == std::numeric_limits<std::int32_t>::max()) Fail("more than 2^31-2 objects and libraries");
    return nextId_++;
  }

  std::string Say(const At& at) const {
    if (at.what) return at.what;
    return at.slot == At::kNone ? Where(at.obj) : MemberWhere(at.obj, at.slot);
  }

  std::string Where(std::uint32_t obj) const {
    const Object& o = g_.at(Ref{obj});
    if (const auto* c = std::get_if<ClassObject>(&o)) return "object #" + std::to_string(obj) + " (class " + c->layout.name + ")";
    if (std::holds_alternative<ArrayObject>(o)) return "object #" + std::to_string(obj) + " (array)";
    return "object #" + std::to_string(obj) + " (string)";
  }

  // Indexes memberNames without a check, so for a class object it may be called only after
  // WriteClass has found as many names as values.
  std::string MemberWhere(std::uint32_t obj, std::size_t slot) const {
    if (const ClassObject* c = g_.GetClass(Ref{obj})) {
      return Where(obj) + " member '" + c->layout.memberNames[slot] + "'";
    }
    return Where(obj) + " element " + std::to_string(slot);
  }

  void Record(RecordType rt) { out_.push_back(static_cast<std::uint8_t>(rt)); }
  void U8(std::uint8_t v) { out_.push_back(v); }

  // Appends the low n bytes of v, lowest first: 258 in four bytes is 02 01 00 00. n must not
  // exceed 8, or the shift would be undefined.
  void Le(std::uint64_t v, std::size_t n) {
    const std::size_t at = out_.size();
    out_.resize(at + n);
    for (std::size_t i = 0; i < n; ++i) out_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  void I32(std::int32_t v) { Le(static_cast<std::uint32_t>(v), 4); }

  void Count(std::size_t n, const At& at) {
    if (n > kMaxCount) Fail(Say(at) + ": count " + std::to_string(n) + " is past 2^31-1");
    I32(static_cast<std::int32_t>(n));
  }

  void Text(std::string_view s, const At& at) {
    // Checked before AppendText, which narrows the length to 32 bits.
    if (s.size() > kMaxCount) Fail(Say(at) + ": text longer than 2^31-1 bytes");
    if (!wire::ValidUtf8(s)) Fail(Say(at) + ": text is not valid UTF-8");
    wire::AppendText(out_, s);
  }

  void CheckPrimitiveType(PrimitiveType t, const At& at) {
    if (!IsValuePrimitive(t)) Fail(Say(at) + ": invalid primitive type " + std::to_string(static_cast<int>(t)));
  }

  // The wire form of a primitive value, without a record header.
  void Raw(const Primitive& p, const At& at) {
    switch (p.type()) {
      case PrimitiveType::Boolean:
        // Any nonzero bits become exactly 1, since FromBits can store other values.
        U8(p.bits() != 0 ? 1 : 0);
        return;
      case PrimitiveType::Char: {
        const char16_t c = *p.AsChar();
        // A single Char has no neighbour to pair with, so a surrogate here has no UTF-8 form.
        if (wire::IsSurrogate(c)) Fail(Say(at) + ": a Char holds a lone surrogate");
        wire::EncodeUtf8(c, [&](std::uint8_t b) { out_.push_back(b); });
        return;
      }
      case PrimitiveType::Decimal:
        if (!wire::ValidDecimalText(p.decimalText())) Fail(Say(at) + ": invalid Decimal text \"" + p.decimalText() + "\"");
        Text(p.decimalText(), at);
        return;
      case PrimitiveType::DateTime: {
        const DateTime d = *p.AsDateTime();
        // Has to come before ToBits, which would mask an out-of-range value into a different date
        // without a sign of it.
        if (!d.Valid()) {
          Fail(Say(at) + ": DateTime ticks " + std::to_string(d.ticks) + " / kind " + std::to_string(d.kind) +
               " do not fit 62 + 2 bits");
        }
        Le(d.ToBits(), 8);
        return;
      }
      default: {
        const std::size_t n = wire::FixedSize(p.type());
        // Catches Null, String and numbers outside the enum, for which FixedSize gives 0.
        if (n == 0) Fail(Say(at) + ": invalid primitive type " + std::to_string(static_cast<int>(p.type())));
        Le(p.bits(), n);
        return;
      }
    }
  }

  // Returns the id of a library, writing its record on first use. Because it can emit a whole
  // record, callers must run it before they start their own; called midway, it would split that
  // record.
  std::int32_t Library(const std::string& name) {
    auto it = libraries_.find(name);
    if (it != libraries_.end()) return it->second;
    const std::int32_t id = NextId();
    Record(RecordType::BinaryLibrary);
    I32(id);
    Text(name, At{0, At::kNone, "a library name"});
    libraries_.emplace(name, id);
    return id;
  }

  // Refuses kinds and primitive types outside the enums before TypeInfo writes them, since
  // TypeInfo would skip an unknown kind in silence.
  void CheckType(const MemberType& t, const At& at) {
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        CheckPrimitiveType(t.primitive, at);
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::SystemClass:
      case BinaryType::Class:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray:
        break;
      default:
        Fail(Say(at) + ": invalid binary type " + std::to_string(static_cast<int>(t.kind)));
    }
  }

  // Library records the type information of `t` needs, written before the record using it.
  void LibrariesOf(const MemberType& t) {
    if (t.kind == BinaryType::Class) Library(t.library);
  }

  void TypeInfo(const MemberType& t, const At& at) {
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        U8(static_cast<std::uint8_t>(t.primitive));
        break;
      case BinaryType::SystemClass:
        Text(t.className, at);
        break;
      case BinaryType::Class:
        Text(t.className, at);
        // The lookup throws if LibrariesOf has not yet run for this type.
        I32(libraries_.at(t.library));
        break;
      default:
        break;
    }
  }

  // The object's id must already be in ids_; the callers assign it before the call or before
  // queueing.
  void WriteObject(std::uint32_t index, std::uint32_t depth) {
    const Object& o = g_.at(Ref{index});
    const std::int32_t id = ids_[index];
    if (const auto* s = std::get_if<StringObject>(&o)) {
      Record(RecordType::BinaryObjectString);
      I32(id);
      Text(s->value, At{index});
    } else if (const auto* c = std::get_if<ClassObject>(&o)) {
      WriteClass(index, *c, id, depth);
    } else {
      WriteArray(index, std::get<ArrayObject>(o), id, depth);
    }
  }

  void WriteClass(std::uint32_t index, const ClassObject& c, std::int32_t id, std::uint32_t depth) {
    const ClassLayout& l = c.layout;
    // Later code indexes names, types and values with one counter, so their sizes must agree
    // first.
    if (l.memberNames.size() != c.values.size()) {
      Fail(Where(index) + ": " + std::to_string(l.memberNames.size()) + " member names but " +
           std::to_string(c.values.size()) + " values");
    }
    if (l.hasMemberTypes && l.memberTypes.size() != l.memberNames.size()) {
      Fail(Where(index) + ": " + std::to_string(l.memberNames.size()) + " member names but " +
           std::to_string(l.memberTypes.size()) + " member types");
    }

    std::vector<Meta>& known = metadata_[l.name];
    const Meta* same = nullptr;
    for (const Meta& m : known) {
      // The pointer test is a shortcut for the same object's layout; otherwise the contents
      // decide. Classes that share a name but differ in layout each keep their own entry.
      if (m.layout == &l || *m.layout == l) {
        same = &m;
        break;
      }
    }
    // A layout seen before is not repeated: the record carries only the new object's id and the id
    // of the object that introduced the layout.
    if (same) {
      Record(RecordType::ClassWithId);
      I32(id);
      I32(same->id);
    } else {
      std::int32_t libraryId = 0;
      // Library records have to go out before this class's record begins, both for the class
      // itself and for its member types.
      if (!l.IsSystem()) libraryId = Library(*l.library);
      if (l.hasMemberTypes) {
        for (std::size_t i = 0; i < l.memberTypes.size(); ++i) {
          CheckType(l.memberTypes[i], At{index, i});
          LibrariesOf(l.memberTypes[i]);
        }
      }
      if (l.hasMemberTypes) {
        Record(l.IsSystem() ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
      } else {
        Record(l.IsSystem() ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers);
      }
      I32(id);
      Text(l.name, At{index});
      Count(l.memberNames.size(), At{index});
      for (const std::string& name : l.memberNames) Text(name, At{index});
      if (l.hasMemberTypes) {
        // The kinds of all members come first as one run of bytes, and only then the extra
        // information for those kinds that have any.
        for (const MemberType& t : l.memberTypes) U8(static_cast<std::uint8_t>(t.kind));
        for (std::size_t i = 0; i < l.memberTypes.size(); ++i) TypeInfo(l.memberTypes[i], At{index, i});
      }
      if (!l.IsSystem()) I32(libraryId);
      // Registered before the values are written, so a nested object with the same layout can
      // already refer to it.
      known.push_back(Meta{&l, id});
    }

    for (std::size_t i = 0; i < c.values.size(); ++i) {
      const Value& v = c.values[i];
      // Without declared types each value has to describe itself, so even primitives go out as
      // tagged records.
      if (!l.hasMemberTypes) {
        Member(index, i, v, depth);
        continue;
      }
      const MemberType& t = l.memberTypes[i];
      if (t.kind == BinaryType::Primitive) {
        const Primitive* p = v.AsPrimitive();
        // A declared primitive is written as bare bytes with no tag, so a null or another type
        // would make a reader misread everything after it.
        if (!p || p->type() != t.primitive) {
          Fail(MemberWhere(index, i) + ": declared " + std::string(PrimitiveTypeName(t.primitive)) +
               " but holds " + Kind(v));
        }
        Raw(*p, At{index, i});
      } else {
        if (t.kind == BinaryType::String) CheckString(index, i, v);
        Member(index, i, v, depth);
      }
    }
  }

  // Describes a value for error messages. The range test precedes the graph lookup so that a bad
  // handle can be reported too.
  std::string Kind(const Value& v) const {
    if (v.IsNull()) return "null";
    if (const Primitive* p = v.AsPrimitive()) return "a " + std::string(PrimitiveTypeName(p->type()));
    const Ref r = *v.AsRef();
    if (!g_.Contains(r)) return "an out-of-range handle";
    const Object& o = g_.at(r);
    if (std::holds_alternative<StringObject>(o)) return "a string";
    if (std::holds_alternative<ClassObject>(o)) return "a class object";
    return "an array";
  }

  void CheckString(std::uint32_t owner, std::size_t slot, const Value& v) {
    if (v.IsNull() || (v.AsRef() && g_.GetString(*v.AsRef()))) return;
    Fail(MemberWhere(owner, slot) + ": declared String but holds " + Kind(v));
  }

  // A value written as a record: null, boxed primitive, reference or inline object.
  void Member(std::uint32_t owner, std::size_t slot, const Value& v, std::uint32_t depth) {
    if (v.IsNull()) {
      Record(RecordType::ObjectNull);
      return;
    }
    if (const Primitive* p = v.AsPrimitive()) {
      CheckPrimitiveType(p->type(), At{owner, slot});
      Record(RecordType::MemberPrimitiveTyped);
      U8(static_cast<std::uint8_t>(p->type()));
      Raw(*p, At{owner, slot});
      return;
    }
    const Ref r = *v.AsRef();
    if (!g_.Contains(r)) {
      Fail(MemberWhere(owner, slot) + ": handle #" + std::to_string(r.index) + " is out of range");
    }
    // Nonzero means the object is written, in progress or queued. Negative value-type ids count as
    // well, and this test is what ends cycles.
    if (const std::int32_t id = ids_[r.index]) {
      Record(RecordType::MemberReference);
      I32(id);
      return;
    }
    const Object& o = g_.at(r);
    if (std::holds_alternative<StringObject>(o)) {
      // Set before the write because WriteObject reads the id from ids_.
      ids_[r.index] = NextId();
      WriteObject(r.index, depth);
      return;
    }
    const auto* c = std::get_if<ClassObject>(&o);
    if (c && c->valueType) {
      // Value-type objects take the negated next id: if 7 is next, the object becomes -7 and 7 is
      // used up. Setting it before WriteClass lets a member that leads back here find it.
      ids_[r.index] = -NextId();
      // An object met at depth 63 is still written inline, with its members at depth 64; a new
      // value-type object met there falls through to the queue.
      if (depth < kMaxInlineDepth) {
        WriteClass(r.index, *c, ids_[r.index], depth + 1);
        return;
      }
    } else {
      ids_[r.index] = NextId();
    }
    // The body follows later from Run's loop, so this reference may point forward in the stream.
    queue_.push_back(r.index);
    Record(RecordType::MemberReference);
    I32(ids_[r.index]);
  }

  // Elements written as records, with runs of nulls folded.
  void Elements(std::uint32_t index, const ArrayObject& a, std::uint32_t depth) {
    const bool strings = a.element.kind == BinaryType::String;
    const std::size_t n = a.elements.size();
    // The step is left to the body, which advances by a whole run of nulls or by one element.
    for (std::size_t i = 0; i < n;) {
      if (a.elements[i].IsNull()) {
        std::size_t run = 1;
        while (i + run < n && a.elements[i + run].IsNull()) ++run;
        // Picks the shortest form: one null is a lone record byte, 2 to 255 add a one-byte count,
        // and 256 or more a four-byte count. The cast to int32 fits because WriteArray has already
        // limited the element count.
        if (run == 1) {
          Record(RecordType::ObjectNull);
        } else if (run < 256) {
          Record(RecordType::ObjectNullMultiple256);
          U8(static_cast<std::uint8_t>(run));
        } else {
          Record(RecordType::ObjectNullMultiple);
          I32(static_cast<std::int32_t>(run));
        }
        i += run;
        continue;
      }
      if (strings) CheckString(index, i, a.elements[i]);
      Member(index, i, a.elements[i], depth);
      ++i;
    }
  }

  void WriteArray(std::uint32_t index, const ArrayObject& a, std::int32_t id, std::uint32_t depth) {
    const MemberType& e = a.element;
    const At what{index};
    CheckType(e, what);
    switch (e.kind) {
      case BinaryType::Primitive: {
        Record(RecordType::ArraySinglePrimitive);
        I32(id);
        Count(a.elements.size(), what);
        U8(static_cast<std::uint8_t>(e.primitive));
        // Char arrays need their own loop because a surrogate pair spans two elements, which Raw
        // would refuse one at a time. The count written above stays the number of UTF-16 units,
        // not of characters or bytes.
        if (e.primitive == PrimitiveType::Char) {
          CharElements(index, a);
          return;
        }
        for (std::size_t i = 0; i < a.elements.size(); ++i) {
          const Primitive* p = a.elements[i].AsPrimitive();
          if (!p || p->type() != e.primitive) {
            Fail(MemberWhere(index, i) + ": a " + std::string(PrimitiveTypeName(e.primitive)) +
                 " array holds " + Kind(a.elements[i]));
          }
          Raw(*p, At{index, i});
        }
        return;
      }
      case BinaryType::String:
        Record(RecordType::ArraySingleString);
        I32(id);
        Count(a.elements.size(), what);
        break;
      case BinaryType::Object:
        Record(RecordType::ArraySingleObject);
        I32(id);
        Count(a.elements.size(), what);
        break;
      default:
        // Must precede the array record, as TypeInfo below looks the library up.
        LibrariesOf(e);
        Record(RecordType::BinaryArray);
        I32(id);
        U8(static_cast<std::uint8_t>(wire::IsArrayType(e) ? BinaryArrayType::Jagged : BinaryArrayType::Single));
        // The array has one dimension, so a single length follows.
        I32(1);
        Count(a.elements.size(), what);
        U8(static_cast<std::uint8_t>(e.kind));
        TypeInfo(e, what);
        break;
    }
    Elements(index, a, depth);
  }

  // Char arrays: the UTF-16 units as one UTF-8 run (a surrogate pair becomes one 4-byte sequence).
  void CharElements(std::uint32_t index, const ArrayObject& a) {
    const std::size_t n = a.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Primitive* p = a.elements[i].AsPrimitive();
      if (!p || p->type() != PrimitiveType::Char) {
        Fail(MemberWhere(index, i) + ": a Char array holds " + Kind(a.elements[i]));
      }
      char32_t c = *p->AsChar();
      // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600. The extra increment skips the low half.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
        const Primitive* q = a.elements[i + 1].AsPrimitive();
        const char32_t low = (q && q->type() == PrimitiveType::Char) ? *q->AsChar() : 0;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      // Catches a low surrogate without a high one before it, and a high one that is last or has
      // no low one after it.
      if (wire::IsSurrogate(c)) Fail(MemberWhere(index, i) + ": a Char array holds a lone surrogate");
      wire::EncodeUtf8(c, [&](std::uint8_t b) { out_.push_back(b); });
    }
  }

  const Graph& g_;
  std::vector<std::uint8_t>& out_;
  std::vector<std::int32_t> ids_;  // per graph index; 0 until the object gets its id
  // Graph indices in writing order; entries are not removed, so it grows to every object that was
  // deferred.
  std::vector<std::uint32_t> queue_;
  // Starts at 1 because 0 in ids_ means no id yet.
  std::int32_t nextId_ = 1;
  std::unordered_map<std::string, std::int32_t> libraries_;
  // The keys are views of layout names in the graph, not copies.
  std::unordered_map<std::string_view, std::vector<Meta>> metadata_;  // by class name
};

}  // namespace

// Appends to out and leaves its earlier content alone. On failure out returns to its old length,
// though its capacity may have grown.
std::optional<Error> WriteTo(const Graph& graph, std::vector<std::uint8_t>& out) noexcept {
  const std::size_t start = out.size();
  try {
    Writer w(graph, out);
    w.Run();
    return std::nullopt;
  } catch (const WriteError& e) {
    // Taken before the resize, which would lose it: the number of bytes this call had produced
    // when it failed, not a position in the whole buffer.
    const std::size_t at = out.size() - start;
    out.resize(start);
    return Error{at, e.reason};
  } catch (const std::bad_alloc&) {
    out.resize(start);
    return Error{0, "out of memory"};
  } catch (const std::exception& e) {
    out.resize(start);
    return Error{0, e.what()};
  }
}

Result<std::vector<std::uint8_t>> Write(const Graph& graph) noexcept {
  std::vector<std::uint8_t> out;
  // On failure the local buffer is dropped and only the error is returned.
  if (auto err = WriteTo(graph, out)) return *err;
  return out;
}

}  // namespace nrbf
