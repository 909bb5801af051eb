// Helpers shared by the MS-NRBF tests: a byte builder for hand-written streams and a sample
// graph that uses every object kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "nrbf/nrbf.h"

namespace nrbf_test {

// Record type bytes as they appear on the wire.
enum Rt : std::uint8_t {
  kHeader = 0,
  // Carries a new object id and the id of an earlier class record whose name and members it
  // reuses, so only the values follow.
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  // Without the AndTypes suffix the record declares no member types, so each value has to arrive
  // as a record that states its own type.
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  // The run length is one byte here and a four-byte integer in kNullMultiple; otherwise both stand
  // for that many consecutive nulls.
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArrayPrimitive = 15,
  kArrayObject = 16,
  kArrayString = 17,
};

inline constexpr const char* kLib = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Little builder for hand-written streams.
struct Bytes {
  // Nothing checks what is appended. Counts, ids and record order are up to the caller, which is
  // what lets the tests build malformed streams as easily as good ones.
  std::vector<std::uint8_t> b;

  Bytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& raw(std::initializer_list<std::uint8_t> v) {
    b.insert(b.end(), v);
    return *this;
  }
  Bytes& i32(std::int32_t v) {
    // Little-endian. The value goes through an unsigned type so that negative numbers shift as
    // plain bits: -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  // LengthPrefixedString.
  Bytes& str(std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    // Seven bits per byte, lowest group first, with the high bit set while more bytes follow. A
    // length of 200 is written as C8 01; lengths below 128 take a single byte.
    while (n >= 0x80) {
      b.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // After the root id come the header id -1 and version 1.0, making 17 bytes in all. The root id
  // has to match an object defined later in the stream.
  Bytes& header(std::int32_t root = 1) { return u8(kHeader).i32(root).i32(-1).i32(1).i32(0); }
  Bytes& library(std::int32_t id, std::string_view name = kLib) { return u8(kLibrary).i32(id).str(name); }
  Bytes& string(std::int32_t id, std::string_view s) { return u8(kObjectString).i32(id).str(s); }
  // The target may be defined before or after this point; the reader resolves it by id.
  Bytes& ref(std::int32_t id) { return u8(kMemberReference).i32(id); }
  Bytes& end() { return u8(kMessageEnd); }
  // ClassInfo: id, name, member names.
  Bytes& classInfo(std::int32_t id, std::string_view name, std::initializer_list<std::string_view> members) {
    i32(id).str(name).i32(static_cast<std::int32_t>(members.size()));
    for (auto m : members) str(m);
    return *this;
  }
};

inline nrbf::Primitive I32(std::int32_t v) { return nrbf::Primitive::FromInt32(v); }
inline nrbf::MemberType PrimT(nrbf::PrimitiveType t) { return nrbf::MemberType::OfPrimitive(t); }

// A graph with every object kind: classes of two libraries and the system library, value
// types, shared strings and objects, a cycle, arrays of each record kind and null runs.
inline nrbf::Graph SampleGraph() {
  using namespace nrbf;
  Graph g;
  // The root is created empty so that the units can point back to it; its own members are added at
  // the end, once everything they refer to exists.
  const Ref root = g.AddClass("SaveData", kLib);
  const Ref shared = g.AddClass("Unit", kLib);
  g.Class(shared).Add("id", PrimT(PrimitiveType::Int32), I32(4));
  g.Class(shared).Add("owner", MemberType::OfClass("SaveData", kLib), root);  // cycle
  const Ref other = g.AddClass("Unit", kLib);
  g.Class(other).Add("id", PrimT(PrimitiveType::Int32), I32(5));
  g.Class(other).Add("owner", MemberType::OfClass("SaveData", kLib), Value::Null());
  const Ref name = g.AddString("Ana \xC3\xA9");
  const Ref color = g.AddClass("Color", kLib);
  g.Class(color).valueType = true;
  g.Class(color).Add("value__", PrimT(PrimitiveType::Int32), I32(2));
  const Ref color2 = g.AddClass("Color", kLib);
  g.Class(color2).valueType = true;
  g.Class(color2).Add("value__", PrimT(PrimitiveType::Int32), I32(0));
  const Ref extLib = g.AddClass("Skin", "Cosmetics, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
  // This class lives in a second library, so the written stream needs more than one library
  // record.
  g.AddMember(extLib, "tag", g.AddString("gold"));

  // The same unit appears twice, so reading must give two references to one object and not two
  // copies.
  const Ref units = g.AddArray(MemberType::OfClass("Unit", kLib), {shared, other, Value::Null(), shared});
  std::vector<Value> items{shared, Value::Null(), Value::Null()};
  const Ref itemsArr = g.AddArray(MemberType::OfClass("Unit", kLib), items);
  const Ref list = g.AddSystemClass("System.Collections.Generic.List`1[[Unit, Game]]");
  // The declared type names the array by its element class plus brackets, while the array itself
  // was created with the element type alone.
  g.Class(list).Add("_items", MemberType::OfClass("Unit[]", kLib), itemsArr);
  g.Class(list).Add("_size", PrimT(PrimitiveType::Int32), I32(1));
  g.Class(list).Add("_version", PrimT(PrimitiveType::Int32), I32(1));
  std::vector<Value> flags;
  // True at 0, 3, 6 and so on: 24 of the 72 flags.
  for (int i = 0; i < 72; ++i) flags.emplace_back(Primitive::FromBool(i % 3 == 0));
  const Ref chests = g.AddArray(PrimT(PrimitiveType::Boolean), flags);
  const Ref names = g.AddArray(MemberType::OfString(), {name, Value::Null(), g.AddString("x"), name});
  std::vector<Value> objs(300);
  // Only slots 0, 150 and 299 are set, which leaves gaps of 149 and 148 untouched elements between
  // them.
  objs[0] = I32(1);
  objs[299] = name;
  objs[150] = color;
  const Ref objects = g.AddArray(MemberType::OfObject(), objs);

  ClassObject& r = g.Class(root);
  r.Add("coins", PrimT(PrimitiveType::Int32), I32(1200));
  r.Add("name", MemberType::OfString(), name);
  // The same Ref as the member above, so the string must stay one shared object after a round
  // trip.
  r.Add("sameName", MemberType::OfString(), name);
  r.Add("first", MemberType::OfClass("Unit", kLib), shared);
  r.Add("again", MemberType::OfClass("Unit", kLib), shared);
  r.Add("second", MemberType::OfClass("Unit", kLib), other);
  r.Add("color", MemberType::OfClass("Color", kLib), color);
  r.Add("color2", MemberType::OfClass("Color", kLib), color2);
  r.Add("skin", MemberType::OfObject(), extLib);
  r.Add("units", MemberType::OfClass("Unit[]", kLib), units);
  // The type name has to be the one the list object was created with.
  r.Add("list", MemberType::OfSystemClass("System.Collections.Generic.List`1[[Unit, Game]]"), list);
  r.Add("chests", MemberType::OfPrimitiveArray(PrimitiveType::Boolean), chests);
  r.Add("names", MemberType::OfStringArray(), names);
  r.Add("objects", MemberType::OfObjectArray(), objects);
  // A primitive in a member declared as Object must carry its own type in the stream, unlike the
  // typed Int32 members.
  r.Add("boxed", MemberType::OfObject(), Primitive::FromDouble(2.5));
  r.Add("when", PrimT(PrimitiveType::DateTime), Primitive::FromDateTime({637134366450000000, 1}));
  r.Add("nothing", MemberType::OfObject(), Value::Null());
  g.root = root;
  return g;
}

inline std::vector<std::uint8_t> MustWrite(const nrbf::Graph& g) {
  auto out = nrbf::Write(g);
  // A function that returns a value can't use the ASSERT macros, so the failure is recorded and an
  // empty vector is handed back.
  if (!out) ADD_FAILURE() << "write failed: " << out.error().ToString();
  return out ? out.value() : std::vector<std::uint8_t>{};
}

// VELLMORA_TESTS_DIR is a macro that the build has to define as a string literal holding the path
// of the tests folder.
inline std::filesystem::path CorpusDir() { return std::filesystem::path(VELLMORA_TESTS_DIR) / "nrbf" / "corpus"; }

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
  // A file that can't be opened gives an empty vector and no error, so a test that depends on the
  // contents should check for that.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nrbf_test
