// The save's records, each described once: a table of its stored members (the name the
// reference serializer gives it, its declared type, the C++ member it holds and how a
// missing or damaged value is mended). Four walks share every table:
//  - the encoder writes the stream straight to bytes, in the reference serializer's order;
//  - the direct reading takes a stream laid out that way straight back into the records;
//  - the decoder reads a graph back (any other stream, through its document), member by
//    member, mending and noting what it must;
//  - the first-run values (a new player, a record an older save lacks) come from it too.
// A new saved member is one line in its class's table (see "the tables" below).
#include "Managers/SaveFile.h"

#include <nrbf/reader.h>
#include <nrbf/stream_reader.h>
#include <nrbf/stream_writer.h>
#include <nrbf/writer.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Unit.h"
#include "Utils/ConstantsDM.h"

namespace SaveFile {
namespace {

using nrbf::ClassLayout;
using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::Ref;
using nrbf::Value;

constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The platform's last date: 9999-12-31 23:59:59.9999999.
constexpr std::int64_t kMaxDateTicks = 3155378975999999999;

std::string GenericName(std::string_view generic, std::string_view argument, std::string_view library) {
  std::string s;
  s.reserve(generic.size() + argument.size() + library.size() + 8);
  s.append(generic).append("[[").append(argument).append(", ").append(library).append("]]");
  return s;
}
std::string ListName(std::string_view element, std::string_view library) {
  return GenericName("System.Collections.Generic.List`1", element, library);
}

// ---------------------------------------------------------------- declared types

MemberType Prim(PrimitiveType t) { return MemberType::OfPrimitive(t); }
MemberType OfOurs(std::string name) { return MemberType::OfClass(std::move(name), kLibrary); }

// The declared types every table uses, built once.
struct Types {
  MemberType int32 = Prim(PrimitiveType::Int32), boolean = Prim(PrimitiveType::Boolean),
             single = Prim(PrimitiveType::Single), date = Prim(PrimitiveType::DateTime),
             span = Prim(PrimitiveType::TimeSpan), text = MemberType::OfString(),
             boxedDate = MemberType::OfSystemClass("System.DateTime"),
             optDate = MemberType::OfSystemClass(GenericName("System.Nullable`1", "System.DateTime", kMscorlib)),
             intArray = MemberType::OfPrimitiveArray(PrimitiveType::Int32),
             boolArray = MemberType::OfPrimitiveArray(PrimitiveType::Boolean),
             textArray = MemberType::OfStringArray();

  static const Types& Get() {
    static const Types types;
    return types;
  }
};

// An enumeration as the platform stores it: an inline struct of our library with its
// integer as `value__`.
struct EnumClass {
  std::string_view name;
  ClassLayout layout;
  MemberType type, optional;  // the class, and System.Nullable`1[[class, library]]

  explicit EnumClass(const char* n)
      : name(n),
        layout{n, std::string(kLibrary), {"value__"}, {Prim(PrimitiveType::Int32)}, true},
        type(OfOurs(n)),
        optional(MemberType::OfSystemClass(GenericName("System.Nullable`1", n, kLibrary))) {}
};

// The enumeration classes, by their C++ type.
template <class E>
const EnumClass& EnumClassOf();
template <>
const EnumClass& EnumClassOf<PrizeTypes>() {
  static const EnumClass c("PrizeTypes");
  return c;
}
template <>
const EnumClass& EnumClassOf<Relic::RelicType>() {
  static const EnumClass c("Relic+RelicType");
  return c;
}
template <>
const EnumClass& EnumClassOf<ChallengeTypes>() {
  static const EnumClass c("ChallengeTypes");
  return c;
}
template <>
const EnumClass& EnumClassOf<UnitAttrTypes>() {
  static const EnumClass c("UnitAttrTypes");
  return c;
}

// A generic list as the platform's List<T> stores it: `_items` (an array grown by doubling
// from 4), `_size` and `_version` (one change per item added).
struct ListClass {
  ClassLayout layout;
  MemberType element;  // of the items array
  MemberType type;     // of a member holding the list

  ListClass(std::string name, MemberType element_, MemberType items)
      : layout{std::move(name),
               std::nullopt,
               {"_items", "_size", "_version"},
               {std::move(items), Prim(PrimitiveType::Int32), Prim(PrimitiveType::Int32)},
               true},
        element(std::move(element_)),
        type(MemberType::OfSystemClass(layout.name)) {}
};

const ListClass& IntListClass() {
  static const ListClass c(ListName("System.Int32", kMscorlib), Prim(PrimitiveType::Int32),
                           MemberType::OfPrimitiveArray(PrimitiveType::Int32));
  return c;
}
const ListClass& TextListClass() {
  static const ListClass c(ListName("System.String", kMscorlib), MemberType::OfString(), MemberType::OfStringArray());
  return c;
}
template <class T>
const ListClass& RecordListClass(const char* element) {
  static const ListClass c(ListName(element, kLibrary), OfOurs(element), OfOurs(std::string(element) + "[]"));
  return c;
}

// ---------------------------------------------------------------- text


// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or
// code points past U+10FFFF), 0 when there is none.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = b(0);
  const std::size_t left = s.size() - i;
  const auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// The text with U+FFFD in place of every byte that does not start a well-formed sequence.
std::string ValidText(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = Utf8Sequence(s, i);
    if (n == 0) break;
    i += n;
  }
  if (i == s.size()) return std::string(s);
  std::string out(s.substr(0, i));
  while (i < s.size()) {
    const std::size_t n = Utf8Sequence(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The text as stored: valid UTF-8 as it is (no copy), else ValidText's copy in `scratch`.
std::string_view StoredText(const std::string& s, std::string& scratch) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = Utf8Sequence(s, i);
    if (n == 0) break;
    i += n;
  }
  if (i == s.size()) return s;
  scratch = ValidText(s);
  return scratch;
}

// ---------------------------------------------------------------- the walks

template <class T>
struct Saved;  // the table of a record class: kName, New() and Fields() (see "the tables")

// A member kind whose declared type is the same for every value.
struct Plain {
  static constexpr bool kVaries = false;
};

// The layouts of a record class, built once from its table: one per combination of the
// members whose declared type follows the value they hold (the platform declares such a
// member with the type of the value in the first record of its class), bit i of the index
// standing for the i-th such member.
struct Layouts {
  std::vector<ClassLayout> variants;
  MemberType element, array;  // the class, and an array of it
};

template <class T>
const Layouts& LayoutsOf() {
  static const Layouts layouts = [] {
    Layouts l;
    const auto& fields = Saved<T>::Fields();
    std::size_t varying = 0;
    std::apply([&](const auto&... f) { ((varying += std::decay_t<decltype(f)>::kVaries ? 1 : 0), ...); }, fields);
    for (std::size_t mask = 0; mask < (std::size_t{1} << varying); ++mask) {
      ClassLayout c{Saved<T>::kName, std::string(kLibrary), {}, {}, true};
      std::size_t bit = 0;
      const auto add = [&](const auto& f) {
        bool alt = false;
        if constexpr (std::decay_t<decltype(f)>::kVaries) alt = (mask >> bit++) & 1;
        c.memberNames.emplace_back(f.name);
        c.memberTypes.push_back(f.Declared(alt));
      };
      std::apply([&](const auto&... f) { (add(f), ...); }, fields);
      l.variants.push_back(std::move(c));
    }
    l.element = OfOurs(Saved<T>::kName);
    l.array = OfOurs(std::string(Saved<T>::kName) + "[]");
    return l;
  }();
  return layouts;
}

// Writes a save straight to the bytes of its stream, in the order the platform writes it:
// the root record, then every record, list and array in the order it was first referred to.
// Equal texts are stored once; a relic held twice is stored once; empty lists of one
// element type share one empty array.
class Encoder {
 public:
  explicit Encoder(std::vector<std::uint8_t>& out) : w_(out), texts_(1024) { queue_.reserve(1024); }

  template <class T>
  void Save(const T& root) {
    Record(root, w_.Begin());
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      const Pending p = queue_[i];
      p.write(*this, p.object, p.id);
    }
    w_.End();
  }

  nrbf::StreamWriter& w() { return w_; }
  // The id the last Later() gave.
  std::int32_t LastId() const { return queue_.back().id; }

  // A record of a described class: its metadata (or a reference to it), then its members.
  template <class T>
  void Record(const T& rec, std::int32_t id) {
    w_.Class(LayoutFor(rec), id);
    std::apply([&](const auto&... f) { (f.Write(*this, rec), ...); }, Saved<T>::Fields());
  }

  // A reference to an object written later, in its turn, by `Body::Write(encoder, object, id)`.
  template <class Body, class X>
  void Later(const X& object) {
    const std::int32_t id = w_.NewId();
    queue_.push_back(Pending{[](Encoder& e, const void* o, std::int32_t i) { Body::Write(e, *static_cast<const X*>(o), i); },
                             &object, id});
    w_.Reference(id);
  }

  // Equal texts are stored once: inline where first met, a reference after.
  void Text(const std::string& s) {
    TextSlot& slot = Find(s);
    if (slot.id != 0) {
      w_.Reference(slot.id);
      return;
    }
    slot = TextSlot{s, w_.NewId()};
    if (++textCount_ * 2 > texts_.size()) Grow();
    w_.String(w_.LastId(), StoredText(s, scratch_));
  }

  // An enumeration value: an inline struct with its integer as `value__`.
  void Enum(const EnumClass& c, int value) {
    const std::int32_t id = -w_.NewId();
    w_.Class(c.layout, id);
    w_.Int32(value);
  }

  // Dates outside the platform's range are stored at its nearest end.
  static nrbf::DateTime Date(const DateTime& d) {
    const std::int64_t ticks = std::clamp<std::int64_t>(d.ticks, 0, kMaxDateTicks);
    std::uint8_t kind = 0;
    if (d.kind == DateTimeKind::Utc) kind = 1;
    if (d.kind == DateTimeKind::Local) kind = 2;
    return nrbf::DateTime{ticks, kind};
  }

  void ArrayHeader(const MemberType& element, std::int32_t id, std::size_t count) {
    switch (element.kind) {
      case nrbf::BinaryType::Primitive:
        w_.PrimitiveArray(id, element.primitive, count);
        break;
      case nrbf::BinaryType::String:
        w_.StringArray(id, count);
        break;
      default:
        w_.BinaryArray(id, element, count);
        break;
    }
  }

  // A list of `Kind` (Class(), and Items(encoder, items) writing the entries and returning
  // the nulls left to fold into the padding), as a reference to the List`1 record.
  template <class Kind, class V>
  void List(const V& items) {
    Later<ListBody<Kind, V>>(items);
  }

 private:
  template <class Kind, class V>
  struct ItemsBody {
    static void Write(Encoder& e, const V& items, std::int32_t id) {
      const ListClass& c = Kind::Class();
      const std::size_t n = items.size();
      const std::size_t capacity = std::max<std::size_t>(4, std::bit_ceil(n));
      e.ArrayHeader(c.element, id, capacity);
      const std::size_t nulls = Kind::Items(e, items);
      if constexpr (Kind::kZeroPadding) {
        for (std::size_t i = n; i < capacity; ++i) e.w_.Int32(0);
      } else {
        e.w_.Nulls(nulls + capacity - n);
      }
    }
  };

  template <class Kind, class V>
  struct ListBody {
    static void Write(Encoder& e, const V& items, std::int32_t id) {
      const ListClass& c = Kind::Class();
      e.w_.Class(c.layout, id);
      if (items.empty()) {
        e.EmptyItems(c);
      } else {
        e.Later<ItemsBody<Kind, V>>(items);
      }
      const auto count = std::int32_t(std::min<std::size_t>(items.size(), std::numeric_limits<std::int32_t>::max()));
      e.w_.Int32(count);
      e.w_.Int32(count);
    }
  };

  struct EmptyBody {
    static void Write(Encoder& e, const ListClass& c, std::int32_t id) { e.ArrayHeader(c.element, id, 0); }
  };

  void EmptyItems(const ListClass& c) {
    for (const auto& [kind, id] : emptyArrays_) {
      if (kind == &c) {
        w_.Reference(id);
        return;
      }
    }
    Later<EmptyBody>(c);
    emptyArrays_.emplace_back(&c, queue_.back().id);
  }

  // The layout of a record: its class's only one, or the one the class's first record chose.
  template <class T>
  const ClassLayout& LayoutFor(const T& rec) {
    const Layouts& l = LayoutsOf<T>();
    if (l.variants.size() == 1) return l.variants[0];
    for (const auto& [of, chosen] : chosen_) {
      if (of == &l) return *chosen;
    }
    std::size_t mask = 0, bit = 0;
    const auto one = [&](const auto& f) {
      if constexpr (std::decay_t<decltype(f)>::kVaries) mask |= std::size_t(f.Alt(rec)) << bit++;
    };
    std::apply([&](const auto&... f) { (one(f), ...); }, Saved<T>::Fields());
    chosen_.emplace_back(&l, &l.variants[mask]);
    return l.variants[mask];
  }

  struct Pending {
    void (*write)(Encoder&, const void*, std::int32_t);
    const void* object;
    std::int32_t id;
  };

  // The texts written so far, by content (the caller's texts, which outlive the encoder), in
  // an open-addressed table kept at most half full.
  struct TextSlot {
    std::string_view text;
    std::int32_t id = 0;  // 0: free
  };
  TextSlot& Find(std::string_view s) {
    const std::size_t mask = texts_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(s) & mask;; i = (i + 1) & mask) {
      TextSlot& slot = texts_[i];
      if (slot.id == 0 || slot.text == s) return slot;
    }
  }
  void Grow() {
    std::vector<TextSlot> old(texts_.size() * 2);
    old.swap(texts_);
    for (const TextSlot& t : old) {
      if (t.id != 0) Find(t.text) = t;
    }
  }

  nrbf::StreamWriter w_;
  std::vector<Pending> queue_;
  std::vector<TextSlot> texts_;  // a power of two in size
  std::size_t textCount_ = 0;
  std::string scratch_;
  std::vector<std::pair<const ListClass*, std::int32_t>> emptyArrays_;
  std::vector<std::pair<const Layouts*, const ClassLayout*>> chosen_;
};

template <class T>
struct RecordBody {
  static void Write(Encoder& e, const T& rec, std::int32_t id) { e.Record(rec, id); }
};

// ---------------------------------------------------------------- decoding

struct DecodeError {
  std::string reason;
};

// Where a value sits in the save, for messages ("equipment.army[2]").
struct Path {
  const Path* parent = nullptr;
  std::string_view name;
  long index = -1;

  std::string Text() const {
    std::string head = parent ? parent->Text() : std::string();
    if (index >= 0) return head + "[" + std::to_string(index) + "]";
    if (head.empty()) return std::string(name);
    return head + "." + std::string(name);
  }
};

template <class E>
bool InRange(int v, E first, E last) {
  return v >= int(first) && v <= int(last);
}

// The values a stored integer may take: what the game's rules can produce (a level up to
// its catalog's highest, a count from zero to a bound no play reaches, an index within its
// list). A load brings a value outside into the range, at its nearest end.
struct IntRange {
  int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  constexpr bool Takes(int v) const { return v >= lo && v <= hi; }
};

// Dates run from the platform's first to its last day; a span is at most the distance
// between two of them, so that a date plus a span never leaves 64 bits.
constexpr bool DateInRange(std::int64_t ticks) { return ticks >= 0 && ticks <= kMaxDateTicks; }
constexpr bool SpanInRange(std::int64_t ticks) { return ticks >= -kMaxDateTicks && ticks <= kMaxDateTicks; }

// Reads the records out of a graph (nrbf::Graph, or the lighter nrbf::Document a load reads).
template <class G>
class Decoder {
 public:
  using ClassT = std::remove_cvref_t<decltype(*std::declval<const G&>().GetClass(Ref{}))>;
  using ArrayT = std::remove_cvref_t<decltype(*std::declval<const G&>().GetArray(Ref{}))>;
  using TextPtr = decltype(std::declval<const G&>().StringOf(Value{}));  // std::string or std::string_view

  Decoder(const G& g, std::vector<std::string>& repairs) : g_(g), repairs_(repairs) {}

  // A record's members, looked up by name (each expected at the next position), or by
  // position alone when the record's layout is known to list the table's members in order.
  struct Rec {
    const ClassT& c;
    const Path& path;
    std::size_t next = 0;
    bool inOrder = false;

    const Value* Get(std::string_view name) {
      const std::size_t i = next++;
      if (inOrder) return &c.values[i];
      const auto& names = c.layout.memberNames;
      if (i < names.size() && i < c.values.size() && names[i] == name) return &c.values[i];
      return c.Find(name);
    }
  };

  DatosAGuardar Root();

  // ---- the helpers the tables' member kinds call

  // Records what was mended; past kMaxNotes only counted (a file can hold millions of nulls).
  void Note(const Path& p, const std::string& what) {
    if (repairs_.size() < kMaxNotes) {
      repairs_.push_back(p.Text() + ": " + what);
    } else {
      ++unlisted_;
    }
  }
  static constexpr std::size_t kMaxNotes = 200;
  std::size_t unlisted_ = 0;
  [[noreturn]] static void Fail(const Path& p, const std::string& what) { throw DecodeError{p.Text() + ": " + what}; }

  std::string KindOf(const Value& v) const {
    if (v.IsNull()) return "null";
    if (const Primitive* p = v.AsPrimitive()) return "a " + std::string(nrbf::PrimitiveTypeName(p->type()));
    const Ref r = *v.AsRef();
    if (g_.GetString(r)) return "a text";
    if (const ClassT* c = g_.GetClass(r)) return "a " + c->layout.name + " record";
    if (g_.GetArray(r)) return "an array";
    return "a dangling reference";
  }

  // ---- members of primitive types

  // `fallback()`: the text of the value a missing member gets (built only when one is missing).
  template <class Fallback>
  const Primitive* PrimitiveMember(Rec& r, std::string_view name, PrimitiveType type, Fallback fallback) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to " + std::string(fallback()));
      return nullptr;
    }
    const Primitive* prim = v->AsPrimitive();
    if (!prim || prim->type() != type) {
      Fail(p, "expected " + std::string(nrbf::PrimitiveTypeName(type)) + ", found " + KindOf(*v));
    }
    return prim;
  }

  int Int(Rec& r, std::string_view name, int fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Int32, [&] { return std::to_string(fallback); });
    return p ? *p->AsInt32() : fallback;
  }
  bool Bool(Rec& r, std::string_view name, bool fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Boolean, [&] { return fallback ? "true" : "false"; });
    return p ? *p->AsBool() : fallback;
  }
  float Float(Rec& r, std::string_view name, float fallback) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::Single, [&] { return std::to_string(fallback); });
    return p ? *p->AsSingle() : fallback;
  }
  // A date outside the platform's range is brought to its nearest end.
  DateTime ToDate(const nrbf::DateTime& d, const Path& p) {
    DateTimeKind kind = DateTimeKind::Unspecified;
    if (d.kind == 1) kind = DateTimeKind::Utc;
    if (d.kind >= 2) kind = DateTimeKind::Local;
    std::int64_t ticks = d.ticks;
    if (!DateInRange(ticks)) {
      ticks = std::clamp<std::int64_t>(ticks, 0, kMaxDateTicks);
      Note(p, "date of " + std::to_string(d.ticks) + " ticks is outside the calendar; set to " + std::to_string(ticks));
    }
    return DateTime(ticks, kind);
  }
  DateTime Date(Rec& r, std::string_view name) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::DateTime, [] { return "the earliest date"; });
    return p ? ToDate(*p->AsDateTime(), Path{&r.path, name}) : DateTime();
  }
  ::TimeSpan Span(Rec& r, std::string_view name) {
    const Primitive* p = PrimitiveMember(r, name, PrimitiveType::TimeSpan, [] { return "zero"; });
    if (!p) return ::TimeSpan();
    const std::int64_t ticks = p->AsTimeSpan()->ticks;
    if (SpanInRange(ticks)) return ::TimeSpan(ticks);
    const std::int64_t to = std::clamp<std::int64_t>(ticks, -kMaxDateTicks, kMaxDateTicks);
    Note(Path{&r.path, name}, "span of " + std::to_string(ticks) + " ticks is out of range; set to " + std::to_string(to));
    return ::TimeSpan(to);
  }

  // `v` brought into `range`, noted when it was outside.
  int Bounded(const Path& p, int v, IntRange range) {
    if (range.Takes(v)) return v;
    const int to = std::clamp(v, range.lo, range.hi);
    Note(p, std::to_string(v) + " is out of range " + std::to_string(range.lo) + ".." + std::to_string(range.hi) +
                "; set to " + std::to_string(to));
    return to;
  }
  void Bounded(const Path& p, std::span<int> values, IntRange range) {
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = Bounded(Path{&p, "", long(i)}, values[i], range);
  }

  // An optional date: null, or a date held as a boxed value.
  std::optional<DateTime> OptDate(Rec& r, std::string_view name) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to none");
      return std::nullopt;
    }
    if (v->IsNull()) return std::nullopt;
    const Primitive* prim = v->AsPrimitive();
    if (!prim || prim->type() != PrimitiveType::DateTime) Fail(p, "expected a date or null, found " + KindOf(*v));
    return ToDate(*prim->AsDateTime(), p);
  }

  // A text, or nullptr for null (and a missing member, noted); the text lives in the graph.
  TextPtr Text(Rec& r, std::string_view name) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to no text");
      return nullptr;
    }
    return TextValue(*v, p);
  }
  TextPtr TextValue(const Value& v, const Path& p) {
    if (v.IsNull()) return nullptr;
    const TextPtr s = g_.StringOf(v);
    if (!s) Fail(p, "expected a text, found " + KindOf(v));
    return s;
  }

  // An enumeration value: the inline `value__` struct the platform writes, or a boxed Int32.
  int EnumValue(const Value& v, const Path& p) {
    if (const Primitive* prim = v.AsPrimitive()) {
      if (prim->type() == PrimitiveType::Int32) return *prim->AsInt32();
    } else if (const ClassT* c = g_.ClassOf(v)) {
      if (c->values.size() == 1 && c->layout.memberNames.size() == 1 && c->layout.memberNames[0] == "value__") {
        if (const Primitive* inner = c->values[0].AsPrimitive(); inner && inner->type() == PrimitiveType::Int32) {
          return *inner->AsInt32();
        }
      }
    }
    Fail(p, "expected an enumeration value, found " + KindOf(v));
  }

  // An enumeration member: its value, or nullopt when missing (noted) or null (for optional ones).
  std::optional<int> Enum(Rec& r, std::string_view name, bool optional) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to its first-run value");
      return std::nullopt;
    }
    if (v->IsNull()) {
      if (!optional) Note(p, "null; set to its first-run value");
      return std::nullopt;
    }
    return EnumValue(*v, p);
  }

  // ---- records, arrays and lists

  // The record a value holds, or null for null; a value of another kind is refused.
  const ClassT* RecordValue(const Value& v, const Path& p, std::string_view cls) {
    if (v.IsNull()) return nullptr;
    const ClassT* c = g_.ClassOf(v);
    if (!c || c->layout.name != cls) Fail(p, "expected a " + std::string(cls) + " record, found " + KindOf(v));
    return c;
  }

  template <class T, class Make>
  T Record(Rec& r, std::string_view name, std::string_view cls, Make firstRun) {
    const Value* v = r.Get(name);
    const Path p{&r.path, name};
    if (!v) {
      Note(p, "missing; set to a new record");
      return firstRun();
    }
    const ClassT* c = RecordValue(*v, p, cls);
    if (!c) {
      Note(p, "null; set to a new record");
      return firstRun();
    }
    return Decode<T>(*c, p);
  }

  // The array a member holds; null for a missing member (noted) or null (noted when `noteNull`).
  const ArrayT* ArrayMember(Rec& r, std::string_view name, const Path& p, bool noteNull) {
    const Value* v = r.Get(name);
    if (!v) {
      Note(p, "missing; set to its first-run value");
      return nullptr;
    }
    if (v->IsNull()) {
      if (noteNull) Note(p, "null; set to its first-run value");
      return nullptr;
    }
    const ArrayT* a = g_.ArrayOf(*v);
    if (!a) Fail(p, "expected an array, found " + KindOf(*v));
    return a;
  }

  // A fixed-size array of records: missing or null gives the first-run records, a short
  // one is filled up with them, a long one cut, a null entry replaced.
  template <class T, class Make>
  std::vector<T> FixedRecords(Rec& r, std::string_view name, std::string_view cls, int size, Make firstRun) {
    const Path p{&r.path, name};
    const ArrayT* a = ArrayMember(r, name, p, true);
    const std::size_t n = std::size_t(size);
    std::vector<T> out;
    out.reserve(n);
    if (a) {
      if (a->elements.size() != n) {
        Note(p, std::to_string(a->elements.size()) + " entries, " + std::to_string(n) + " expected; " +
                    (a->elements.size() < n ? "filled up with first-run records" : "the rest dropped"));
      }
      for (std::size_t i = 0; i < a->elements.size() && i < n; ++i) {
        const Path e{&p, "", long(i)};
        const ClassT* c = RecordValue(a->elements[i], e, cls);
        if (c) {
          out.push_back(Decode<T>(*c, e));
        } else {
          Note(e, "null; set to a first-run record");
          out.push_back(firstRun(i));
        }
      }
    }
    while (out.size() < n) out.push_back(firstRun(out.size()));
    return out;
  }

  // Primitive array entries of one type, or nullopt for null/missing.
  template <class T, class Get>
  std::optional<std::vector<T>> PrimitiveArray(Rec& r, std::string_view name, const Path& p, PrimitiveType type,
                                               Get get, bool noteNull) {
    const ArrayT* a = ArrayMember(r, name, p, noteNull);
    if (!a) return std::nullopt;
    std::vector<T> out;
    out.reserve(a->elements.size());
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      const Primitive* prim = a->elements[i].AsPrimitive();
      if (!prim || prim->type() != type) {
        const Path e{&p, "", long(i)};
        Fail(e, "expected " + std::string(nrbf::PrimitiveTypeName(type)) + ", found " + KindOf(a->elements[i]));
      }
      out.push_back(get(*prim));
    }
    return out;
  }

  // A fixed-size array of primitives: first-run entries where the file has none.
  template <class T, std::size_t N, class Get>
  std::array<T, N> FixedPrimitives(Rec& r, std::string_view name, PrimitiveType type, Get get,
                                   const std::array<T, N>& firstRun) {
    const Path p{&r.path, name};
    std::optional<std::vector<T>> values = PrimitiveArray<T>(r, name, p, type, get, true);
    std::array<T, N> out = firstRun;
    if (!values) return out;
    if (values->size() != N) {
      Note(p, std::to_string(values->size()) + " entries, " + std::to_string(N) + " expected; " +
                  (values->size() < N ? "filled up with first-run values" : "the rest dropped"));
    }
    for (std::size_t i = 0; i < N && i < values->size(); ++i) out[i] = (*values)[i];
    return out;
  }

  // A bool array of a fixed size; null or missing gives all false.
  std::vector<bool> FlagArray(Rec& r, std::string_view name, std::size_t size) {
    const Path p{&r.path, name};
    auto values = PrimitiveArray<bool>(
        r, name, p, PrimitiveType::Boolean, [](const Primitive& v) { return *v.AsBool(); }, true);
    if (!values) return std::vector<bool>(size, false);
    if (values->size() != size) {
      Note(p, std::to_string(values->size()) + " entries, " + std::to_string(size) + " expected; " +
                  (values->size() < size ? "filled up with false" : "the rest dropped"));
      values->resize(size, false);
    }
    return std::move(*values);
  }

  // The entries of a generic list, or nullopt for null or missing (noted).
  std::optional<std::span<const Value>> ListItems(Rec& r, std::string_view name, const Path& p) {
    const Value* v = r.Get(name);
    if (!v) {
      Note(p, "missing; set to an empty list");
      return std::nullopt;
    }
    if (v->IsNull()) {
      Note(p, "null; set to an empty list");
      return std::nullopt;
    }
    const ClassT* c = g_.ClassOf(*v);
    if (!c || !c->layout.name.starts_with(kListPrefix)) Fail(p, "expected a list, found " + KindOf(*v));
    const Value* items = c->Find("_items");
    const Value* size = c->Find("_size");
    const ArrayT* a = items ? g_.ArrayOf(*items) : nullptr;
    if (items && !items->IsNull() && !a) Fail(p, "the list's items are " + KindOf(*items) + ", not an array");
    const Primitive* sp = size ? size->AsPrimitive() : nullptr;
    if (!sp || sp->type() != PrimitiveType::Int32) Fail(p, "the list has no Int32 count");
    const std::size_t have = a ? a->elements.size() : 0;
    const std::int32_t count = *sp->AsInt32();
    std::size_t n = count < 0 ? 0 : std::size_t(count);
    if (n > have) {
      Note(p,
           "the list counts " + std::to_string(count) + " entries but holds " + std::to_string(have) + "; kept those");
      n = have;
    } else if (count < 0) {
      Note(p, "negative count " + std::to_string(count) + "; set to an empty list");
    }
    if (!a || n == 0) return std::span<const Value>();
    return std::span<const Value>(a->elements.data(), n);
  }

  std::vector<int> IntList(Rec& r, std::string_view name) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<int> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Primitive* prim = (*items)[i].AsPrimitive();
      if (!prim || prim->type() != PrimitiveType::Int32) {
        Fail(Path{&p, "", long(i)}, "expected Int32, found " + KindOf((*items)[i]));
      }
      out.push_back(*prim->AsInt32());
    }
    return out;
  }

  std::vector<std::string> TextList(Rec& r, std::string_view name) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<std::string> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Path e{&p, "", long(i)};
      const TextPtr s = TextValue((*items)[i], e);
      if (!s) {
        Note(e, "null; dropped");
        continue;
      }
      out.emplace_back(*s);
    }
    return out;
  }

  // Records of a list; null entries dropped. `decode` may return nullopt to drop an entry.
  template <class T, class F>
  std::vector<T> RecordList(Rec& r, std::string_view name, std::string_view cls, F decode) {
    const Path p{&r.path, name};
    auto items = ListItems(r, name, p);
    std::vector<T> out;
    if (!items) return out;
    out.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Path e{&p, "", long(i)};
      const ClassT* c = RecordValue((*items)[i], e, cls);
      if (!c) {
        Note(e, "null; dropped");
        continue;
      }
      if (std::optional<T> v = decode(*c, e, (*items)[i])) out.push_back(std::move(*v));
    }
    return out;
  }


  std::vector<std::shared_ptr<Relic>> Relics(Rec& r, std::string_view name) {
    std::unordered_map<std::uint32_t, std::shared_ptr<Relic>> byObject;  // a relic stored once is one relic
    return RecordList<std::shared_ptr<Relic>>(
        r, name, "Relic",
        [&](const ClassT& c, const Path& e, const Value& v) -> std::optional<std::shared_ptr<Relic>> {
          const std::uint32_t id = v.AsRef()->index;
          auto it = byObject.find(id);
          if (it == byObject.end()) it = byObject.emplace(id, std::make_shared<Relic>(Decode<Relic>(c, e))).first;
          return it->second;
        });
  }

  // A record of a described class: its table's members over a new record (New(), or Blank()
  // where the table gives one), then the class's own check of the whole (Finish), if it has one.
  template <class T>
  T Decode(const ClassT& c, const Path& p) {
    Rec r{c, p, 0, c.values.size() == c.layout.memberNames.size() && InTableOrder<T>(c.layout)};
    T rec = [] {
      if constexpr (requires { Saved<T>::Blank(); }) {
        return Saved<T>::Blank();
      } else {
        return Saved<T>::New();
      }
    }();
    std::apply([&](const auto&... f) { (f.Read(*this, r, rec), ...); }, Saved<T>::Fields());
    if constexpr (requires { Saved<T>::Finish(*this, rec, p); }) Saved<T>::Finish(*this, rec, p);
    return rec;
  }

  // Whether a layout lists exactly T's members in table order; the answer for the last
  // layouts seen is kept (the records of a file share a few layouts).
  template <class T>
  bool InTableOrder(const nrbf::ClassLayout& l) {
    auto& known = orderKnown_[(reinterpret_cast<std::uintptr_t>(&l) >> 4) & 15];
    if (known.first == &l) return known.second;
    bool same = true;
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((same = same && i < l.memberNames.size() && l.memberNames[i++] == f.name), ...); },
               Saved<T>::Fields());
    same = same && i == l.memberNames.size();
    known = {&l, same};
    return same;
  }

  const G& g_;
  std::vector<std::string>& repairs_;
  std::pair<const nrbf::ClassLayout*, bool> orderKnown_[16] = {};
};

// The values an enumeration member accepts, and what the load says of another one
// ("unknown prize type 9; set to COINS"); a missing or null one keeps the new record's.
struct EnumRange {
  int first = 0, last = -1;  // last < first: every value is taken
  const char* what = "";
  const char* instead = "";
  bool Takes(int v) const { return last < first || (v >= first && v <= last); }
};

// ---------------------------------------------------------------- reading straight from the stream

// The reading a load tries first: along the tables, straight from the bytes into the final
// records, for a stream laid out as our encoder and the platform write a save (our layouts
// exactly, every object right after the ones before it in the order it was first referred
// to, texts inline where first met) and holding nothing the load would mend. Anything else
// (another layout, an order or a sharing of objects we do not write, a value to mend) throws
// NotDirect, and the load reads the stream through a document instead, which takes every
// form the reader does and mends what it must. What this reading takes, the document
// reading takes too and gives the same records from.
struct NotDirect {};

class Direct {
 public:
  explicit Direct(std::span<const std::uint8_t> bytes) : s_(bytes) {
    // A record takes 20 bytes or more in the streams the platform writes: room for those.
    const std::size_t expected = bytes.size() / 32 + 16;
    ids_.resize(bytes.size() / 8 + 64);  // room for ids up to one per 16 bytes
    queue_.reserve(expected);
    texts_.reserve(expected);
  }

  DatosAGuardar Root();

  // ---- what the member kinds call

  void Need(bool ok) const {
    if (!ok) [[unlikely]] Leave();
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void Leave() { throw NotDirect{}; }
  // Anything to mend leaves the direct reading (the document reading notes it).
  [[noreturn]] void Note(const Path&, const std::string&) const { throw NotDirect{}; }

  nrbf::StreamReader& s() { return s_; }

  std::int32_t Int() {
    std::int32_t v = 0;
    Need(s_.Int32(v));
    return v;
  }
  bool Bool() {
    bool v = false;
    Need(s_.Bool(v));
    return v;
  }
  float Float() {
    float v = 0;
    Need(s_.Single(v));
    return v;
  }
  DateTime Date() {
    std::uint64_t bits = 0;
    Need(s_.Bits64(bits));
    return ToDate(nrbf::DateTime::FromBits(bits));
  }
  ::TimeSpan Span() {
    std::uint64_t bits = 0;
    Need(s_.Bits64(bits));
    const auto ticks = static_cast<std::int64_t>(bits);
    Need(SpanInRange(ticks));
    return ::TimeSpan(ticks);
  }
  int Int(IntRange range) {
    const int v = Int();
    Need(range.Takes(v));
    return v;
  }
  std::optional<DateTime> OptDate() {
    if (s_.Peek() == nrbf::StreamReader::Next::Null) {
      Need(s_.Null());
      return std::nullopt;
    }
    std::uint64_t bits = 0;
    Need(s_.Boxed(PrimitiveType::DateTime, bits));
    return ToDate(nrbf::DateTime::FromBits(bits));
  }
  DateTime ToDate(const nrbf::DateTime& d) const {
    Need(DateInRange(d.ticks));
    DateTimeKind kind = DateTimeKind::Unspecified;
    if (d.kind == 1) kind = DateTimeKind::Utc;
    if (d.kind >= 2) kind = DateTimeKind::Local;
    return DateTime(d.ticks, kind);
  }

  // A text: a string record, or a reference to one met before; false for null.
  bool Text(std::string_view& out) {
    std::int32_t id = 0;
    switch (s_.Peek()) {
      case nrbf::StreamReader::Next::Null:
        Need(s_.Null());
        return false;
      case nrbf::StreamReader::Next::String:
        Need(s_.String(id, out));
        Define(id, Kind::Text, texts_.size());
        texts_.push_back(out);
        return true;
      case nrbf::StreamReader::Next::Reference: {
        Need(s_.Reference(id));
        const Entry& e = At(id);
        Need(e.kind == Kind::Text);
        out = texts_[e.index];
        return true;
      }
      default:
        throw NotDirect{};
    }
  }
  // A text that must not be null (an entry of a table or list).
  std::string_view SomeText() {
    std::string_view s;
    Need(Text(s));
    return s;
  }

  // An enumeration value: the inline `value__` struct, within `range`.
  int EnumValue(const EnumClass& c, const EnumRange& range) {
    std::int32_t id = 0;
    const ClassLayout* layout = &c.layout;
    const ClassLayout* matched = nullptr;
    Need(s_.Class(std::span(&layout, 1), id, matched));
    Define(id, Kind::Other, 0);
    const int v = Int();
    Need(range.Takes(v));
    return v;
  }
  // The same, or nullopt for null.
  std::optional<int> OptEnumValue(const EnumClass& c, const EnumRange& range) {
    if (s_.Peek() == nrbf::StreamReader::Next::Null) {
      Need(s_.Null());
      return std::nullopt;
    }
    return EnumValue(c, range);
  }

  // A reference to an object not met yet, read in its turn by `Body::Read(direct, object, id)`.
  struct Pending {
    void (*read)(Direct&, const Pending&);
    void* object;
    std::int32_t id;
    std::uint32_t count = 0;    // entries a list holds (its items' reader), or a fixed size
    const void* aux = nullptr;  // what the body needs besides (a list's drop rule)
  };
  template <class Body, class X>
  std::size_t Later(X& object, const void* aux = nullptr) {
    std::int32_t id = 0;
    Need(s_.Reference(id));
    return Queue<Body>(id, object, aux, Entry{Kind::Pending});
  }
  void SetCount(std::size_t pending, std::size_t count) { queue_[pending].count = std::uint32_t(count); }

  // A record of a described class, in place: its class record (one of its layouts, under
  // the id it was referred to by), then its members in table order.
  template <class T>
  void Record(T& rec, std::int32_t id) {
    std::int32_t got = 0;
    const ClassLayout* matched = nullptr;
    Need(s_.Class(CandidatesOf<T>(), got, matched) && got == id);
    std::apply([&](const auto&... f) { (f.ReadDirect(*this, rec), ...); }, Saved<T>::Fields());
    const Path none{};
    if constexpr (requires { Saved<T>::Finish(*this, rec, none); }) {
      // The class's check sees the whole record: its lists come later in the stream.
      finishes_.push_back({[](Direct& d, void* r) { Saved<T>::Finish(d, *static_cast<T*>(r), Path{}); }, &rec});
    }
  }
  template <class T>
  static T Fresh() {
    if constexpr (requires { Saved<T>::Blank(); }) {
      return Saved<T>::Blank();
    } else {
      return Saved<T>::New();
    }
  }

  // ---- the bodies of referred objects

  template <class T>
  struct RecordBody {
    static void Read(Direct& d, T& rec, const Pending& p) { d.Record(rec, p.id); }
  };

  // A fixed-size array of records, every entry there.
  template <class T>
  struct RecordsBody {
    static void Read(Direct& d, std::vector<T>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.BinaryArray(LayoutsOf<T>().element, id, length) && id == p.id && length == p.count);
      out.clear();
      out.reserve(length);
      for (std::size_t i = 0; i < length; ++i) out.push_back(Fresh<T>());
      for (T& rec : out) d.Later<RecordBody<T>>(rec);
    }
  };

  // Primitive values of a fixed count.
  template <class V>
  struct PrimitivesBody {
    static void Read(Direct& d, V& out, const Pending& p) {
      using E = std::remove_cvref_t<decltype(out[0])>;
      constexpr bool ints = std::is_same_v<E, int>;
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.PrimitiveArray(ints ? PrimitiveType::Int32 : PrimitiveType::Boolean, id, length) && id == p.id &&
             length == p.count);
      if constexpr (requires { out.resize(length); }) out.resize(length);
      for (std::size_t i = 0; i < length; ++i) {
        if constexpr (ints) {
          out[i] = d.Int(*static_cast<const IntRange*>(p.aux));
        } else {
          out[i] = d.Bool();
        }
      }
    }
  };

  // Texts of a fixed count, none null.
  template <std::size_t N>
  struct TextsBody {
    static void Read(Direct& d, std::array<std::string, N>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.StringArray(id, length) && id == p.id && length == N);
      for (std::string& s : out) s = d.SomeText();
    }
  };

  // Enumeration values of a fixed count, none null.
  template <class E, std::size_t N>
  struct EnumsBody {
    static void Read(Direct& d, std::array<E, N>& out, const Pending& p) {
      const EnumClass& c = EnumClassOf<E>();
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.BinaryArray(c.type, id, length) && id == p.id && length == N);
      const auto& range = *static_cast<const EnumRange*>(p.aux);
      for (E& v : out) v = E(d.EnumValue(c, range));
    }
  };

  // A List`1 record: its items array (read later, or shared with other empty lists), its
  // count, its version. `Items::Read` reads the array into the list's vector.
  template <class Items, class V>
  struct ListBody {
    static void Read(Direct& d, V& out, const Pending& p) {
      const ClassLayout* layout = &Items::Class().layout;
      const ClassLayout* matched = nullptr;
      std::int32_t id = 0;
      d.Need(d.s_.Class(std::span(&layout, 1), id, matched) && id == p.id);
      std::optional<std::size_t> pending;
      bool empty = false;  // null items, or an array other lists share
      switch (d.s_.Peek()) {
        case nrbf::StreamReader::Next::Null:
          d.Need(d.s_.Null());
          empty = true;
          break;
        case nrbf::StreamReader::Next::Reference: {
          std::int32_t items = 0;
          d.Need(d.s_.Reference(items));
          const Entry& e = d.At(items);
          if (e.kind == Kind::None) {
            pending = d.Queue<Items>(items, out, p.aux, Entry{Kind::Items, std::uint32_t(d.itemLists_.size())});
            d.itemLists_.push_back(&Items::Class());
          } else {
            d.Need(e.kind == Kind::Items && d.itemLists_[e.index] == &Items::Class());
            empty = true;
          }
          break;
        }
        default:
          throw NotDirect{};
      }
      const int size = d.Int();
      d.Int();  // _version
      d.Need(size >= 0 && (!empty || size == 0) && std::size_t(size) <= d.s_.left());
      out.clear();
      if (pending) d.SetCount(*pending, std::size_t(size));
    }
  };

  // The items of a list of Int32.
  struct IntItems {
    static const ListClass& Class() { return IntListClass(); }
    static void Read(Direct& d, std::vector<int>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.PrimitiveArray(PrimitiveType::Int32, id, length) && id == p.id && p.count <= length);
      out.resize(p.count);
      for (int& v : out) v = d.Int(*static_cast<const IntRange*>(p.aux));
      for (std::size_t i = p.count; i < length; ++i) d.Int();
    }
  };
  // After a list's entries, the padding of its items array: nulls only.
  void NullPadding(std::size_t left) {
    while (left > 0) {
      std::size_t n = 0;
      Need(s_.Nulls(left, n));
      left -= n;
    }
  }
  struct TextItems {
    static const ListClass& Class() { return TextListClass(); }
    static void Read(Direct& d, std::vector<std::string>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.StringArray(id, length) && id == p.id && p.count <= length);
      out.reserve(p.count);
      for (std::size_t i = 0; i < p.count; ++i) out.emplace_back(d.SomeText());
      d.NullPadding(length - p.count);
    }
  };
  // The items of a list of records, each read in its turn; `p.aux`: the rule that would
  // drop an entry (an entry it drops leaves the direct reading).
  template <class T>
  struct RecordItems {
    static const ListClass& Class() { return RecordListClass<T>(Saved<T>::kName); }
    static void Read(Direct& d, std::vector<T>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.BinaryArray(Class().element, id, length) && id == p.id && p.count <= length);
      out.reserve(p.count);
      for (std::size_t i = 0; i < p.count; ++i) out.push_back(Fresh<T>());
      for (T& rec : out) d.Later<Checked<T>>(rec, p.aux);
      d.NullPadding(length - p.count);
    }
  };
  template <class T>
  struct Checked {
    static void Read(Direct& d, T& rec, const Pending& p) {
      d.Record(rec, p.id);
      using Drop = std::string (*)(const T&);
      const Drop drop = p.aux ? *static_cast<const Drop*>(p.aux) : nullptr;
      if (drop) d.Need(drop(rec).empty());
    }
  };
  // The relics: a relic referred to twice is one relic.
  struct RelicItems {
    static const ListClass& Class() { return RecordListClass<Relic>("Relic"); }
    static void Read(Direct& d, std::vector<std::shared_ptr<Relic>>& out, const Pending& p) {
      std::int32_t id = 0;
      std::size_t length = 0;
      d.Need(d.s_.BinaryArray(Class().element, id, length) && id == p.id && p.count <= length);
      out.reserve(p.count);
      for (std::size_t i = 0; i < p.count; ++i) {
        std::int32_t relic = 0;
        d.Need(d.s_.Reference(relic));
        if (const Entry& e = d.At(relic); e.kind == Kind::Relic) {
          out.push_back(d.relics_[e.index]);
          continue;
        }
        auto r = std::make_shared<Relic>(Fresh<Relic>());
        d.Queue<RecordBody<Relic>>(relic, *r, nullptr, Entry{Kind::Relic, std::uint32_t(d.relics_.size())});
        d.relics_.push_back(r);
        out.push_back(std::move(r));
      }
      d.NullPadding(length - p.count);
    }
  };

 private:
  enum class Kind : std::uint8_t { None, Pending, Text, Relic, Items, Other };
  struct Entry {
    Kind kind = Kind::None;
    std::uint32_t index = 0;  // Text, Relic, Items: where it is kept
  };

  // The entry of an id: ids near zero (every stream the platform writes) folded to
  // 0, 1, 2, ... (1 -> 0, -1 -> 1, 2 -> 2, ...); others leave the direct reading.
  // The table never holds a slot past the bound Grow checks, so a slot within it needs no
  // check (id 0 folds to the largest slot, never within it).
  Entry& At(std::int32_t id) {
    const std::int64_t v = id;
    const std::uint64_t slot = v > 0 ? std::uint64_t(2 * (v - 1)) : std::uint64_t(-2 * v - 1);
    if (slot < ids_.size()) [[likely]] return ids_[slot];
    return Grow(id, slot);
  }
  [[gnu::noinline]] Entry& Grow(std::int32_t id, std::uint64_t slot) {
    const std::uint64_t last = std::uint64_t(s_.offset() + s_.left()) + 64;  // slots taken: below this
    Need(id != 0 && slot < last);
    ids_.resize(std::size_t(std::min<std::uint64_t>(std::max<std::uint64_t>(slot + 1, 2 * ids_.size()), last)));
    return ids_[slot];
  }
  // An object defined here: its id must be new.
  void Define(std::int32_t id, Kind kind, std::size_t index) {
    Entry& e = At(id);
    Need(e.kind == Kind::None);
    e = Entry{kind, std::uint32_t(index)};
  }
  // Queues the object an id refers to (it must be new), read in its turn by Body::Read.
  template <class Body, class X>
  std::size_t Queue(std::int32_t id, X& object, const void* aux, Entry entry) {
    Entry& e = At(id);
    Need(e.kind == Kind::None);
    e = entry;
    queue_.push_back(Pending{[](Direct& d, const Pending& p) { Body::Read(d, *static_cast<X*>(p.object), p); },
                             &object, id, 0, aux});
    return queue_.size() - 1;
  }

  template <class T>
  static std::span<const ClassLayout* const> CandidatesOf() {
    static const std::vector<const ClassLayout*> layouts = [] {
      std::vector<const ClassLayout*> v;
      for (const ClassLayout& l : LayoutsOf<T>().variants) v.push_back(&l);
      return v;
    }();
    return layouts;
  }

  nrbf::StreamReader s_;
  std::vector<Entry> ids_;
  std::vector<Pending> queue_;  // objects referred to, in the order they must come
  std::vector<std::string_view> texts_;
  std::vector<std::shared_ptr<Relic>> relics_;
  std::vector<const ListClass*> itemLists_;  // of the items arrays met, by their entries' index
  std::vector<std::pair<void (*)(Direct&, void*), void*>> finishes_;
};

// ---------------------------------------------------------------- member kinds
//
// Each kind knows, for a member `m` of a record class C: its declared type (Declared), how
// it is written (Write), read and mended (Read), and its first-run value (FirstRun). A kind
// whose declared type follows its value (kVaries) also says which one a record needs (Alt).

// Int32, Boolean and Single members. A missing one gets `first` when given, else the value
// `dependent` computes from the members read before it, else the new record's value. An
// Int32 member has its range (`.In(lo, hi)`; a table without one does not compile).
template <class C, class T>
struct NumberField : Plain {
  static constexpr bool kNeedsRange = std::is_same_v<T, int>;
  std::string_view name;
  T C::*m;
  T first{};
  bool hasFirst = false;
  T (*dependent)(const C&) = nullptr;
  IntRange range{};
  bool ranged = false;

  constexpr NumberField In(int lo, int hi) const {
    NumberField f = *this;
    f.range = IntRange{lo, hi};
    f.ranged = true;
    return f;
  }

  T FirstValue(const C& rec) const { return dependent ? dependent(rec) : hasFirst ? first : rec.*m; }
  MemberType Declared(bool) const {
    if constexpr (std::is_same_v<T, int>) return Types::Get().int32;
    if constexpr (std::is_same_v<T, bool>) return Types::Get().boolean;
    if constexpr (std::is_same_v<T, float>) return Types::Get().single;
  }
  void Write(Encoder& e, const C& rec) const {
    if constexpr (std::is_same_v<T, int>) e.w().Int32(rec.*m);
    if constexpr (std::is_same_v<T, bool>) e.w().Bool(rec.*m);
    if constexpr (std::is_same_v<T, float>) e.w().Single(rec.*m);
  }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    const T fallback = FirstValue(rec);
    if constexpr (std::is_same_v<T, int>) rec.*m = d.Bounded(Path{&r.path, name}, d.Int(r, name, fallback), range);
    if constexpr (std::is_same_v<T, bool>) rec.*m = d.Bool(r, name, fallback);
    if constexpr (std::is_same_v<T, float>) rec.*m = d.Float(r, name, fallback);
  }
  void ReadDirect(Direct& d, C& rec) const {
    if constexpr (std::is_same_v<T, int>) rec.*m = d.Int(range);
    if constexpr (std::is_same_v<T, bool>) rec.*m = d.Bool();
    if constexpr (std::is_same_v<T, float>) rec.*m = d.Float();
  }
  void FirstRun(C& rec) const { rec.*m = FirstValue(rec); }
};

template <class C, class T>
constexpr NumberField<C, T> Number(const char* name, T C::*m) {
  return {{}, name, m};
}
template <class C, class T>
constexpr NumberField<C, T> Number(const char* name, T C::*m, std::type_identity_t<T> first) {
  return {{}, name, m, first, true};
}
template <class C, class T>
constexpr NumberField<C, T> Number(const char* name, T C::*m, T (*dependent)(const C&)) {
  return {{}, name, m, T{}, false, dependent};
}

// A DateTime member; a missing one is the earliest date.
template <class C>
struct DateField : Plain {
  std::string_view name;
  DateTime C::*m;
  MemberType Declared(bool) const { return Types::Get().date; }
  void Write(Encoder& e, const C& rec) const { e.w().DateTime(Encoder::Date(rec.*m)); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.Date(r, name); }
  void ReadDirect(Direct& d, C& rec) const { rec.*m = d.Date(); }
};
template <class C>
constexpr DateField<C> Date(const char* name, DateTime C::*m) {
  return {{}, name, m};
}

// A TimeSpan member; a missing one is zero.
template <class C>
struct SpanField : Plain {
  std::string_view name;
  ::TimeSpan C::*m;
  MemberType Declared(bool) const { return Types::Get().span; }
  void Write(Encoder& e, const C& rec) const { e.w().TimeSpan(nrbf::TimeSpan{(rec.*m).ticks}); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.Span(r, name); }
  void ReadDirect(Direct& d, C& rec) const { rec.*m = d.Span(); }
};
template <class C>
constexpr SpanField<C> Span(const char* name, ::TimeSpan C::*m) {
  return {{}, name, m};
}

// An optional date: declared as a boxed date when it has one, else as the optional type.
template <class C>
struct OptDateField {
  static constexpr bool kVaries = true;
  std::string_view name;
  std::optional<DateTime> C::*m;
  bool Alt(const C& rec) const { return (rec.*m).has_value(); }
  MemberType Declared(bool has) const { return has ? Types::Get().boxedDate : Types::Get().optDate; }
  void Write(Encoder& e, const C& rec) const {
    if (rec.*m) {
      e.w().BoxedDateTime(Encoder::Date(*(rec.*m)));
    } else {
      e.w().Null();
    }
  }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.OptDate(r, name); }
  void ReadDirect(Direct& d, C& rec) const { rec.*m = d.OptDate(); }
};
template <class C>
constexpr OptDateField<C> OptDate(const char* name, std::optional<DateTime> C::*m) {
  return {name, m};
}

// A text; null or missing reads as "". Texts that are not valid UTF-8 are stored with U+FFFD
// in place of the bad bytes.
template <class C>
struct TextField : Plain {
  std::string_view name;
  std::string C::*m;
  MemberType Declared(bool) const { return Types::Get().text; }
  void Write(Encoder& e, const C& rec) const { e.Text(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    const auto s = d.Text(r, name);
    if (s) {
      rec.*m = *s;
    } else {
      (rec.*m).clear();
    }
  }
  void ReadDirect(Direct& d, C& rec) const {
    std::string_view s;
    if (d.Text(s)) {
      (rec.*m).assign(s);
    } else {
      (rec.*m).clear();
    }
  }
};
template <class C>
constexpr TextField<C> Text(const char* name, std::string C::*m) {
  return {{}, name, m};
}

// An optional text: none is stored as null.
template <class C>
struct OptTextField : Plain {
  std::string_view name;
  std::optional<std::string> C::*m;
  MemberType Declared(bool) const { return Types::Get().text; }
  void Write(Encoder& e, const C& rec) const {
    if (rec.*m) {
      e.Text(*(rec.*m));
    } else {
      e.w().Null();
    }
  }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    const auto s = d.Text(r, name);
    rec.*m = s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
  }
  void ReadDirect(Direct& d, C& rec) const {
    std::string_view s;
    if (d.Text(s)) {
      (rec.*m).emplace(s);
    } else {
      (rec.*m).reset();
    }
  }
};
template <class C>
constexpr OptTextField<C> OptText(const char* name, std::optional<std::string> C::*m) {
  return {{}, name, m};
}

template <class C, class E>
struct EnumField : Plain {
  std::string_view name;
  E C::*m;
  EnumRange range;
  MemberType Declared(bool) const { return EnumClassOf<E>().type; }
  void Write(Encoder& e, const C& rec) const { e.Enum(EnumClassOf<E>(), int(rec.*m)); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    if (std::optional<int> t = d.Enum(r, name, false)) {
      if (range.Takes(*t)) {
        rec.*m = E(*t);
      } else {
        d.Note(Path{&r.path, name}, "unknown " + std::string(range.what) + " " + std::to_string(*t) + "; " + range.instead);
      }
    }
  }
  void ReadDirect(Direct& d, C& rec) const { rec.*m = E(d.EnumValue(EnumClassOf<E>(), range)); }
};
template <class C, class E>
constexpr EnumField<C, E> Enum(const char* name, E C::*m, EnumRange range = {}) {
  return {{}, name, m, range};
}

// An optional enumeration: declared as the enumeration when it has a value, else as the
// optional type; null reads as none.
template <class C, class E>
struct OptEnumField {
  static constexpr bool kVaries = true;
  std::string_view name;
  std::optional<E> C::*m;
  EnumRange range;
  bool Alt(const C& rec) const { return (rec.*m).has_value(); }
  MemberType Declared(bool has) const { return has ? EnumClassOf<E>().type : EnumClassOf<E>().optional; }
  void Write(Encoder& e, const C& rec) const {
    if (rec.*m) {
      e.Enum(EnumClassOf<E>(), int(*(rec.*m)));
    } else {
      e.w().Null();
    }
  }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    if (std::optional<int> a = d.Enum(r, name, true)) {
      if (range.Takes(*a)) {
        rec.*m = E(*a);
      } else {
        d.Note(Path{&r.path, name}, "unknown " + std::string(range.what) + " " + std::to_string(*a) + "; " + range.instead);
      }
    }
  }
  void ReadDirect(Direct& d, C& rec) const {
    if (std::optional<int> a = d.OptEnumValue(EnumClassOf<E>(), range)) rec.*m = E(*a);
  }
};
template <class C, class E>
constexpr OptEnumField<C, E> OptEnum(const char* name, std::optional<E> C::*m, EnumRange range) {
  return {name, m, range};
}

// A fixed number of enumeration values (an array of the enumeration class); entries the
// file lacks, holds as null or out of range keep the new record's.
template <class E, std::size_t N>
struct EnumsBody {
  static void Write(Encoder& e, const std::array<E, N>& values, std::int32_t id) {
    const EnumClass& c = EnumClassOf<E>();
    e.w().BinaryArray(id, c.type, N);
    for (E v : values) e.Enum(c, int(v));
  }
};

template <class C, class E, std::size_t N>
struct EnumsField : Plain {
  std::string_view name;
  std::array<E, N> C::*m;
  EnumRange range;
  MemberType Declared(bool) const { return OfOurs(std::string(EnumClassOf<E>().name) + "[]"); }
  void Write(Encoder& e, const C& rec) const { e.Later<EnumsBody<E, N>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    const Path tp{&r.path, name};
    const auto* a = d.ArrayMember(r, name, tp, true);
    if (!a) return;
    auto& out = rec.*m;
    if (a->elements.size() != N) {
      d.Note(tp, std::to_string(a->elements.size()) + " entries, " + std::to_string(N) + " expected; " +
                     (a->elements.size() < N ? "filled up with first-run values" : "the rest dropped"));
    }
    for (std::size_t i = 0; i < a->elements.size() && i < N; ++i) {
      const Path e{&tp, "", long(i)};
      if (a->elements[i].IsNull()) {
        d.Note(e, "null; set to its first-run value");
        continue;
      }
      const int t = d.EnumValue(a->elements[i], e);
      if (range.Takes(t)) {
        out[i] = E(t);
      } else {
        d.Note(e, "unknown " + std::string(range.what) + " " + std::to_string(t) + "; set to its first-run value");
      }
    }
  }
  void ReadDirect(Direct& d, C& rec) const { d.SetCount(d.Later<Direct::EnumsBody<E, N>>(rec.*m, &range), N); }
};
template <class C, class E, std::size_t N>
constexpr EnumsField<C, E, N> Enums(const char* name, std::array<E, N> C::*m, EnumRange range) {
  return {{}, name, m, range};
}

// A fixed number of Int32 or Boolean values; entries the file lacks keep the new record's.
template <class T, std::size_t N>
struct PrimitivesBody {
  static void Write(Encoder& e, const std::array<T, N>& values, std::int32_t id) {
    if constexpr (std::is_same_v<T, int>) {
      e.w().PrimitiveArray(id, PrimitiveType::Int32, N);
      for (int v : values) e.w().Int32(v);
    } else {
      e.w().PrimitiveArray(id, PrimitiveType::Boolean, N);
      for (bool v : values) e.w().Bool(v);
    }
  }
};

template <class C, class T, std::size_t N>
struct PrimitivesField : Plain {
  static constexpr bool kNeedsRange = std::is_same_v<T, int>;
  std::string_view name;
  std::array<T, N> C::*m;
  IntRange range{};  // of each entry
  bool ranged = false;

  constexpr PrimitivesField In(int lo, int hi) const {
    PrimitivesField f = *this;
    f.range = IntRange{lo, hi};
    f.ranged = true;
    return f;
  }
  MemberType Declared(bool) const { return std::is_same_v<T, int> ? Types::Get().intArray : Types::Get().boolArray; }
  void Write(Encoder& e, const C& rec) const { e.Later<PrimitivesBody<T, N>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    if constexpr (std::is_same_v<T, int>) {
      rec.*m = d.FixedPrimitives(r, name, PrimitiveType::Int32, [](const Primitive& v) { return *v.AsInt32(); }, rec.*m);
      d.Bounded(Path{&r.path, name}, std::span<int>(rec.*m), range);
    } else {
      rec.*m = d.FixedPrimitives(r, name, PrimitiveType::Boolean, [](const Primitive& v) { return *v.AsBool(); }, rec.*m);
    }
  }
  void ReadDirect(Direct& d, C& rec) const {
    d.SetCount(d.Later<Direct::PrimitivesBody<std::array<T, N>>>(rec.*m, &range), N);
  }
};
template <class C, class T, std::size_t N>
constexpr PrimitivesField<C, T, N> Primitives(const char* name, std::array<T, N> C::*m) {
  return {{}, name, m};
}

// Flags of a fixed count; null or missing gives all false.
struct FlagsBody {
  static void Write(Encoder& e, const std::vector<bool>& values, std::int32_t id) {
    e.w().PrimitiveArray(id, PrimitiveType::Boolean, values.size());
    for (bool v : values) e.w().Bool(v);
  }
};

template <class C>
struct FlagsField : Plain {
  std::string_view name;
  std::vector<bool> C::*m;
  std::size_t size;
  MemberType Declared(bool) const { return Types::Get().boolArray; }
  void Write(Encoder& e, const C& rec) const { e.Later<FlagsBody>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.FlagArray(r, name, size); }
  void ReadDirect(Direct& d, C& rec) const {
    d.SetCount(d.Later<Direct::PrimitivesBody<std::vector<bool>>>(rec.*m), size);
  }
};
template <class C>
constexpr FlagsField<C> Flags(const char* name, std::vector<bool> C::*m, std::size_t size) {
  return {{}, name, m, size};
}

// A fixed number of texts; entries the file lacks or holds as null keep the built-in ones.
template <std::size_t N>
struct TextsBody {
  static void Write(Encoder& e, const std::array<std::string, N>& values, std::int32_t id) {
    e.w().StringArray(id, N);
    for (const std::string& v : values) e.Text(v);
  }
};

// A fixed-size table of texts with built-in values: missing or null gives the built-in
// table, a short one is filled up from it, a long one cut, a null entry replaced.
template <class C, std::size_t N>
struct TextsField : Plain {
  std::string_view name;
  std::array<std::string, N> C::*m;
  const std::array<std::string, N>& (*builtIn)();
  MemberType Declared(bool) const { return Types::Get().textArray; }
  void Write(Encoder& e, const C& rec) const { e.Later<TextsBody<N>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    const Path tp{&r.path, name};
    auto& table = rec.*m;
    const auto* a = d.ArrayMember(r, name, tp, true);
    if (!a) {
      table = builtIn();
      return;
    }
    if (a->elements.size() != N) {
      d.Note(tp, std::to_string(a->elements.size()) + " entries, " + std::to_string(N) + " expected; " +
                     (a->elements.size() < N ? "filled up with the built-in texts" : "the rest dropped"));
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= a->elements.size()) {
        table[i] = builtIn()[i];
      } else if (const auto s = d.TextValue(a->elements[i], Path{&tp, "", long(i)})) {
        table[i] = *s;
      } else {
        d.Note(Path{&tp, "", long(i)}, "null; set to the built-in text");
        table[i] = builtIn()[i];
      }
    }
  }
  void ReadDirect(Direct& d, C& rec) const { d.Later<Direct::TextsBody<N>>(rec.*m); }
};
template <class C, std::size_t N>
constexpr TextsField<C, N> Texts(const char* name, std::array<std::string, N> C::*m,
                                 const std::array<std::string, N>& (*builtIn)()) {
  return {{}, name, m, builtIn};
}

// Lists: List<Int32>, List<String>, List<record> and the relics (List<Relic>, a relic held
// twice stored once). Null or missing reads as empty; null entries are dropped.
struct IntListKind {
  static constexpr bool kZeroPadding = true;
  static const ListClass& Class() { return IntListClass(); }
  static std::size_t Items(Encoder& e, const std::vector<int>& items) {
    for (int v : items) e.w().Int32(v);
    return 0;
  }
};
struct TextListKind {
  static constexpr bool kZeroPadding = false;
  static const ListClass& Class() { return TextListClass(); }
  static std::size_t Items(Encoder& e, const std::vector<std::string>& items) {
    for (const std::string& v : items) e.Text(v);
    return 0;
  }
};
template <class T>
struct RecordListKind {
  static constexpr bool kZeroPadding = false;
  static const ListClass& Class() { return RecordListClass<T>(Saved<T>::kName); }
  static std::size_t Items(Encoder& e, const std::vector<T>& items) {
    for (const T& v : items) e.Later<RecordBody<T>>(v);
    return 0;
  }
};
struct RelicListKind {
  static constexpr bool kZeroPadding = false;
  static const ListClass& Class() { return RecordListClass<Relic>("Relic"); }
  static std::size_t Items(Encoder& e, const std::vector<std::shared_ptr<Relic>>& items) {
    std::unordered_map<const Relic*, std::int32_t> seen;
    std::size_t nulls = 0;
    for (const auto& relic : items) {
      if (!relic) {
        ++nulls;
        continue;
      }
      e.w().Nulls(nulls);
      nulls = 0;
      if (auto it = seen.find(relic.get()); it != seen.end()) {
        e.w().Reference(it->second);
      } else {
        e.Later<RecordBody<Relic>>(*relic);
        seen.emplace(relic.get(), e.LastId());
      }
    }
    return nulls;
  }
};

template <class C>
struct IntListField : Plain {
  static constexpr bool kNeedsRange = true;
  std::string_view name;
  std::vector<int> C::*m;
  IntRange range{};  // of each entry
  bool ranged = false;

  constexpr IntListField In(int lo, int hi) const {
    IntListField f = *this;
    f.range = IntRange{lo, hi};
    f.ranged = true;
    return f;
  }
  MemberType Declared(bool) const { return IntListClass().type; }
  void Write(Encoder& e, const C& rec) const { e.List<IntListKind>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    rec.*m = d.IntList(r, name);
    d.Bounded(Path{&r.path, name}, std::span<int>(rec.*m), range);
  }
  void ReadDirect(Direct& d, C& rec) const {
    d.Later<Direct::ListBody<Direct::IntItems, std::vector<int>>>(rec.*m, &range);
  }
};
template <class C>
constexpr IntListField<C> IntList(const char* name, std::vector<int> C::*m) {
  return {{}, name, m};
}

template <class C>
struct TextListField : Plain {
  std::string_view name;
  std::vector<std::string> C::*m;
  MemberType Declared(bool) const { return TextListClass().type; }
  void Write(Encoder& e, const C& rec) const { e.List<TextListKind>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.TextList(r, name); }
  void ReadDirect(Direct& d, C& rec) const {
    d.Later<Direct::ListBody<Direct::TextItems, std::vector<std::string>>>(rec.*m);
  }
  void FirstRun(C& rec) const { (rec.*m).clear(); }
};
template <class C>
constexpr TextListField<C> TextList(const char* name, std::vector<std::string> C::*m) {
  return {{}, name, m};
}

// `keep` may drop an entry (noting why).
template <class C, class T>
struct RecordListField : Plain {
  std::string_view name;
  std::vector<T> C::*m;
  std::string (*drop)(const T&) = nullptr;  // why an entry is dropped, "" to keep it
  MemberType Declared(bool) const { return RecordListKind<T>::Class().type; }
  void Write(Encoder& e, const C& rec) const { e.List<RecordListKind<T>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    rec.*m = d.template RecordList<T>(r, name, Saved<T>::kName,
                             [&](const auto& c, const Path& e, const Value&) -> std::optional<T> {
                               T v = d.template Decode<T>(c, e);
                               if (drop) {
                                 if (std::string why = drop(v); !why.empty()) {
                                   d.Note(e, why);
                                   return std::nullopt;
                                 }
                               }
                               return v;
                             });
  }
  void ReadDirect(Direct& d, C& rec) const {
    d.Later<Direct::ListBody<Direct::RecordItems<T>, std::vector<T>>>(rec.*m, &drop);
  }
};
template <class C, class T>
constexpr RecordListField<C, T> RecordList(const char* name, std::vector<T> C::*m,
                                           std::string (*drop)(const T&) = nullptr) {
  return {{}, name, m, drop};
}

template <class C>
struct RelicsField : Plain {
  std::string_view name;
  std::vector<std::shared_ptr<Relic>> C::*m;
  MemberType Declared(bool) const { return RelicListKind::Class().type; }
  void Write(Encoder& e, const C& rec) const { e.List<RelicListKind>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.Relics(r, name); }
  void ReadDirect(Direct& d, C& rec) const {
    d.Later<Direct::ListBody<Direct::RelicItems, std::vector<std::shared_ptr<Relic>>>>(rec.*m);
  }
  void FirstRun(C& rec) const { (rec.*m).clear(); }
};
template <class C>
constexpr RelicsField<C> Relics(const char* name, std::vector<std::shared_ptr<Relic>> C::*m) {
  return {{}, name, m};
}

// A fixed number of records (T[]): missing or null gives the first-run records, a short
// array is filled up with them, a long one cut, a null entry replaced.
template <class T>
struct RecordsBody {
  static void Write(Encoder& e, const std::vector<T>& records, std::int32_t id) {
    e.w().BinaryArray(id, LayoutsOf<T>().element, records.size());
    for (const T& rec : records) e.Later<RecordBody<T>>(rec);
  }
};

template <class C, class T>
struct RecordsField : Plain {
  std::string_view name;
  std::vector<T> C::*m;
  int size;
  T (*firstRun)(std::size_t);
  MemberType Declared(bool) const { return LayoutsOf<T>().array; }
  void Write(Encoder& e, const C& rec) const { e.Later<RecordsBody<T>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const {
    rec.*m = d.template FixedRecords<T>(r, name, Saved<T>::kName, size, firstRun);
  }
  void ReadDirect(Direct& d, C& rec) const { d.SetCount(d.Later<Direct::RecordsBody<T>>(rec.*m), std::size_t(size)); }
  void FirstRun(C& rec) const {
    auto& out = rec.*m;
    out.clear();
    for (std::size_t i = 0; i < std::size_t(size); ++i) out.push_back(firstRun(i));
  }
};
template <class C, class T>
constexpr RecordsField<C, T> Records(const char* name, std::vector<T> C::*m, int size, T (*firstRun)(std::size_t)) {
  return {{}, name, m, size, firstRun};
}

// A record; missing or null gives the first-run one (the class's new record unless given).
template <class C, class T>
struct RecordField : Plain {
  std::string_view name;
  T C::*m;
  T (*firstRun)() = &Saved<T>::New;
  MemberType Declared(bool) const { return LayoutsOf<T>().element; }
  void Write(Encoder& e, const C& rec) const { e.Later<RecordBody<T>>(rec.*m); }
  template <class D>
  void Read(D& d, typename D::Rec& r, C& rec) const { rec.*m = d.template Record<T>(r, name, Saved<T>::kName, firstRun); }
  void ReadDirect(Direct& d, C& rec) const {
    rec.*m = Direct::Fresh<T>();
    d.Later<Direct::RecordBody<T>>(rec.*m);
  }
  void FirstRun(C& rec) const { rec.*m = firstRun(); }
};
template <class C, class T>
constexpr RecordField<C, T> Record(const char* name, T C::*m) {
  return {{}, name, m};
}
template <class C, class T>
constexpr RecordField<C, T> Record(const char* name, T C::*m, T (*firstRun)()) {
  return {{}, name, m, firstRun};
}

// Whether every Int32 member of a table has its range.
template <class Tuple>
constexpr bool EveryNumberRanged(const Tuple& fields) {
  return std::apply(
      [](const auto&... f) {
        return ([&] {
          if constexpr (requires { std::decay_t<decltype(f)>::kNeedsRange; }) {
            return !std::decay_t<decltype(f)>::kNeedsRange || f.ranged;
          } else {
            return true;
          }
        }() && ...);
      },
      fields);
}

// ---------------------------------------------------------------- the tables
//
// One table per saved class: its members in stored order under the names the platform
// gives them (an automatic property under its backing field, `<Name>k__BackingField`),
// each with its kind and, where the class's new record does not already hold it, the value
// a missing member gets. New() is the record the class's constructor gives: the start of
// every decoded record, and the record the save tool adds where a file lacks one.
//
// Adding a saved member: the C++ member, and one line in its class's table here.

template <class T>
T NewRecordAt(std::size_t) {
  return T{};
}
UnitAttributes FirstRunUnit(std::size_t i) {
  UnitAttributes u;
  u.unlocked = i == 0;  // the first unit comes unlocked
  return u;
}
TrainingRoom FirstRunRoom(std::size_t i) {
  return TrainingRoom(int(i));
}
Challenges FullBook() {
  return Challenges("", "");
}
int MinLevelOfRoom(const TrainingRoom& t) {
  return TrainingRoom::MinBattlePassLevelOf(t.numRoom);
}
bool UnlockedOfRoom(const TrainingRoom& t) {
  return t.minBattlePassLevel == 0;
}
int RedeemOfRelic(const Relic& r) {
  return 1000 * r.amount;
}

// The ranges of the stored integers (given beside each member below).
using K = ConstantsDM;
constexpr int kMaxInt = std::numeric_limits<int>::max();
// Counts the game adds to a little at a time (cards, elixirs, games played, seconds):
// far beyond play, with room left so that the next additions cannot overflow.
constexpr int kMaxCount = 1'000'000'000;
// Purses, experience and progress the game adds to with saturating sums (CoinMath):
// the whole non-negative range.
constexpr int kMaxPurse = kMaxInt;
// Completed laps of the campaign (468 battles each), and the worlds they add up to.
constexpr int kMaxLaps = 1'000'000;
constexpr int kMaxWorldTotal = K::NUM_WORLDS * (kMaxLaps + 1);
constexpr int kLastLevel = K::NUM_WORLDS * K::LEVELS_PER_WORLD - 1;
// The player's level: the last one Equipment::AddExp raises to (its need, 50 x level,
// fits 32 bits). The battle pass climbs without limit (its sums are 64-bit and saturate).
constexpr int kMaxPlayerLevel = CoinMath::MAX / 50;
constexpr int kMaxPassLevel = kMaxInt;
// A unit's training levels: one per training of 3 hours.
constexpr int kMaxTrainingLevel = 100'000;
// Relic amounts: the draw gives at most 22.
constexpr int kMaxRelicAmount = 1000;
// Indices into lists read from the data files (avatars, titles, loading tips): the game
// checks them against the list, the load only keeps them in a sane range.
constexpr int kMaxDataIndex = 9999;
constexpr int kLastUnit = K::NUM_UNITS - 1, kLastCard = K::NUM_CARDS - 1, kLastFortress = K::NUM_FORTRESSES - 1;
constexpr int kLastRoom = K::NUM_TRAINING_ROOMS - 1;
constexpr int kLastRoomPassLevel = 50;  // TrainingRoom::MinBattlePassLevelOf(kLastRoom)
constexpr int kLastSpeed = 2;  // the battle's three speeds

constexpr EnumRange kPrizeTypes{int(PrizeTypes::DEATH_CARD), int(PrizeTypes::CHEST), "prize type", "set to COINS"};

template <>
struct Saved<UnitAttributes> {
  static constexpr const char* kName = "UnitAttributes";
  static UnitAttributes New() { return {}; }
  static const auto& Fields() {
    using C = UnitAttributes;
    static constexpr std::tuple fields{
        Number("collectedCards", &C::collectedCards).In(0, kMaxPurse),
        Number("unlocked", &C::unlocked),
        Number("currentHealthLevel", &C::currentHealthLevel).In(0, Unit::MAX_LEVEL),
        Number("currentTrainingHealthLevel", &C::currentTrainingHealthLevel).In(0, kMaxTrainingLevel),
        Number("currentAttackLevel", &C::currentAttackLevel).In(0, Unit::MAX_LEVEL),
        Number("currentTrainingAttackLevel", &C::currentTrainingAttackLevel).In(0, kMaxTrainingLevel),
        Number("currentDefenseLevel", &C::currentDefenseLevel).In(0, Unit::MAX_LEVEL),
        Number("currentTrainingDefenseLevel", &C::currentTrainingDefenseLevel).In(0, kMaxTrainingLevel),
        Number("currentSpeedLevel", &C::currentSpeedLevel).In(0, Unit::MAX_LEVEL),
        Number("currentTrainingSpeedLevel", &C::currentTrainingSpeedLevel).In(0, kMaxTrainingLevel),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<FortressAttributes> {
  static constexpr const char* kName = "FortressAttributes";
  static FortressAttributes New() { return {}; }
  static const auto& Fields() {
    using C = FortressAttributes;
    static constexpr std::tuple fields{
        Number("currentHealthLevel", &C::currentHealthLevel).In(0, Fortress::MAX_LEVEL),
        Number("currentDefenseLevel", &C::currentDefenseLevel).In(0, Fortress::MAX_LEVEL),
        Number("currentManaLevel", &C::currentManaLevel).In(0, Fortress::MAX_LEVEL),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<CardAttributes> {
  static constexpr const char* kName = "CardAttributes";
  static CardAttributes New() { return {}; }
  static const auto& Fields() {
    using C = CardAttributes;
    static constexpr std::tuple fields{
        Number("collectedCards", &C::collectedCards).In(0, kMaxPurse),
        Number("unlocked", &C::unlocked),
        Number("currentLevel", &C::currentLevel).In(0, Card::MAX_LEVEL),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<TrainingRoom> {
  static constexpr const char* kName = "TrainingRoom";
  static TrainingRoom New() { return {}; }
  static const auto& Fields() {
    using C = TrainingRoom;
    static constexpr std::tuple fields{
        Number("numRoom", &C::numRoom).In(0, kLastRoom),
        Number("minBattlePassLevel", &C::minBattlePassLevel, &MinLevelOfRoom).In(0, kLastRoomPassLevel),
        Number("idUnit", &C::idUnit).In(-1, kLastUnit),
        OptEnum("attrTypeSelected", &C::attrTypeSelected,
                EnumRange{int(UnitAttrTypes::HEALTH), int(UnitAttrTypes::SPEED), "attribute", "set to none"}),
        Date("startTime", &C::startTime),
        Number("unlocked", &C::unlocked, &UnlockedOfRoom),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<Relic> {
  static constexpr const char* kName = "Relic";
  static Relic New() { return Relic(Relic::RelicType::STUNT, 0); }
  // What a load fills: every text is read or taken from the built-in tables.
  static Relic Blank() { return Relic(Relic::Unfilled{}); }
  static const auto& Fields() {
    using C = Relic;
    static constexpr std::tuple fields{
        Texts("descriptionsES", &C::descriptionsES, &Relic::DefaultDescriptionsES),
        Texts("descriptionsEN", &C::descriptionsEN, &Relic::DefaultDescriptionsEN),
        Number("azardRelicType", &C::azardRelicType).In(0, Relic::NUM_TYPES - 1),
        Text("descriptionES", &C::descriptionES),
        Text("descriptionEN", &C::descriptionEN),
        Enum("relicType", &C::relicType,
             EnumRange{int(Relic::RelicType::STUNT), int(Relic::RelicType::FROZEN_DEFENSE), "relic type",
                       "set to STUNT"}),
        Number("amount", &C::amount).In(0, kMaxRelicAmount),
        Number("unitID", &C::unitID).In(-1, kLastUnit),
        Number("slot", &C::slot).In(-1, 1),
        Number("coinsRedeem", &C::coinsRedeem, &RedeemOfRelic).In(0, kMaxPurse),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<Equipment> {
  static constexpr const char* kName = "Equipment";
  static Equipment New() { return Equipment(); }
  // What a load fills: the name is always read (a missing one is drawn by the state's load).
  static Equipment Blank() { return Equipment(Equipment::Unnamed{}); }
  static const auto& Fields() {
    using C = Equipment;
    static constexpr std::tuple fields{
        Text("playerName", &C::playerName),  // an empty name gets a new one from the load
        Number("currentPlayerSubname", &C::currentPlayerSubname).In(0, kMaxDataIndex),
        IntList("playerSubnamesPurchased", &C::playerSubnamesPurchased).In(0, kMaxDataIndex),
        Number("currentPlayerAvatar", &C::currentPlayerAvatar).In(0, kMaxDataIndex),
        IntList("playerAvatarsPurchased", &C::playerAvatarsPurchased).In(0, kMaxDataIndex),
        Number("actualLevel", &C::actualLevel).In(1, kMaxPlayerLevel),
        Number("currentExp", &C::currentExp).In(0, kMaxPurse),
        Number("totalExp", &C::totalExp).In(0, kMaxPurse),
        Number("coins", &C::coins).In(0, kMaxPurse),
        Number("adsCoins", &C::adsCoins).In(0, kMaxPurse),
        Number("timeElixirs", &C::timeElixirs).In(0, kMaxCount),
        Number("healthElixirs", &C::healthElixirs).In(0, kMaxCount),
        Primitives("army", &C::army).In(-1, kLastUnit),  // -1: an empty slot
        Primitives("cards", &C::cards).In(-1, kLastCard),
        Number("fortress", &C::fortress).In(0, kLastFortress),
        Number("probEnemyDropCoin", &C::probEnemyDropCoin),
        Number("probEnemyDropCard", &C::probEnemyDropCard),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<LevelsProgress> {
  static constexpr const char* kName = "LevelsProgress";
  static LevelsProgress New() { return {}; }
  static const auto& Fields() {
    using C = LevelsProgress;
    static constexpr std::tuple fields{
        Number("indexCurrentGameLevel", &C::indexCurrentGameLevel).In(0, kLastLevel),
        Number("indexLastLevel", &C::indexLastLevel).In(0, kLastLevel),
        Number("laps", &C::laps).In(0, kMaxLaps),
        Flags("openedChests", &C::openedChests, LevelsProgress::NUM_OPENED_CHESTS),
        Flags("knivesPlayed", &C::knivesPlayed, LevelsProgress::NUM_KNIVES_PLAYED),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<PrizeBP> {
  static constexpr const char* kName = "PrizeBP";
  static PrizeBP New() { return {}; }
  static const auto& Fields() {
    using C = PrizeBP;
    static constexpr std::tuple fields{
        Number("level", &C::level).In(0, kMaxPassLevel),
        Number("isPremium", &C::isPremium),
        Enum("type", &C::type, kPrizeTypes),
        Number("amount", &C::amount).In(0, kMaxCount),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<BattlePass> {
  static constexpr const char* kName = "BattlePass";
  static BattlePass New() { return BattlePass(); }
  static const auto& Fields() {
    using C = BattlePass;
    static constexpr std::tuple fields{
        OptText("id", &C::id),
        Number("actualLevel", &C::actualLevel).In(0, kMaxPassLevel),
        Number("currentExp", &C::currentExp).In(0, kMaxPurse),
        RecordList("rewards", &C::rewards),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<Challenge> {
  static constexpr const char* kName = "Challenge";
  static Challenge New() { return {}; }
  static const auto& Fields() {
    using C = Challenge;
    static constexpr std::tuple fields{
        Enum("<ChallengeType>k__BackingField", &C::ChallengeType),  // checked by the book
        Number("<CurrentAmount>k__BackingField", &C::CurrentAmount).In(0, kMaxPurse),
        Number("targetAmount", &C::targetAmount).In(0, kMaxPurse),
        Number("<Obtained>k__BackingField", &C::Obtained),
        Text("<DescriptionEn>k__BackingField", &C::DescriptionEn),
        Text("<DescriptionEs>k__BackingField", &C::DescriptionEs),
        Number("<Active>k__BackingField", &C::Active),
        Number("<Daily>k__BackingField", &C::Daily),
        Number("<FirstTime>k__BackingField", &C::FirstTime),
        Number("<MinWorld>k__BackingField", &C::MinWorld).In(0, kMaxWorldTotal),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

// A challenge of a kind the book does not know is dropped.
std::string UnknownChallenge(const Challenge& ch) {
  if (InRange(int(ch.ChallengeType), ChallengeTypes::KILL_25_UNITS, ChallengeTypes::DAILY_REWARD_5)) return "";
  return "unknown challenge kind " + std::to_string(int(ch.ChallengeType)) + "; dropped";
}

template <>
struct Saved<Challenges> {
  static constexpr const char* kName = "Challenges";
  static Challenges New() { return Challenges(); }
  static const auto& Fields() {
    using C = Challenges;
    static constexpr std::tuple fields{
        Text("idDays", &C::idDays),
        Text("idSeason", &C::idSeason),
        RecordList("challenges", &C::challenges, &UnknownChallenge),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
  // A book without entries can draw nothing: a new book, drawn again at the next clock reading.
  template <class D>
  static void Finish(D& d, Challenges& book, const Path& p) {
    if (!book.challenges.empty()) return;
    d.Note(Path{&p, "challenges"}, "no challenges; the book is replaced by a new one");
    book = Challenges("", "");
  }
};

template <>
struct Saved<DailyRewards> {
  static constexpr const char* kName = "DailyRewards";
  static DailyRewards New() { return DailyRewards(); }
  static const auto& Fields() {
    using C = DailyRewards;
    static constexpr std::tuple fields{
        OptDate("lastConnectionDate", &C::lastConnectionDate),
        Number("concurrentDays", &C::concurrentDays).In(0, DailyRewards::NUM_DAYS - 1),
        Primitives("obtained", &C::obtained),
        Enums("types", &C::types, kPrizeTypes),
        Primitives("amount", &C::amount).In(0, kMaxCount),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<Bank> {
  static constexpr const char* kName = "Bank";
  static Bank New() { return Bank(); }
  static const auto& Fields() {
    using C = Bank;
    static constexpr std::tuple fields{
        Number("levelIncome", &C::levelIncome).In(0, Bank::MAX_LEVEL),
        Number("levelCapacity", &C::levelCapacity).In(0, Bank::MAX_LEVEL),
        OptDate("lastCollectionDate", &C::lastCollectionDate),
        OptDate("partialCollectionDate", &C::partialCollectionDate),
        Number("partialAccumulated", &C::partialAccumulated).In(0, kMaxPurse),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<AdShop> {
  static constexpr const char* kName = "AdShop";
  static AdShop New() { return AdShop(); }
  static const auto& Fields() {
    using C = AdShop;
    static constexpr std::tuple fields{
        Number("availableAds", &C::availableAds).In(-kMaxCount, AdShop::TOTAL_ADS),  // below 0 while videos wait
        Date("startBatchAdsDate", &C::startBatchAdsDate),
        Span("difTime", &C::difTime),
        Date("lastPurchaseDoubleCoins", &C::lastPurchaseDoubleCoins),
        Date("lastPurchaseDoubleExp", &C::lastPurchaseDoubleExp),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

// The flag the file stores as bonusCompleted: the game state calls it bonusShowing.
template <class S>
constexpr bool S::*BonusFlag() {
  if constexpr (std::is_same_v<S, EstadoJuego>) {
    return &S::bonusShowing;
  } else {
    return &S::bonusCompleted;
  }
}

// The root, over the save records (DatosAGuardar) and over the game state (EstadoJuego),
// which hold the same members: one table, written from either, read into the records. The
// values given here are a new player's (DatosAGuardar::FirstRun).
template <class S>
struct RootTable {
  static constexpr const char* kName = kRootClass;
  static const auto& Fields() {
    static constexpr std::tuple fields{
        Number("notificationsEnabled", &S::notificationsEnabled, true),
        Number("nextLoadingTip", &S::nextLoadingTip, 0).In(0, kMaxDataIndex),
        Records("unitAttributes", &S::unitAttributes, K::NUM_UNITS, &FirstRunUnit),
        Records("fortressAttributes", &S::fortressAttributes, K::NUM_FORTRESSES, &NewRecordAt<FortressAttributes>),
        Records("cardAttributes", &S::cardAttributes, K::NUM_CARDS, &NewRecordAt<CardAttributes>),
        Records("trainingRooms", &S::trainingRooms, K::NUM_TRAINING_ROOMS, &FirstRunRoom),
        Relics("relics", &S::relics),
        Record("equipment", &S::equipment),
        Record("battlePass", &S::battlePass),
        Record("challenges", &S::challenges, &FullBook),
        Record("levelsProgress", &S::levelsProgress),
        Number("speedIndex", &S::speedIndex, 1).In(0, kLastSpeed),
        Number("waitTime", &S::waitTime, 3).In(0, kMaxCount),
        Record("dailyRewards", &S::dailyRewards),
        Number("numTotalSuccessGames", &S::numTotalSuccessGames, 0).In(0, kMaxPurse),
        Record("bank", &S::bank),
        Record("adShop", &S::adShop),
        Number("isFirstTime", &S::isFirstTime, true),
        Number("isFirstTimeWarriors", &S::isFirstTimeWarriors, true),
        Number("isFirstTimeTraining", &S::isFirstTimeTraining, true),
        Number("isFirstTimeTreasure", &S::isFirstTimeTreasure, true),
        Number("isFirstTimeSurvival", &S::isFirstTimeSurvival, true),
        Number("survivalCheckpoint", &S::survivalCheckpoint, 0).In(0, kMaxCount),
        Number("numDailyUsesEndTrainingNow", &S::numDailyUsesEndTrainingNow, 0).In(0, kMaxCount),
        Number("numDailyGamesOracles", &S::numDailyGamesOracles, 0).In(0, kMaxCount),
        Number("numDailyGamesSurvival", &S::numDailyGamesSurvival, 0).In(0, kMaxCount),
        TextList("promoCodesUsed", &S::promoCodesUsed),
        Number("musicMultiplier", &S::musicMultiplier, 1),
        Number("sfxMultiplier", &S::sfxMultiplier, 1),
        Number("lastWorldShared", &S::lastWorldShared, 0).In(0, kMaxWorldTotal),
        Number("subscribed", &S::subscribed, false),
        Number("lastWorldRated", &S::lastWorldRated, 0).In(0, kMaxWorldTotal),
        Number("rated", &S::rated, false),
        Number("motivation", &S::motivation, true),
        Number("bonusCompleted", BonusFlag<S>(), false),
        Number("numOnlineGames", &S::numOnlineGames, 0).In(0, kMaxCount),
        Number("numOnlineWins", &S::numOnlineWins, 0).In(0, kMaxCount),
    };
    static_assert(EveryNumberRanged(fields), "every stored integer has its range");
    return fields;
  }
};

template <>
struct Saved<DatosAGuardar> : RootTable<DatosAGuardar> {
  static DatosAGuardar New() { return {}; }
};
template <>
struct Saved<EstadoJuego> : RootTable<EstadoJuego> {};

// ---------------------------------------------------------------- the walks from outside

template <class G>
DatosAGuardar Decoder<G>::Root() {
  if (!g_.root) throw DecodeError{"the file names no root object"};
  const ClassT* root = g_.GetClass(*g_.root);
  if (!root) throw DecodeError{"the root object is " + KindOf(Value(*g_.root)) + ", not a DatosAGuardar record"};
  if (root->layout.name != kRootClass) {
    throw DecodeError{"the root object is a " + root->layout.name + " record, not a DatosAGuardar record"};
  }
  const Path top{nullptr, ""};
  DatosAGuardar d = Decode<DatosAGuardar>(*root, top);
  if (unlisted_ > 0) repairs_.push_back("... and " + std::to_string(unlisted_) + " more");
  return d;
}

DatosAGuardar Direct::Root() {
  std::int32_t root = 0;
  Need(s_.Begin(root));
  Define(root, Kind::Other, 0);
  DatosAGuardar d = Saved<DatosAGuardar>::New();
  Record(d, root);
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const Pending p = queue_[i];  // reading it may queue more
    p.read(*this, p);
  }
  Need(s_.End());
  for (const auto& [finish, rec] : finishes_) finish(*this, rec);
  return d;
}

template <class S>
Outcome<std::vector<std::uint8_t>> Bytes(const S& s) {
  try {
    std::vector<std::uint8_t> out;
    out.reserve(32 * 1024);
    Encoder e(out);
    e.Save(s);
    return {std::move(out), ""};
  } catch (const std::bad_alloc&) {
    return Outcome<std::vector<std::uint8_t>>::Fail("out of memory while encoding the save");
  }
}

// The graph the bytes of a record hold (the reader's view of what we write).
template <class T>
nrbf::Graph GraphOf(const T& rec) {
  std::vector<std::uint8_t> out;
  Encoder e(out);
  e.Save(rec);
  auto graph = nrbf::Read(out);
  return graph ? std::move(graph.value()) : nrbf::Graph();
}

template <class T>
nrbf::Graph NewRecordGraph() {
  return GraphOf(Saved<T>::New());
}

// The classes the save tool may add a new record of.
constexpr std::pair<std::string_view, nrbf::Graph (*)()> kNewRecords[] = {
    {Saved<UnitAttributes>::kName, &NewRecordGraph<UnitAttributes>},
    {Saved<FortressAttributes>::kName, &NewRecordGraph<FortressAttributes>},
    {Saved<CardAttributes>::kName, &NewRecordGraph<CardAttributes>},
    {Saved<TrainingRoom>::kName, &NewRecordGraph<TrainingRoom>},
    {Saved<Relic>::kName, &NewRecordGraph<Relic>},
    {Saved<Equipment>::kName, &NewRecordGraph<Equipment>},
    {Saved<LevelsProgress>::kName, &NewRecordGraph<LevelsProgress>},
    {Saved<PrizeBP>::kName, &NewRecordGraph<PrizeBP>},
    {Saved<BattlePass>::kName, &NewRecordGraph<BattlePass>},
    {Saved<Challenge>::kName, &NewRecordGraph<Challenge>},
    {Saved<Challenges>::kName, &NewRecordGraph<Challenges>},
    {Saved<DailyRewards>::kName, &NewRecordGraph<DailyRewards>},
    {Saved<Bank>::kName, &NewRecordGraph<Bank>},
    {Saved<AdShop>::kName, &NewRecordGraph<AdShop>},
};

// Calls f(recordsField, stateField) for each root member, pairing the two tables' entries.
template <class F>
void EachRootMember(F f) {
  const auto& records = Saved<DatosAGuardar>::Fields();
  const auto& state = Saved<EstadoJuego>::Fields();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::get<I>(records), std::get<I>(state)), ...);
  }(std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(records)>>>{});
}

}  // namespace

nrbf::Graph ToGraph(const DatosAGuardar& save) {
  return GraphOf(save);
}
nrbf::Graph ToGraph(const EstadoJuego& state) {
  return GraphOf(state);
}

Outcome<std::vector<std::uint8_t>> Serialize(const DatosAGuardar& save) {
  return Bytes(save);
}
Outcome<std::vector<std::uint8_t>> Serialize(const EstadoJuego& state) {
  return Bytes(state);
}

std::optional<nrbf::Ref> AddDefaultRecord(nrbf::Graph& graph, std::string_view className) {
  const auto* entry = std::find_if(std::begin(kNewRecords), std::end(kNewRecords),
                                   [&](const auto& e) { return e.first == className; });
  if (entry == std::end(kNewRecords)) return std::nullopt;
  const nrbf::Graph scratch = entry->second();
  if (!scratch.root) return std::nullopt;
  // Every object of the scratch graph was made for this record: append them all, shifting handles.
  const std::uint32_t base = std::uint32_t(graph.size());
  const auto shift = [&](const Value& v) { return v.AsRef() ? Value(Ref{v.AsRef()->index + base}) : v; };
  for (std::uint32_t i = 0; i < scratch.size(); ++i) {
    nrbf::Object o = scratch.at(Ref{i});
    if (auto* c = std::get_if<nrbf::ClassObject>(&o)) {
      for (Value& v : c->values) v = shift(v);
    } else if (auto* a = std::get_if<nrbf::ArrayObject>(&o)) {
      for (Value& v : a->elements) v = shift(v);
    }
    graph.Add(std::move(o));
  }
  return Ref{scratch.root->index + base};
}

template <class G>
Outcome<Decoded> DecodeSave(const G& graph) {
  Decoded out;
  try {
    Decoder<G> d(graph, out.repairs);
    out.data = d.Root();
  } catch (const DecodeError& e) {
    return Outcome<Decoded>::Fail(e.reason);
  } catch (const std::bad_alloc&) {
    return Outcome<Decoded>::Fail("out of memory while reading the save");
  }
  return {std::move(out), ""};
}

Outcome<Decoded> FromGraph(const nrbf::Graph& graph) {
  return DecodeSave(graph);
}

Outcome<Decoded> Parse(std::span<const std::uint8_t> bytes, ReadPath* taken) {
  if (taken) *taken = ReadPath::Direct;
  if (bytes.empty()) return Outcome<Decoded>::Fail("the file is empty");
  try {
    Direct direct(bytes);
    Decoded out;
    out.data = direct.Root();
    return {std::move(out), ""};
  } catch (const NotDirect&) {
  } catch (const std::bad_alloc&) {
  }
  if (taken) *taken = ReadPath::Document;
  return ParseThroughDocument(bytes);
}

Outcome<Decoded> ParseThroughDocument(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Outcome<Decoded>::Fail("the file is empty");
  auto document = nrbf::ReadDocument(bytes);
  if (!document) return Outcome<Decoded>::Fail("not a readable save stream: " + document.error().ToString());
  return DecodeSave(document.value());
}

}  // namespace SaveFile

// ---------------------------------------------------------------- the save records and the state

DatosAGuardar DatosAGuardar::FirstRun() {
  DatosAGuardar d;
  std::apply([&](const auto&... f) { (f.FirstRun(d), ...); }, SaveFile::Saved<DatosAGuardar>::Fields());
  return d;
}

DatosAGuardar DatosAGuardar::From(const EstadoJuego& state) {
  DatosAGuardar d;
  SaveFile::EachRootMember([&](const auto& mine, const auto& theirs) { d.*mine.m = state.*theirs.m; });
  return d;
}

void DatosAGuardar::MoveInto(EstadoJuego& state) && {
  SaveFile::EachRootMember([&](const auto& mine, const auto& theirs) { state.*theirs.m = std::move(this->*mine.m); });
}
