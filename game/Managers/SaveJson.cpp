/*
 * Turns a graph of typed records into JSON and JSON back into such a graph. ToJson walks the graph
 * from its root with Printer, which writes lists as plain arrays and enumerations as plain
 * numbers, so the types are lost in the text. FromJson therefore starts from the graph of a
 * first-run save and lets Builder write the document's members over it, taking each type from the
 * value already there or from the member's declared type. Trouble anywhere in the walk is thrown
 * as JsonError and becomes a failed Outcome in these two functions. Dates and spans are 64-bit
 * tick counts, whose text forms have a writer and a matching parser here.
 */
#include "Managers/SaveJson.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace SaveJson {
namespace {

using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::Ref;
using nrbf::Value;

// One tick is 100 nanoseconds, which is why fractions of a second are written with exactly seven
// digits.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::int64_t kDaysTo1970 = 719'162;  // from 0001-01-01
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kNullablePrefix = "System.Nullable`1[[";

// Thrown from any depth of Printer or Builder and caught in ToJson and FromJson, so the recursive
// methods need no error results of their own.
struct JsonError {
  std::string reason;
};

// An enumeration is stored as an object whose single member "value__" holds the number. Both the
// name and the primitive are checked, because callers go on to dereference that primitive without
// another test.
bool IsEnum(const nrbf::ClassObject& c) {
  return c.values.size() == 1 && c.layout.memberNames.size() == 1 && c.layout.memberNames[0] == "value__" &&
         c.values[0].AsPrimitive() != nullptr;
}
bool IsList(const nrbf::ClassObject& c) {
  return c.layout.IsSystem() && c.layout.name.starts_with(kListPrefix);
}

// "T, Library" of "System.X`1[[T, Library]]" split in two (the library may be empty).
std::pair<std::string, std::string> GenericArgument(std::string_view name, std::string_view prefix) {
  // The name must already be known to start with the prefix, since nothing is checked here. The
  // split is at the first comma, so "List`1[[A, B, C]]" gives "A" and "B, C": the library keeps
  // its own commas.
  std::string_view inner = name.substr(prefix.size());
  if (inner.ends_with("]]")) inner.remove_suffix(2);
  const std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos) return {std::string(inner), ""};
  std::string_view lib = inner.substr(comma + 1);
  while (!lib.empty() && lib.front() == ' ') lib.remove_prefix(1);
  return {std::string(inner.substr(0, comma)), std::string(lib)};
}

std::string FloatText(double v, bool single) {
  char buf[64];
  // The float overload is needed for singles: 0.7f gives "0.7", while the same value widened to
  // double would give "0.699999988079071".
  std::to_chars_result r =
      single ? std::to_chars(buf, buf + sizeof buf, float(v)) : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

Json FloatJson(double v, bool single) {
  // JSON has no numbers for these three, so they become strings, and Real accepts the same
  // spellings on the way back.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same value, as a JSON number.
  return Json::parse(FloatText(v, single));
}

// The numbers must stay in step with the names Date maps back; an unknown kind prints as
// Unspecified.
const char* KindName(std::uint8_t kind) {
  switch (kind) {
    case 1:
      return "Utc";
    case 2:
      return "Local";
    case 3:
      return "LocalAmbiguous";
    default:
      return "Unspecified";
  }
}

std::string SpanText(std::int64_t ticks) {
  const bool negative = ticks < 0;
  // Negated in unsigned arithmetic because the smallest 64-bit value has no positive counterpart,
  // and negating it as a signed number would overflow.
  const std::uint64_t t = negative ? 0 - std::uint64_t(ticks) : std::uint64_t(ticks);
  // Worked example: -864,015,000,000 ticks is one day and 15,000,000 ticks, that is one second and
  // 5,000,000 ticks over, and prints as "-1.00:00:01.5000000".
  const std::uint64_t days = t / std::uint64_t(kTicksPerDay);
  std::uint64_t rest = t % std::uint64_t(kTicksPerDay);
  const unsigned hours = unsigned(rest / (3600ULL * kTicksPerSecond));
  rest %= 3600ULL * kTicksPerSecond;
  const unsigned minutes = unsigned(rest / (60ULL * kTicksPerSecond));
  rest %= 60ULL * kTicksPerSecond;
  const unsigned seconds = unsigned(rest / kTicksPerSecond);
  const unsigned fraction = unsigned(rest % kTicksPerSecond);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%s", negative ? "-" : "");
  if (days > 0)
    n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "%llu.", static_cast<unsigned long long>(days));
  n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "%02u:%02u:%02u", hours, minutes, seconds);
  // The fraction is left out when zero. Its leading zeros matter otherwise: 5 ticks is ".0000005".
  if (fraction) std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%07u", fraction);
  return buf;
}

// ---------------------------------------------------------------- graph -> JSON

class Printer {
 public:
  explicit Printer(const nrbf::Graph& g) : g_(g), onPath_(g.size(), false) {}

  // Prints one value and everything below it. The limits come first, so they hold for nulls and
  // primitives as well as for objects.
  Json Print(const Value& v, int depth) {
    if (--budget_ == 0) throw JsonError{"the save is too large to print"};
    if (depth > 200) throw JsonError{"the save nests too deeply to print"};
    if (v.IsNull()) return nullptr;
    if (const Primitive* p = v.AsPrimitive()) return PrintPrimitive(*p);
    const Ref r = *v.AsRef();
    if (!g_.Contains(r)) throw JsonError{"the save refers to a missing object"};
    // Strings return before the path marks are touched, as they hold no references and cannot be
    // part of a cycle.
    if (const nrbf::StringObject* s = g_.GetString(r)) return s->value;
    // Only objects still being printed are marked, so a record shared by two members is printed in
    // full twice, while one that is reached from inside itself is an error instead of endless
    // recursion.
    if (onPath_[r.index]) throw JsonError{"the save refers back to itself (a record that contains itself)"};
    onPath_[r.index] = true;
    Json out;
    if (const nrbf::ClassObject* c = g_.GetClass(r)) {
      out = PrintClass(*c, depth);
    } else {
      out = Json::array();
      for (const Value& e : g_.GetArray(r)->elements) out.push_back(Print(e, depth + 1));
    }
    // Cleared on the way out so that the next reference to this object is not taken for a cycle. A
    // throw skips this, which does no harm because ToJson drops the Printer then.
    onPath_[r.index] = false;
    return out;
  }

 private:
  Json PrintClass(const nrbf::ClassObject& c, int depth) {
    // The enumeration's class name is not printed; Builder gets it back from the first-run graph
    // or the declared type.
    if (IsEnum(c)) return PrintPrimitive(*c.values[0].AsPrimitive());
    if (IsList(c)) {
      const Value* items = c.Find("_items");
      const Value* size = c.Find("_size");
      const nrbf::ArrayObject* a = items ? g_.ArrayOf(*items) : nullptr;
      // A list's backing array can be longer than the list, so "_size" decides how many entries
      // are printed: 3 entries in an array of 4 print as 3. A missing or negative size counts as
      // 0, and a size beyond the array stops at the array's end.
      const std::int32_t n = size && size->AsPrimitive() ? size->AsPrimitive()->AsInt32().value_or(0) : 0;
      Json out = Json::array();
      for (std::size_t i = 0; a && i < a->elements.size() && i < std::size_t(std::max(n, 0)); ++i) {
        out.push_back(Print(a->elements[i], depth + 1));
      }
      return out;
    }
    Json out = Json::object();
    // Bounded by both vectors, so a record with fewer values than names prints the members it has.
    for (std::size_t i = 0; i < c.layout.memberNames.size() && i < c.values.size(); ++i) {
      out[c.layout.memberNames[i]] = Print(c.values[i], depth + 1);
    }
    return out;
  }

  // The case for each type picks the accessor that is dereferenced, so the two must agree. Decimal
  // and Char can be printed here but BuildPrimitive refuses them.
  static Json PrintPrimitive(const Primitive& p) {
    switch (p.type()) {
      case PrimitiveType::Boolean:
        return *p.AsBool();
      case PrimitiveType::Byte:
        return *p.AsByte();
      case PrimitiveType::SByte:
        return *p.AsSByte();
      case PrimitiveType::Int16:
        return *p.AsInt16();
      case PrimitiveType::UInt16:
        return *p.AsUInt16();
      case PrimitiveType::Int32:
        return *p.AsInt32();
      case PrimitiveType::UInt32:
        return *p.AsUInt32();
      case PrimitiveType::Int64:
        return *p.AsInt64();
      case PrimitiveType::UInt64:
        return *p.AsUInt64();
      case PrimitiveType::Single:
        return FloatJson(*p.AsSingle(), true);
      case PrimitiveType::Double:
        return FloatJson(*p.AsDouble(), false);
      case PrimitiveType::Decimal:
        return p.decimalText();
      case PrimitiveType::Char: {
        const char16_t c = *p.AsChar();
        std::string s;
        // Encodes the UTF-16 unit as UTF-8 in one, two or three bytes. For example U+00E9 takes
        // the second branch and becomes C3 A9.
        if (c < 0x80) {
          s += char(c);
        } else if (c < 0x800) {
          s += char(0xC0 | (c >> 6));
          s += char(0x80 | (c & 0x3F));
        } else {
          s += char(0xE0 | (c >> 12));
          s += char(0x80 | ((c >> 6) & 0x3F));
          s += char(0x80 | (c & 0x3F));
        }
        return s;
      }
      case PrimitiveType::DateTime: {
        const nrbf::DateTime d = *p.AsDateTime();
        Json j = Json::object();
        // The text carries no Z; the kind beside it tells UTC from local time, and Date reads the
        // pair back.
        j["date"] = IsoDate(d.ticks);
        j["kind"] = KindName(d.kind);
        return j;
      }
      case PrimitiveType::TimeSpan:
        return SpanText(p.AsTimeSpan()->ticks);
      default:
        return nullptr;
    }
  }

  const nrbf::Graph& g_;
  // One flag per object in the graph, indexed by Ref::index; set while that object is being
  // printed.
  std::vector<bool> onPath_;
  // Starts at 4,194,304 and drops by one for each Print call; the call that brings it to zero
  // throws. Shared records count each time they are printed, so a small graph that expands
  // enormously is stopped too.
  std::size_t budget_ = std::size_t(1) << 22;
};

// ---------------------------------------------------------------- JSON -> graph

// Parses "YYYY-MM-DDTHH:MM:SS[.f{1,7}][Z]"; the ticks, and whether it ended in Z.
bool ParseIso(std::string_view s, std::int64_t& ticks, bool& utc) {
  utc = false;
  // The Z goes first, so the length checks below see only the date, the time and the fraction.
  if (s.ends_with("Z")) {
    utc = true;
    s.remove_suffix(1);
  }
  auto num = [&](std::size_t at, std::size_t len, int& out) {
    if (at + len > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, sec;
  // The length is tested before any character is indexed. A space is accepted in place of the T.
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != ' ') || s[13] != ':' || s[16] != ':')
    return false;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, sec))
    return false;
  std::int64_t fraction = 0;
  if (s.size() > 19) {
    // A point needs one to seven digits after it: 19 characters, the point and seven digits make
    // 27.
    if (s[19] != '.' || s.size() == 20 || s.size() > 27) return false;
    int digits = 0;
    for (std::size_t i = 20; i < s.size(); ++i, ++digits) {
      if (s[i] < '0' || s[i] > '9') return false;
      fraction = fraction * 10 + (s[i] - '0');
    }
    // Pads to seven digits so the number is in ticks: ".5" becomes 5,000,000, half a second.
    for (; digits < 7; ++digits) fraction *= 10;
  }
  const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                        std::chrono::day(unsigned(d))};
  // Refuses dates the calendar lacks, such as 30 February, and year 0, which would lie before tick
  // zero. A leap second written as 60 is refused as well.
  if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || sec > 59) return false;
  // The chrono count starts at 1970 and is moved to start at year 1. For 1970-01-01T00:00:00 it is
  // 0 + 719,162 days, or 621,355,968,000,000,000 ticks.
  const std::int64_t days = std::chrono::sys_days(ymd).time_since_epoch().count() + kDaysTo1970;
  ticks = days * kTicksPerDay + (std::int64_t(h) * 3600 + mi * 60 + sec) * kTicksPerSecond + fraction;
  return true;
}

// Parses "[-][d.]hh:mm:ss[.fffffff]".
bool ParseSpan(std::string_view s, std::int64_t& ticks) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  std::uint64_t days = 0;
  const std::size_t colon = s.find(':');
  const std::size_t dot = s.find('.');
  // A point before the first colon ends the day count; one after it starts the fraction, as in
  // "1.02:03:04.5".
  if (dot != std::string_view::npos && dot < colon) {
    auto r = std::from_chars(s.data(), s.data() + dot, days);
    // 10,675,199 is the number of whole days a signed 64-bit tick count can hold. The cap also
    // keeps the unsigned product below from wrapping round.
    if (r.ec != std::errc() || r.ptr != s.data() + dot || days > 10'675'199) return false;
    s.remove_prefix(dot + 1);
  }
  int h = 0, m = 0, sec = 0;
  std::int64_t fraction = 0;
  if (s.size() < 8 || s[2] != ':' || s[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (s[i] < '0' || s[i] > '9') return false;
  h = (s[0] - '0') * 10 + (s[1] - '0');
  m = (s[3] - '0') * 10 + (s[4] - '0');
  sec = (s[6] - '0') * 10 + (s[7] - '0');
  // Hours stop at 23, so 25 hours has to be written "1.01:00:00", the way SpanText does.
  if (h > 23 || m > 59 || sec > 59) return false;
  if (s.size() > 8) {
    if (s[8] != '.' || s.size() == 9 || s.size() > 16) return false;
    int digits = 0;
    for (std::size_t i = 9; i < s.size(); ++i, ++digits) {
      if (s[i] < '0' || s[i] > '9') return false;
      fraction = fraction * 10 + (s[i] - '0');
    }
    for (; digits < 7; ++digits) fraction *= 10;
  }
  // The span's size in unsigned arithmetic: the smallest span is one tick larger than the largest.
  const std::uint64_t t = days * std::uint64_t(kTicksPerDay) +
                          std::uint64_t((std::int64_t(h) * 3600 + m * 60 + sec) * kTicksPerSecond + fraction);
  const std::uint64_t largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  // A negative span may reach 2^63 ticks, one more than a positive one, so the smallest value
  // SpanText can print reads back.
  if (t > largest + (negative ? 1 : 0)) return false;
  ticks = negative ? std::int64_t(0 - t) : std::int64_t(t);
  return true;
}

// Writes a JSON document over an existing graph. Members the document leaves out keep their
// values, and new strings, arrays and enumerations are added to the graph as they are needed.
class Builder {
 public:
  explicit Builder(nrbf::Graph& g) : g_(g) {}

  // Sets the members of `obj` that `j` names. `path` is only for error messages, and grows into
  // forms such as "a.b[2]"; it is empty at the root.
  void IntoClass(Ref obj, const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      nrbf::ClassObject& c = g_.Class(obj);
      const std::string memberPath = path.empty() ? it.key() : path + "." + it.key();
      std::size_t i = 0;
      while (i < c.layout.memberNames.size() && c.layout.memberNames[i] != it.key()) ++i;
      // An unknown name is an error rather than being skipped, so a misspelt member cannot go
      // unnoticed.
      if (i == c.layout.memberNames.size()) Fail(memberPath, "no such member in " + c.layout.name);
      // Type and value are copied, and the object is looked up again for the assignment, because
      // Build may add objects to the graph in between.
      const MemberType type = c.layout.memberTypes[i];
      const Value existing = c.values[i];
      const Value built = Build(type, existing, it.value(), memberPath);
      g_.Class(obj).values[i] = built;
    }
  }

 private:
  // Marked noreturn, so callers can end a branch with it and need no value to return.
  [[noreturn]] static void Fail(const std::string& path, const std::string& what) {
    throw JsonError{(path.empty() ? std::string("the document") : path) + ": " + what};
  }

  // Gives the value for a member of the declared `type`. Order matters: the simple kinds are
  // settled by the declaration, then null, then what `existing` holds, and only then the type's
  // name.
  Value Build(const MemberType& type, const Value& existing, const Json& j, const std::string& path) {
    switch (type.kind) {
      case nrbf::BinaryType::Primitive:
        // Primitives are the one kind that refuses null; the others turn it into a null reference.
        if (j.is_null()) Fail(path, "cannot be null");
        return BuildPrimitive(type.primitive, j, path);
      case nrbf::BinaryType::String:
        if (j.is_null()) return Value::Null();
        if (!j.is_string()) Fail(path, "expected a string or null");
        return g_.AddString(j.get<std::string>());
      case nrbf::BinaryType::PrimitiveArray:
        return BuildArray(MemberType::OfPrimitive(type.primitive), existing, j, path);
      case nrbf::BinaryType::StringArray:
        return BuildArray(MemberType::OfString(), existing, j, path);
      default:
        break;
    }
    if (j.is_null()) return Value::Null();
    // Build from what the first-run save holds there, else from the declared type's name.
    if (const nrbf::ClassObject* c = g_.ClassOf(existing)) {
      if (IsEnum(*c)) return EnumValue(c->layout.name, c->layout.library.value_or(""), j, path);
      if (IsList(*c)) return BuildList(c->layout.name, existing, j, path);
      if (!j.is_object()) Fail(path, "expected an object or null");
      // The record is edited in place and its own reference returned, so members the JSON omits
      // survive inside nested records too.
      IntoClass(*existing.AsRef(), j, path);
      return existing;
    }
    if (const nrbf::ArrayObject* a = g_.ArrayOf(existing)) return BuildArray(a->element, existing, j, path);
    // The declared type may be wider than the value, so the value's own primitive type decides how
    // the JSON is read.
    if (existing.AsPrimitive()) return BuildPrimitive(existing.AsPrimitive()->type(), j, path);

    // From here `existing` gives no help, typically because it is null, and the class name has to
    // say what to make.
    const std::string& name = type.className;
    if (type.kind == nrbf::BinaryType::SystemClass) {
      if (name == "System.DateTime") return BuildPrimitive(PrimitiveType::DateTime, j, path);
      if (name.starts_with(kNullablePrefix)) {
        auto [element, library] = GenericArgument(name, kNullablePrefix);
        if (element == "System.DateTime") return BuildPrimitive(PrimitiveType::DateTime, j, path);
        // Any argument other than a date is taken to be an enumeration.
        return EnumValue(element, library, j, path);
      }
      if (name.starts_with(kListPrefix)) return BuildList(name, Value::Null(), j, path);
    }
    if (type.kind == nrbf::BinaryType::Class) {
      if (name.ends_with("[]"))
        return BuildArray(MemberType::OfClass(name.substr(0, name.size() - 2), type.library), existing, j, path);
      // An integer can only mean an enumeration here, since a record has to be a JSON object.
      if (j.is_number_integer()) return EnumValue(name, type.library, j, path);
      if (!j.is_object()) Fail(path, "expected an object or null");
      // The new record starts with default members, so the JSON need not name them all.
      std::optional<Ref> made = SaveFile::AddDefaultRecord(g_, name);
      if (!made) Fail(path, "cannot make a " + name + " record");
      IntoClass(*made, j, path);
      return *made;
    }
    Fail(path, "cannot be set from JSON");
  }

  Value EnumValue(const std::string& cls, const std::string& library, const Json& j, const std::string& path) {
    if (!j.is_number_integer()) Fail(path, "expected an integer (an enumeration value)");
    // Range checked before the object is added, and stored as Int32. The result has the one-member
    // shape that IsEnum recognises.
    const Primitive v = BuildPrimitive(PrimitiveType::Int32, j, path);
    const Ref e = library.empty() ? g_.AddSystemClass(cls) : g_.AddClass(cls, library);
    nrbf::ClassObject& c = g_.Class(e);
    c.valueType = true;
    c.Add("value__", MemberType::OfPrimitive(PrimitiveType::Int32), v);
    return e;
  }

  // An array of the element type; entries start from the existing array's entry at the same index.
  Value BuildArray(const MemberType& element, const Value& existing, const Json& j, const std::string& path) {
    if (j.is_null()) return Value::Null();
    if (!j.is_array()) Fail(path, "expected an array or null");
    const nrbf::ArrayObject* old = g_.ArrayOf(existing);
    // Copied before the loop, because building the entries adds objects to the graph.
    std::vector<Value> templates = old ? old->elements : std::vector<Value>();
    std::vector<Value> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      // With 3 old entries and 5 in the JSON, entries 0 to 2 are built on the old ones and 3 and 4
      // from the element type alone. The new array has the JSON's length, so surplus old entries
      // are dropped.
      const Value base = i < templates.size() ? templates[i] : Value::Null();
      out.push_back(Build(element, base, j[i], path + "[" + std::to_string(i) + "]"));
    }
    return g_.AddArray(element, std::move(out));
  }

  // A generic list (name "System.Collections.Generic.List`1[[T, Library]]") holding the entries.
  Value BuildList(const std::string& name, const Value& existing, const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected an array or null");
    MemberType itemsType;
    Value oldItems;
    // The old backing array is passed on to BuildArray, so entries that are records keep the
    // members the JSON does not mention.
    if (const nrbf::ClassObject* old = g_.ClassOf(existing)) {
      for (std::size_t i = 0; i < old->layout.memberNames.size(); ++i) {
        if (old->layout.memberNames[i] != "_items") continue;
        itemsType = old->layout.memberTypes[i];
        oldItems = old->values[i];
      }
    }
    MemberType element;
    auto [argument, library] = GenericArgument(name, kListPrefix);
    if (argument == "System.Int32") {
      element = MemberType::OfPrimitive(PrimitiveType::Int32);
      itemsType = MemberType::OfPrimitiveArray(PrimitiveType::Int32);
    } else if (argument == "System.String") {
      element = MemberType::OfString();
      itemsType = MemberType::OfStringArray();
    } else {
      element = MemberType::OfClass(argument, library);
      itemsType = MemberType::OfClass(argument + "[]", library);
    }
    const Value items = BuildArray(element, oldItems, j, path);
    const Ref list = g_.AddSystemClass(name);
    nrbf::ClassObject& c = g_.Class(list);
    // The backing array is exactly as long as the list, with no spare room, so one count serves as
    // the size.
    const Primitive count = Primitive::FromInt32(std::int32_t(j.size()));
    c.Add("_items", itemsType, items);
    c.Add("_size", MemberType::OfPrimitive(PrimitiveType::Int32), count);
    c.Add("_version", MemberType::OfPrimitive(PrimitiveType::Int32), count);
    return list;
  }

  template <class T>
  static T Integer(const Json& j, const std::string& path) {
    if (!j.is_number_integer()) Fail(path, "expected an integer");
    // Unsigned values are compared as unsigned, so a UInt64 above the signed 64-bit maximum gets
    // through intact. Negative numbers take the signed path below.
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > std::uint64_t(std::numeric_limits<T>::max())) Fail(path, "out of range");
      return T(v);
    }
    const auto v = j.get<std::int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (v < std::int64_t(std::numeric_limits<T>::min()) || v > std::int64_t(std::numeric_limits<T>::max())) {
        Fail(path, "out of range");
      }
    } else {
      // The sign is tested before the cast; otherwise -1 would turn into a huge unsigned number.
      if (v < 0 || std::uint64_t(v) > std::uint64_t(std::numeric_limits<T>::max())) Fail(path, "out of range");
    }
    return T(v);
  }

  // Reads a number or one of the three strings FloatJson writes; any other string falls through to
  // the error. Whole numbers are accepted, as 1.0 is printed as 1.
  static double Real(const Json& j, const std::string& path, bool single) {
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
      if (s == "Infinity") return std::numeric_limits<double>::infinity();
      if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    if (!j.is_number()) Fail(path, "expected a number");
    const double v = j.get<double>();
    // A finite value such as 1e39 does not fit a float, and converting it would be undefined, so
    // it is refused. Infinity is let through.
    if (single && std::isfinite(v) && std::fabs(v) > double(std::numeric_limits<float>::max()))
      Fail(path, "out of range");
    return v;
  }

  static Primitive BuildPrimitive(PrimitiveType t, const Json& j, const std::string& path) {
    switch (t) {
      case PrimitiveType::Boolean:
        if (!j.is_boolean()) Fail(path, "expected true or false");
        return Primitive::FromBool(j.get<bool>());
      case PrimitiveType::Byte:
        return Primitive::FromByte(Integer<std::uint8_t>(j, path));
      case PrimitiveType::SByte:
        return Primitive::FromSByte(Integer<std::int8_t>(j, path));
      case PrimitiveType::Int16:
        return Primitive::FromInt16(Integer<std::int16_t>(j, path));
      case PrimitiveType::UInt16:
        return Primitive::FromUInt16(Integer<std::uint16_t>(j, path));
      case PrimitiveType::Int32:
        return Primitive::FromInt32(Integer<std::int32_t>(j, path));
      case PrimitiveType::UInt32:
        return Primitive::FromUInt32(Integer<std::uint32_t>(j, path));
      case PrimitiveType::Int64:
        return Primitive::FromInt64(Integer<std::int64_t>(j, path));
      case PrimitiveType::UInt64:
        return Primitive::FromUInt64(Integer<std::uint64_t>(j, path));
      case PrimitiveType::Single: {
        // Through the shortest decimal form, so "0.7" gives the float nearest 0.7.
        const double v = Real(j, path, true);
        return Primitive::FromSingle(float(v));
      }
      case PrimitiveType::Double:
        return Primitive::FromDouble(Real(j, path, false));
      case PrimitiveType::DateTime:
        return Date(j, path);
      case PrimitiveType::TimeSpan: {
        std::int64_t ticks = 0;
        // A bare integer is taken as raw ticks: 10000000 is one second.
        if (j.is_number_integer()) return Primitive::FromTimeSpan(nrbf::TimeSpan{Integer<std::int64_t>(j, path)});
        if (!j.is_string() || !ParseSpan(j.get<std::string>(), ticks)) {
          Fail(path, "expected a time span \"[-][d.]hh:mm:ss[.fffffff]\"");
        }
        return Primitive::FromTimeSpan(nrbf::TimeSpan{ticks});
      }
      default:
        Fail(path, "values of type " + std::string(nrbf::PrimitiveTypeName(t)) + " cannot be set from JSON");
    }
  }

  // Accepts a plain string, whose kind is Utc with a Z and Unspecified without, or the object form
  // Printer writes, where "kind" can also say Local.
  static Primitive Date(const Json& j, const std::string& path) {
    std::int64_t ticks = 0;
    bool utc = false;
    std::uint8_t kind = 0;
    if (j.is_string()) {
      if (!ParseIso(j.get<std::string>(), ticks, utc))
        Fail(path, "expected an ISO-8601 date \"YYYY-MM-DDThh:mm:ss[.fffffff][Z]\"");
      kind = utc ? 1 : 0;
    } else if (j.is_object() && j.contains("date") && j["date"].is_string()) {
      if (!ParseIso(j["date"].get<std::string>(), ticks, utc)) {
        Fail(path + ".date", "expected an ISO-8601 date \"YYYY-MM-DDThh:mm:ss[.fffffff]\"");
      }
      // The Z decides only when there is no "kind".
      kind = utc ? 1 : 0;
      if (j.contains("kind")) {
        const Json& k = j["kind"];
        // A kind that is not a string becomes an empty name, which matches none of the choices and
        // ends in the error.
        const std::string name = k.is_string() ? k.get<std::string>() : "";
        if (name == "Unspecified")
          kind = 0;
        else if (name == "Utc")
          kind = 1;
        else if (name == "Local")
          kind = 2;
        else if (name == "LocalAmbiguous")
          kind = 3;
        else
          Fail(path + ".kind", "expected Utc, Local or Unspecified");
        // A Z contradicts any kind but Utc. The reverse is fine: Utc without a Z is how Printer
        // writes it.
        if (utc && kind != 1) Fail(path, "the date ends in Z but its kind is " + name);
      }
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "date" && it.key() != "kind")
          Fail(path + "." + it.key(), "a date has only \"date\" and \"kind\"");
      }
    } else {
      Fail(path, "expected a date {\"date\": \"YYYY-MM-DDThh:mm:ss.fffffff\", \"kind\": \"Utc\"}");
    }
    return Primitive::FromDateTime(nrbf::DateTime{ticks, kind});
  }

  nrbf::Graph& g_;
};

}  // namespace

std::string IsoDate(std::int64_t ticks) {
  // Negative ticks are clamped to the first instant, "0001-01-01T00:00:00.0000000".
  if (ticks < 0) ticks = 0;
  const std::int64_t days = ticks / kTicksPerDay;
  std::int64_t rest = ticks % kTicksPerDay;
  // Shifts the day count back to chrono's 1970 origin; day 719,162 becomes 0, which is 1970-01-01.
  const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(days - kDaysTo1970))};
  const int h = int(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  const int mi = int(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  const int s = int(rest / kTicksPerSecond);
  const int fraction = int(rest % kTicksPerSecond);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07d", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), h, mi, s, fraction);
  return buf;
}

SaveFile::Outcome<Json> ToJson(const nrbf::Graph& graph) {
  using R = SaveFile::Outcome<Json>;
  // Print would report a dangling root as well, but a graph without any root must be caught before
  // it is dereferenced.
  if (!graph.root || !graph.Contains(*graph.root)) return R::Fail("the stream names no root object");
  try {
    // A new Printer for each call, because printing uses up its budget.
    Printer p(graph);
    return {p.Print(Value(*graph.root), 0), ""};
  } catch (const JsonError& e) {
    return R::Fail(e.reason);
  }
}

SaveFile::Outcome<nrbf::Graph> FromJson(const Json& document) {
  using R = SaveFile::Outcome<nrbf::Graph>;
  try {
    // The starting point is a complete new save, so a document may name just the members it wants
    // to change.
    nrbf::Graph g = SaveFile::ToGraph(DatosAGuardar::FirstRun());
    Builder b(g);
    b.IntoClass(*g.root, document, "");
    // A complete save is written exactly as the game writes it; one the load would mend
    // keeps the damage the document asks for.
    auto decoded = SaveFile::FromGraph(g);
    if (decoded && decoded.value->repairs.empty()) return {SaveFile::ToGraph(decoded.value->data), ""};
    // Also reached when FromGraph cannot decode the graph at all; it is then returned as Builder
    // left it.
    return {std::move(g), ""};
  } catch (const JsonError& e) {
    return R::Fail(e.reason);
  } catch (const Json::exception& e) {
    // Errors raised by the JSON library itself are reported in the same way as JsonError.
    return R::Fail(e.what());
  }
}

}  // namespace SaveJson
