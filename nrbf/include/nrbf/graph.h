// The object graph the reader produces and the writer consumes.
//
// A Graph owns its objects (strings, class instances, arrays); values point at objects through
// `Ref` handles, so shared objects and cycles are plain: two members holding the same Ref are
// the same object. Handles and references to objects stay valid while objects are added.
//
//   nrbf::Graph g;
//   nrbf::Ref root = g.AddClass("SaveData", "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
//   nrbf::Ref child = g.AddClass("Child", "Game, ...");
//   g.Class(child).Add("level", nrbf::MemberType::OfPrimitive(nrbf::PrimitiveType::Int32),
//                      nrbf::Primitive::FromInt32(3));
//   g.AddMember(root, "name", g.AddString("Ana"));   // member type inferred: String
//   g.AddMember(root, "first", child);                // Class "Child" in its library
//   g.AddMember(root, "again", child);                // same object: written as a reference
//   g.root = root;
//   auto bytes = nrbf::Write(g);                       // nrbf::Result<std::vector<uint8_t>>
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nrbf/types.h"

namespace nrbf {

// Handle of an object inside its Graph.
struct Ref {
  std::uint32_t index = 0;
  friend bool operator==(const Ref&, const Ref&) = default;
};

// A member value or array element: null, an inline primitive, or an object of the graph.
class Value {
 public:
  Value() = default;  // null
  Value(Primitive p) : v_(std::move(p)) {}
  Value(Ref r) : v_(r) {}
  static Value Null() { return Value(); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  const Primitive* AsPrimitive() const { return std::get_if<Primitive>(&v_); }
  std::optional<Ref> AsRef() const {
    if (const Ref* r = std::get_if<Ref>(&v_)) return *r;
    return std::nullopt;
  }
  // The same, as a pointer into the value (null when it holds no Ref): no copy made.
  const Ref* RefIf() const { return std::get_if<Ref>(&v_); }

  // Compares handles by index: meaningful inside one graph (use Graph equality across graphs).
  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, Primitive, Ref> v_;
};

struct StringObject {
  std::string value;  // UTF-8
};

// A class's metadata: what ClassWithMembersAndTypes (or ClassWithMembers) carries.
struct ClassLayout {
  std::string name;
  // The library's name; nullopt for a class of the system library (mscorlib), which has no
  // library record.
  std::optional<std::string> library;
  std::vector<std::string> memberNames;
  // One per member when hasMemberTypes; empty otherwise (ClassWithMembers and
  // SystemClassWithMembers carry names only: every value is then a self-describing record).
  std::vector<MemberType> memberTypes;
  bool hasMemberTypes = true;

  bool IsSystem() const { return !library.has_value(); }
  friend bool operator==(const ClassLayout&, const ClassLayout&) = default;
};

struct ClassObject {
  ClassLayout layout;
  std::vector<Value> values;  // one per member, in layout order
  // A value type (struct, enum): written inline where it is used, with a negative object id,
  // as the reference serializer does; the reader sets it for objects with negative ids.
  // Ignored for the root, which is always written at the top with id 1.
  bool valueType = false;

  // Appends a member (requires layout.hasMemberTypes).
  void Add(std::string name, MemberType type, Value value);
  // The value of the first member with that name, or null when there is none.
  const Value* Find(std::string_view name) const;
  Value* Find(std::string_view name);
};

// A single-dimension, zero-based array. The element type decides the record the writer emits:
// Primitive → ArraySinglePrimitive, String → ArraySingleString, Object → ArraySingleObject,
// anything else (Class, SystemClass, the array kinds) → BinaryArray (Jagged when the elements are
// arrays themselves, Single otherwise).
struct ArrayObject {
  MemberType element;
  std::vector<Value> elements;
};

using Object = std::variant<StringObject, ClassObject, ArrayObject>;

class Graph {
 public:
  Ref AddString(std::string value);
  Ref AddClass(std::string name, std::string library);
  Ref AddSystemClass(std::string name);
  Ref AddArray(MemberType element, std::vector<Value> elements = {});
  // Adds any object (the reader uses it).
  Ref Add(Object object);

  std::size_t size() const { return objects_.size(); }
  bool Contains(Ref r) const { return r.index < objects_.size(); }
  Object& at(Ref r) { return objects_.at(r.index); }
  const Object& at(Ref r) const { return objects_.at(r.index); }

  // The object as the given kind, or nullptr when it is of another kind or out of range.
  ClassObject* GetClass(Ref r);
  const ClassObject* GetClass(Ref r) const;
  ArrayObject* GetArray(Ref r);
  const ArrayObject* GetArray(Ref r) const;
  const StringObject* GetString(Ref r) const;
  // The text a value points at when it is a string object, else nullptr.
  const std::string* StringOf(const Value& v) const;
  const ClassObject* ClassOf(const Value& v) const;
  const ArrayObject* ArrayOf(const Value& v) const;

  // Checked versions that throw std::out_of_range (builder convenience).
  ClassObject& Class(Ref r);
  ArrayObject& Array(Ref r);

  // The declared type a value gets when none is given: a primitive's own type, String for a
  // string, the class (or system class) for a class instance, PrimitiveArray/StringArray/
  // ObjectArray for those arrays, "<Element>[]" for arrays of a class, Object otherwise (null).
  MemberType TypeOf(const Value& v) const;
  // Appends a member to a class object with the type TypeOf(value).
  void AddMember(Ref cls, std::string name, Value value);

  // The object the stream's header names as root.
  std::optional<Ref> root;

 private:
  std::deque<Object> objects_;
};

// Same shape from the roots: a one-to-one pairing of the objects reachable from each root
// under which every string, layout, value-type flag (except the root's) and value matches.
// Unreachable objects are not compared.
bool Equivalent(const Graph& a, const Graph& b);
inline bool operator==(const Graph& a, const Graph& b) { return Equivalent(a, b); }

// A readable multi-line description of the objects reachable from the root (for tools and
// test messages).
std::string Describe(const Graph& g);

}  // namespace nrbf
