/*
 * Builds and queries an in-memory object graph whose links are plain indexes, and walks whole
 * graphs to compare or print them. Objects are appended through Add, which hands back a Ref
 * holding the new object's index; the getters turn a Ref back into a pointer, or null when the
 * index or the kind does not fit. TypeOf derives a declared type from a value, so that AddMember
 * can fill in layout and value together. Equivalent and Describe both start at the root and go
 * breadth first through a growing list, so cycles end and objects the root does not reach play no
 * part.
 */
#include "nrbf/graph.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace nrbf {

// Entry i of the three lists describes the same member, so they must grow together. A name that is
// already present is added again, not replaced.
void ClassObject::Add(std::string name, MemberType type, Value value) {
  layout.memberNames.push_back(std::move(name));
  layout.memberTypes.push_back(std::move(type));
  values.push_back(std::move(value));
}

const Value* ClassObject::Find(std::string_view name) const {
  // The lists can be edited apart from each other, so the search stops at the shorter one: with 3
  // names and 2 values the third name is not found. Among equal names the first wins.
  const std::size_t n = std::min(layout.memberNames.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (layout.memberNames[i] == name) return &values[i];
  }
  return nullptr;
}

Value* ClassObject::Find(std::string_view name) {
  // Shares the const search; dropping const is sound because this overload runs only on a
  // non-const object.
  return const_cast<Value*>(static_cast<const ClassObject*>(this)->Find(name));
}

Ref Graph::Add(Object object) {
  // The cap keeps the largest index at 2^32-2, which leaves 2^32-1 free as the "no partner" mark
  // in Equivalent.
  if (objects_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("nrbf::Graph: too many objects");
  }
  objects_.push_back(std::move(object));
  return Ref{static_cast<std::uint32_t>(objects_.size() - 1)};
}

Ref Graph::AddString(std::string value) { return Add(StringObject{std::move(value)}); }

Ref Graph::AddClass(std::string name, std::string library) {
  ClassObject c;
  c.layout.name = std::move(name);
  c.layout.library = std::move(library);
  return Add(std::move(c));
}

// Leaves the library unset, which Describe prints as [system].
Ref Graph::AddSystemClass(std::string name) {
  ClassObject c;
  c.layout.name = std::move(name);
  return Add(std::move(c));
}

Ref Graph::AddArray(MemberType element, std::vector<Value> elements) {
  return Add(ArrayObject{std::move(element), std::move(elements)});
}

ClassObject* Graph::GetClass(Ref r) {
  return Contains(r) ? std::get_if<ClassObject>(&objects_[r.index]) : nullptr;
}
const ClassObject* Graph::GetClass(Ref r) const {
  return Contains(r) ? std::get_if<ClassObject>(&objects_[r.index]) : nullptr;
}
ArrayObject* Graph::GetArray(Ref r) {
  return Contains(r) ? std::get_if<ArrayObject>(&objects_[r.index]) : nullptr;
}
const ArrayObject* Graph::GetArray(Ref r) const {
  return Contains(r) ? std::get_if<ArrayObject>(&objects_[r.index]) : nullptr;
}
const StringObject* Graph::GetString(Ref r) const {
  return Contains(r) ? std::get_if<StringObject>(&objects_[r.index]) : nullptr;
}

// Null covers both a value that is not a reference and a reference to something other than a
// string, so callers cannot tell the two apart here.
const std::string* Graph::StringOf(const Value& v) const {
  auto r = v.AsRef();
  if (!r) return nullptr;
  const StringObject* s = GetString(*r);
  return s ? &s->value : nullptr;
}
const ClassObject* Graph::ClassOf(const Value& v) const {
  auto r = v.AsRef();
  return r ? GetClass(*r) : nullptr;
}
const ArrayObject* Graph::ArrayOf(const Value& v) const {
  auto r = v.AsRef();
  return r ? GetArray(*r) : nullptr;
}

// For callers that already know the kind: a wrong Ref throws std::out_of_range where GetClass
// would return null.
ClassObject& Graph::Class(Ref r) {
  ClassObject* c = GetClass(r);
  if (!c) throw std::out_of_range("nrbf::Graph::Class: not a class object");
  return *c;
}

ArrayObject& Graph::Array(Ref r) {
  ArrayObject* a = GetArray(r);
  if (!a) throw std::out_of_range("nrbf::Graph::Array: not an array object");
  return *a;
}

// The type is read off the value itself: a primitive gives its own type, a reference the type of
// its target. Null and a reference outside the graph both give Object, since nothing more is known
// about them.
MemberType Graph::TypeOf(const Value& v) const {
  if (const Primitive* p = v.AsPrimitive()) return MemberType::OfPrimitive(p->type());
  auto r = v.AsRef();
  if (!r || !Contains(*r)) return MemberType::OfObject();
  const Object& o = objects_[r->index];
  if (std::holds_alternative<StringObject>(o)) return MemberType::OfString();
  if (const auto* c = std::get_if<ClassObject>(&o)) {
    if (c->layout.IsSystem()) return MemberType::OfSystemClass(c->layout.name);
    // The library is dereferenced only after IsSystem has ruled out a class without one.
    return MemberType::OfClass(c->layout.name, *c->layout.library);
  }
  const auto& e = std::get<ArrayObject>(o).element;
  switch (e.kind) {
    case BinaryType::Primitive: return MemberType::OfPrimitiveArray(e.primitive);
    case BinaryType::String: return MemberType::OfStringArray();
    case BinaryType::Object: return MemberType::OfObjectArray();
    case BinaryType::SystemClass: return MemberType::OfSystemClass(e.className + "[]");
    case BinaryType::Class: return MemberType::OfClass(e.className + "[]", e.library);
    // Elements that are arrays themselves leave no array kind to use, so the type is spelled out
    // as a system class name: an array whose elements are String[] becomes System.String[][].
    case BinaryType::PrimitiveArray:
      return MemberType::OfSystemClass("System." + std::string(PrimitiveTypeName(e.primitive)) + "[][]");
    case BinaryType::StringArray: return MemberType::OfSystemClass("System.String[][]");
    case BinaryType::ObjectArray: return MemberType::OfSystemClass("System.Object[][]");
  }
  return MemberType::OfObject();
}

void Graph::AddMember(Ref cls, std::string name, Value value) {
  // The type must be taken before the value is moved away. If cls is not a class, Class throws and
  // no member is added.
  MemberType t = TypeOf(value);
  Class(cls).Add(std::move(name), std::move(t), std::move(value));
}

// Compares structure, not indexes: objects are paired as they are met from the two roots, and the
// pairing must stay one to one. Two graphs without a root are equal whatever objects they hold.
bool Equivalent(const Graph& a, const Graph& b) {
  if (a.root.has_value() != b.root.has_value()) return false;
  if (!a.root) return true;
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> ab(a.size(), kNone), ba(b.size(), kNone);
  std::vector<std::pair<Ref, Ref>> pending;

  auto pairUp = [&](Ref x, Ref y) {
    if (!a.Contains(x) || !b.Contains(y)) return false;
    // Two objects met for the first time become partners and are queued for one comparison of
    // their contents. Later meetings only check the pairing. If a points twice at #1 while b
    // points at #1 and then #2, the second meeting finds ab[1] = 1, not 2, and the graphs differ.
    if (ab[x.index] == kNone && ba[y.index] == kNone) {
      ab[x.index] = y.index;
      ba[y.index] = x.index;
      pending.emplace_back(x, y);
      return true;
    }
    return ab[x.index] == y.index && ba[y.index] == x.index;
  };
  auto sameValue = [&](const Value& x, const Value& y) {
    if (x.IsNull() || y.IsNull()) return x.IsNull() && y.IsNull();
    const Primitive* px = x.AsPrimitive();
    const Primitive* py = y.AsPrimitive();
    if (px || py) return px && py && *px == *py;
    // Neither side is null or primitive at this point, so both hold a reference and the
    // dereferences are valid.
    return pairUp(*x.AsRef(), *y.AsRef());
  };
  auto sameValues = [&](const std::vector<Value>& x, const std::vector<Value>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!sameValue(x[i], y[i])) return false;
    }
    return true;
  };

  if (!pairUp(*a.root, *b.root)) return false;
  for (std::size_t next = 0; next < pending.size(); ++next) {
    // Copied, not bound by reference, because sameValues can append to pending and move its
    // storage.
    const auto [x, y] = pending[next];
    const Object& ox = a.at(x);
    const Object& oy = b.at(y);
    if (ox.index() != oy.index()) return false;
    if (const auto* sx = std::get_if<StringObject>(&ox)) {
      if (sx->value != std::get<StringObject>(oy).value) return false;
    } else if (const auto* cx = std::get_if<ClassObject>(&ox)) {
      const auto& cy = std::get<ClassObject>(oy);
      if (!(cx->layout == cy.layout)) return false;
      // The flag is not compared for the root pair: the reader leaves it false on the root object
      // even when the root id is negative.
      if (next != 0 && cx->valueType != cy.valueType) return false;
      if (!sameValues(cx->values, cy.values)) return false;
    } else {
      const auto& ax = std::get<ArrayObject>(ox);
      const auto& ay = std::get<ArrayObject>(oy);
      if (!(ax.element == ay.element)) return false;
      if (!sameValues(ax.elements, ay.elements)) return false;
    }
  }
  return true;
}

namespace {

std::string TypeText(const MemberType& t) {
  switch (t.kind) {
    case BinaryType::Primitive: return std::string(PrimitiveTypeName(t.primitive));
    case BinaryType::String: return "String";
    case BinaryType::Object: return "Object";
    case BinaryType::SystemClass: return "SystemClass " + t.className;
    case BinaryType::Class: return "Class " + t.className + " [" + t.library + "]";
    case BinaryType::ObjectArray: return "Object[]";
    case BinaryType::StringArray: return "String[]";
    case BinaryType::PrimitiveArray: return std::string(PrimitiveTypeName(t.primitive)) + "[]";
  }
  return "?";
}

std::string PrimitiveText(const Primitive& p) {
  // Boolean and Decimal return at once, without a type name; the other cases fill buf, which the
  // last line puts after the type name. The longest text, a DateTime, needs at most 53 bytes with
  // its terminator.
  char buf[64];
  switch (p.type()) {
    case PrimitiveType::Boolean: return *p.AsBool() ? "true" : "false";
    case PrimitiveType::Decimal: return p.decimalText() + "m";
    // Nine significant digits are enough to tell any two Single values apart, and seventeen do the
    // same for Double.
    case PrimitiveType::Single: std::snprintf(buf, sizeof buf, "%.9g", double(*p.AsSingle())); break;
    case PrimitiveType::Double: std::snprintf(buf, sizeof buf, "%.17g", *p.AsDouble()); break;
    case PrimitiveType::DateTime: {
      auto d = *p.AsDateTime();
      std::snprintf(buf, sizeof buf, "DateTime(ticks=%lld, kind=%u)", static_cast<long long>(d.ticks),
                    unsigned(d.kind));
      break;
    }
    case PrimitiveType::TimeSpan:
      std::snprintf(buf, sizeof buf, "TimeSpan(ticks=%lld)", static_cast<long long>(p.AsTimeSpan()->ticks));
      break;
    case PrimitiveType::SByte: std::snprintf(buf, sizeof buf, "%d", int(*p.AsSByte())); break;
    case PrimitiveType::Int16: std::snprintf(buf, sizeof buf, "%d", int(*p.AsInt16())); break;
    case PrimitiveType::Int32: std::snprintf(buf, sizeof buf, "%d", int(*p.AsInt32())); break;
    case PrimitiveType::Int64:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*p.AsInt64()));
      break;
    case PrimitiveType::Char: std::snprintf(buf, sizeof buf, "U+%04X", unsigned(*p.AsChar())); break;
    default:
      std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(p.bits()));
      break;
  }
  return std::string(PrimitiveTypeName(p.type())) + " " + buf;
}

}  // namespace

// Prints each reachable object once, in the order met. Text is written as it stands, without
// escaping quotes or line breaks.
std::string Describe(const Graph& g) {
  std::string out;
  if (!g.root || !g.Contains(*g.root)) return "(no root)\n";
  std::vector<bool> seen(g.size(), false);
  std::vector<Ref> order{*g.root};
  seen[g.root->index] = true;
  auto valueText = [&](const Value& v) -> std::string {
    if (v.IsNull()) return "null";
    if (const Primitive* p = v.AsPrimitive()) return PrimitiveText(*p);
    Ref r = *v.AsRef();
    if (!g.Contains(r)) return "#" + std::to_string(r.index) + " (missing)";
    // Marking an object when it is queued, not when it is printed, keeps a second reference from
    // queuing it again. Strings are queued too, so they appear both beside the member and as an
    // entry of their own.
    if (!seen[r.index]) {
      seen[r.index] = true;
      order.push_back(r);
    }
    if (const StringObject* s = g.GetString(r)) return "#" + std::to_string(r.index) + " \"" + s->value + "\"";
    return "#" + std::to_string(r.index);
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Copied because valueText can grow order while this entry is being printed.
    const Ref r = order[i];
    out += "#" + std::to_string(r.index) + " ";
    if (const StringObject* s = g.GetString(r)) {
      out += "string \"" + s->value + "\"\n";
    } else if (const ClassObject* c = g.GetClass(r)) {
      out += (c->valueType ? "struct " : "class ") + c->layout.name;
      out += c->layout.library ? " [" + *c->layout.library + "]\n" : " [system]\n";
      for (std::size_t m = 0; m < c->layout.memberNames.size(); ++m) {
        out += "  " + c->layout.memberNames[m];
        if (c->layout.hasMemberTypes && m < c->layout.memberTypes.size()) {
          out += " (" + TypeText(c->layout.memberTypes[m]) + ")";
        }
        // A layout with more names than values prints "?" for the surplus members.
        out += " = " + (m < c->values.size() ? valueText(c->values[m]) : std::string("?")) + "\n";
      }
    } else if (const ArrayObject* a = g.GetArray(r)) {
      out += "array of " + TypeText(a->element) + ", " + std::to_string(a->elements.size()) + " elements\n";
      for (std::size_t e = 0; e < a->elements.size(); ++e) {
        out += "  [" + std::to_string(e) + "] " + valueText(a->elements[e]) + "\n";
      }
    }
  }
  return out;
}

}  // namespace nrbf
