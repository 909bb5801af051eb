// Writer output and read(write(graph)) == graph for every value and array kind.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using namespace nrbf_test;

// Failures are recorded with EXPECT because gtest's ASSERT macros return without a value and can't
// be used in a function that returns a Graph. After a failed write or read the caller gets a
// default-made Graph.
Graph RoundTrip(const Graph& g) {
  auto bytes = Write(g);
  EXPECT_TRUE(bytes.ok()) << (bytes ? "" : bytes.error().ToString());
  if (!bytes) return {};
  auto back = Read(bytes.value());
  EXPECT_TRUE(back.ok()) << (back ? "" : back.error().ToString());
  if (!back) return {};
  EXPECT_TRUE(back.value() == g) << "written:\n" << Describe(g) << "read back:\n" << Describe(back.value());
  return std::move(back).value();
}

std::size_t CountBytes(const std::vector<std::uint8_t>& hay, std::string_view needle) {
  std::size_t n = 0;
  // The needle's size is added to i rather than taken from hay.size(), since that unsigned
  // subtraction would wrap to a huge bound for a needle longer than the data.
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (std::memcmp(hay.data() + i, needle.data(), needle.size()) == 0) ++n;
  }
  return n;
}

struct PrimitiveCase {
  const char* name;
  Primitive value;
};

std::vector<PrimitiveCase> PrimitiveCases() {
  // bit_cast keeps the payload bits, 0x1234 here and 0xABC below, which a round trip must not
  // reduce to a plain NaN. A NaN is unequal to itself under the built-in ==, so the EXPECT_EQ
  // checks on these cases hold only if Primitive compares NaNs in some other way.
  const float nanF = std::bit_cast<float>(0x7FC01234u);
  const double nanD = std::bit_cast<double>(0xFFF8000000000ABCull);
  return {
      {"true", Primitive::FromBool(true)},
      {"false", Primitive::FromBool(false)},
      {"byte 255", Primitive::FromByte(255)},
      {"sbyte -128", Primitive::FromSByte(-128)},
      {"char A", Primitive::FromChar(u'A')},
      {"char e-acute", Primitive::FromChar(u'\u00E9')},
      {"char euro", Primitive::FromChar(u'\u20AC')},
      {"char U+FFFF", Primitive::FromChar(u'\uFFFF')},
      {"int16 min", Primitive::FromInt16(std::numeric_limits<std::int16_t>::min())},
      {"uint16 max", Primitive::FromUInt16(0xFFFF)},
      {"int32 min", Primitive::FromInt32(std::numeric_limits<std::int32_t>::min())},
      {"int32 max", Primitive::FromInt32(std::numeric_limits<std::int32_t>::max())},
      {"uint32 max", Primitive::FromUInt32(0xFFFFFFFFu)},
      {"int64 min", Primitive::FromInt64(std::numeric_limits<std::int64_t>::min())},
      {"uint64 max", Primitive::FromUInt64(~0ull)},
      {"single", Primitive::FromSingle(1.5f)},
      {"single -0", Primitive::FromSingle(-0.0f)},
      {"single nan payload", Primitive::FromSingle(nanF)},
      {"single inf", Primitive::FromSingle(std::numeric_limits<float>::infinity())},
      {"double", Primitive::FromDouble(1e300)},
      {"double -0", Primitive::FromDouble(-0.0)},
      {"double nan payload", Primitive::FromDouble(nanD)},
      {"decimal min", Primitive::FromDecimal("-79228162514264337593543950335")},
      {"decimal fraction", Primitive::FromDecimal("0.0001")},
      {"datetime zero", Primitive::FromDateTime({0, 0})},
      {"datetime max ticks kind 3", Primitive::FromDateTime({DateTime::kMaxTicks, 3})},
      {"datetime utc", Primitive::FromDateTime({637134366450000000, 1})},
      {"datetime local", Primitive::FromDateTime({3155378975999999999, 2})},
      {"timespan -1", Primitive::FromTimeSpan({-1})},
      {"timespan max", Primitive::FromTimeSpan({std::numeric_limits<std::int64_t>::max()})},
  };
}

// Each primitive as a typed member, boxed in an Object member (MemberPrimitiveTyped), in a
// primitive array and in an object array.
TEST(NrbfRoundTrip, EveryPrimitiveInEveryPosition) {
  for (const auto& c : PrimitiveCases()) {
    SCOPED_TRACE(c.name);
    Graph g;
    const Ref root = g.AddClass("Holder", kLib);
    // Two copies, because the second is read correctly only if the first took exactly its own
    // number of bytes; elements[1] is checked below.
    const Ref prims = g.AddArray(PrimT(c.value.type()), {c.value, c.value});
    const Ref objs = g.AddArray(MemberType::OfObject(), {c.value, Value::Null()});
    ClassObject& h = g.Class(root);
    h.Add("typed", PrimT(c.value.type()), c.value);
    h.Add("boxed", MemberType::OfObject(), c.value);
    h.Add("prims", MemberType::OfPrimitiveArray(c.value.type()), prims);
    h.Add("objs", MemberType::OfObjectArray(), objs);
    g.root = root;
    Graph back = RoundTrip(g);
    const ClassObject* b = back.GetClass(*back.root);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Find("typed")->AsPrimitive(), nullptr);
    EXPECT_EQ(*b->Find("typed")->AsPrimitive(), c.value);
    EXPECT_EQ(*b->Find("boxed")->AsPrimitive(), c.value);
    EXPECT_EQ(*back.ArrayOf(*b->Find("prims"))->elements[1].AsPrimitive(), c.value);
  }
}

// Ticks 1 and kind 3 mark both ends of the word: 3 << 62 is 0xC000000000000000, and ticks 1 sets
// the lowest bit.
TEST(NrbfRoundTrip, DateTimeKeepsTicksInLow62BitsAndKindInTop2) {
  Graph g;
  const Ref root = g.AddClass("T", kLib);
  g.Class(root).Add("d", PrimT(PrimitiveType::DateTime), Primitive::FromDateTime({1, 3}));
  g.root = root;
  const auto bytes = MustWrite(g);
  ASSERT_GE(bytes.size(), 9u);
  std::uint64_t bits = 0;
  // The DateTime is the last value written, so its eight bytes stand just before the one-byte
  // MessageEnd record, lowest byte first. The widening to 64 bits comes before the shift, since
  // shifting an int by 32 or more is undefined.
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t{bytes[bytes.size() - 9 + i]} << (8 * i);
  EXPECT_EQ(bits, 0xC000000000000001ull);
  const auto back = RoundTrip(g);
  EXPECT_EQ(back.GetClass(*back.root)->values[0].AsPrimitive()->AsDateTime(), (DateTime{1, 3}));
}

// An array to write and the record it must become. The elements listed are those that need no
// graph; the loop puts in values that need handles.
struct ArrayCase {
  const char* name;
  MemberType element;
  std::vector<Value> elements;
  std::uint8_t record;      // expected record type
  std::uint8_t arrayKind;   // BinaryArray only: 0 Single, 1 Jagged
};

// Root = the array, so its record starts right after the 17-byte header.
TEST(NrbfRoundTrip, ArrayKindsAndTheRecordsTheyUse) {
  std::vector<ArrayCase> cases = {
      {"int32", PrimT(PrimitiveType::Int32), {I32(1), I32(-2), I32(3)}, kArrayPrimitive, 0},
      {"empty doubles", PrimT(PrimitiveType::Double), {}, kArrayPrimitive, 0},
      {"decimals", PrimT(PrimitiveType::Decimal), {Primitive::FromDecimal("1.5"), Primitive::FromDecimal("-2")},
       kArrayPrimitive, 0},
      {"chars with a surrogate pair", PrimT(PrimitiveType::Char),
       {Primitive::FromChar(u'a'), Primitive::FromChar(u'\xD83D'), Primitive::FromChar(u'\xDE00'),
        Primitive::FromChar(u'\u00E9')},
       kArrayPrimitive, 0},
      {"strings", MemberType::OfString(), {}, kArrayString, 0},
      {"objects", MemberType::OfObject(), {}, kArrayObject, 0},
      {"class elements", MemberType::OfClass("Unit", kLib), {}, kBinaryArray, 0},
      {"system class elements", MemberType::OfSystemClass("System.Version"), {Value::Null()}, kBinaryArray, 0},
      {"jagged int32", MemberType::OfPrimitiveArray(PrimitiveType::Int32), {}, kBinaryArray, 1},
      {"jagged strings", MemberType::OfStringArray(), {Value::Null()}, kBinaryArray, 1},
      {"jagged objects", MemberType::OfObjectArray(), {Value::Null(), Value::Null()}, kBinaryArray, 1},
      {"jagged class arrays", MemberType::OfClass("Unit[]", kLib), {Value::Null()}, kBinaryArray, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    const Ref arr = g.AddArray(c.element, c.elements);
    std::vector<Value>& el = g.Array(arr).elements;
    // Strings, class objects and inner arrays are known by handles of this graph, so they can't
    // stand in the table and are made here. Rows that match no branch, such as primitive arrays
    // and "Unit[]", keep the table's elements.
    if (c.element.kind == BinaryType::String) {
      const Ref s = g.AddString("s");
      el = {s, Value::Null(), g.AddString(""), s};
    } else if (c.element.kind == BinaryType::Object) {
      // Mixed kinds in one array, with arr being the array itself, which makes a cycle through the
      // root.
      el = {I32(7), g.AddString("t"), Value::Null(), arr, g.AddClass("Empty", kLib)};
    } else if (c.element.kind == BinaryType::Class && c.element.className == "Unit") {
      const Ref u = g.AddClass("Unit", kLib);
      g.Class(u).Add("id", PrimT(PrimitiveType::Int32), I32(1));
      el = {u, Value::Null(), u};
    } else if (c.element.kind == BinaryType::PrimitiveArray) {
      el = {g.AddArray(PrimT(PrimitiveType::Int32), {I32(1)}), Value::Null()};
    }
    g.root = arr;
    const auto bytes = MustWrite(g);
    std::size_t at = 17;
    // A library record is a record byte, a four-byte id, a length and the name. The length takes
    // one byte only while the name is shorter than 128 bytes, so a longer kLib would need another
    // sum.
    if (bytes[at] == kLibrary) at += 1 + 4 + 1 + std::strlen(kLib);  // the element class's library
    ASSERT_GT(bytes.size(), at + 6);
    EXPECT_EQ(bytes[at], c.record);
    if (c.record == kBinaryArray) {
      // The array kind follows the record byte and the four-byte id, hence offset 1 + 4 = 5. The
      // assertion above keeps this index within the output.
      EXPECT_EQ(bytes[at + 5], c.arrayKind);
    }
    RoundTrip(g);
  }
}

// Null runs: ObjectNull for 1, ObjectNullMultiple256 for 2..255, ObjectNullMultiple from 256.
TEST(NrbfRoundTrip, NullRunsInArrays) {
  struct Case {
    std::size_t run;
    std::vector<std::uint8_t> expected;
  };
  // Counts in the longer record are little-endian: 256 is 0x100, written 00 01 00 00, and 300 is
  // 0x12C, written 2C 01 00 00. 255 is the largest run whose count fits in one byte.
  const std::vector<Case> cases = {
      {1, {kObjectNull}},
      {2, {kNullMultiple256, 2}},
      {255, {kNullMultiple256, 255}},
      {256, {kNullMultiple, 0x00, 0x01, 0x00, 0x00}},
      {300, {kNullMultiple, 0x2C, 0x01, 0x00, 0x00}},
  };
  for (const BinaryType kind : {BinaryType::Object, BinaryType::String}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("run of " + std::to_string(c.run) + (kind == BinaryType::String ? " in string[]" : " in object[]"));
      Graph g;
      MemberType t;
      t.kind = kind;
      // Default-made values are nulls, so this is a run of nulls closed by one string. The writer
      // must put out the run before a later element, not just at the array's end.
      std::vector<Value> el(c.run + 1);
      el.back() = g.AddString("end");
      g.root = g.AddArray(t, el);
      const auto bytes = MustWrite(g);
      // header 17 + record 1 + id 4 + length 4 = 26
      ASSERT_GE(bytes.size(), 26 + c.expected.size());
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 26, bytes.begin() + 26 + c.expected.size()), c.expected);
      RoundTrip(g);
    }
  }
}

// The exact layout of a small graph: library first, root record, inline strings, references to
// objects written later at the top level, inline value types with negative ids, ClassWithId.
TEST(NrbfRoundTrip, WriterLayoutMatchesTheReferenceSerializer) {
  // Ids follow the order in which the writer first meets things, and objects and libraries share
  // one count: A is 1, library L 2, "hi" 3, the B objects 4 and 5, the Color objects 6 and 7. An
  // inline value type's id is negated, giving -6 and -7.
  Graph g;
  const Ref root = g.AddClass("A", "L");
  const Ref b1 = g.AddClass("B", "L");
  const Ref b2 = g.AddClass("B", "L");
  const Ref e1 = g.AddClass("Color", "L");
  const Ref e2 = g.AddClass("Color", "L");
  for (Ref e : {e1, e2}) {
    g.Class(e).valueType = true;
    g.Class(e).Add("value__", PrimT(PrimitiveType::Int32), I32(e == e1 ? 1 : 0));
  }
  const Ref hi = g.AddString("hi");
  ClassObject& a = g.Class(root);
  a.Add("x", PrimT(PrimitiveType::Int32), I32(7));
  a.Add("s", MemberType::OfString(), hi);
  a.Add("s2", MemberType::OfString(), hi);
  a.Add("b", MemberType::OfClass("B", "L"), b1);
  a.Add("c", MemberType::OfClass("B", "L"), b2);
  a.Add("e", MemberType::OfClass("Color", "L"), e1);
  a.Add("e2", MemberType::OfClass("Color", "L"), e2);
  g.root = root;

  Bytes want;
  want.header(1).library(2, "L");
  want.u8(kClassWithMembersAndTypes).classInfo(1, "A", {"x", "s", "s2", "b", "c", "e", "e2"});
  // First a kind byte for each of the seven members: 0 primitive, 1 string, 4 class. Then the
  // details in the same order: 8 (Int32) for x, nothing for the strings, and a class name with
  // library id 2 for each class member.
  want.raw({0, 1, 1, 4, 4, 4, 4}).u8(8).str("B").i32(2).str("B").i32(2).str("Color").i32(2).str("Color").i32(2);
  want.i32(2);
  want.i32(7).string(3, "hi").ref(3).ref(4).ref(5);
  want.u8(kClassWithMembersAndTypes).classInfo(-6, "Color", {"value__"}).raw({0, 8}).i32(2).i32(1);
  // The second Color takes its metadata from object -6, so it needs only its own id, that id and
  // the value 0.
  want.u8(kClassWithId).i32(-7).i32(-6).i32(0);
  want.u8(kClassWithMembersAndTypes).classInfo(4, "B", {}).i32(2);
  want.u8(kClassWithId).i32(5).i32(4);
  want.end();
  EXPECT_EQ(MustWrite(g), want.b);

  const Graph back = RoundTrip(g);
  const ClassObject* r = back.GetClass(*back.root);
  // No byte above states that a class is a value type, so the reader can tell it only from how the
  // object was written, inline and with a negative id.
  EXPECT_TRUE(back.ClassOf(*r->Find("e"))->valueType);
  EXPECT_FALSE(back.ClassOf(*r->Find("b"))->valueType);
}

TEST(NrbfRoundTrip, SharedObjectsCyclesAndStringsKeepIdentity) {
  const Graph g = SampleGraph();
  const auto bytes = MustWrite(g);
  EXPECT_EQ(CountBytes(bytes, "Ana \xC3\xA9"), 1u) << "a string object is written once";
  // The needle is the class name, the member count 2 and the first member name. A member declared
  // as Unit also writes that name, but followed by a library id, which may have the same four
  // bytes as the count; the "id" at the end tells the two apart. The length 12 is given because a
  // string_view made from the literal alone would stop at the first zero byte.
  EXPECT_EQ(CountBytes(bytes, std::string_view("\x04Unit\x02\0\0\0\x02id", 12)), 1u) << "one full record per class";
  EXPECT_EQ(CountBytes(bytes, kLib), 1u) << "each library once";

  const Graph back = RoundTrip(g);
  const ClassObject* r = back.GetClass(*back.root);
  ASSERT_NE(r, nullptr);
  // These members hold handles, so equal values mean one shared object and unequal ones mean two
  // objects, whatever their contents.
  EXPECT_EQ(*r->Find("first"), *r->Find("again"));
  EXPECT_NE(*r->Find("first"), *r->Find("second"));
  EXPECT_EQ(*r->Find("name"), *r->Find("sameName"));
  EXPECT_EQ(*back.ClassOf(*r->Find("first"))->Find("owner"), Value(*back.root));
  EXPECT_EQ(back.ArrayOf(*r->Find("objects"))->elements[150], *r->Find("color"));
  EXPECT_EQ(*back.StringOf(*r->Find("name")), "Ana \xC3\xA9");
}

TEST(NrbfRoundTrip, EqualityNoticesBrokenSharing) {
  Graph a = SampleGraph();
  Graph b = SampleGraph();
  // The unchanged graphs must compare equal, or the false result below would prove nothing about
  // the copy.
  EXPECT_TRUE(a == b);
  // Point "again" at a copy of the shared unit: same values, different identity.
  ClassObject copy = *b.GetClass(*b.Class(*b.root).Find("first")->AsRef());
  *b.Class(*b.root).Find("again") = b.Add(copy);
  EXPECT_FALSE(a == b);
}

TEST(NrbfRoundTrip, LayoutsWithoutMemberTypesUseUntypedRecords) {
  Graph g;
  const Ref root = g.AddClass("Loose", kLib);
  const Ref sys = g.AddSystemClass("System.Loose");
  for (Ref r : {root, sys}) {
    ClassObject& c = g.Class(r);
    c.layout.hasMemberTypes = false;
    c.layout.memberNames = {"n", "s", "o"};
    // The root's third value points to the system class object, so a walk from the root reaches
    // both; that object's own third value is null.
    c.values = {I32(3), g.AddString("v"), r == root ? Value(sys) : Value::Null()};
  }
  g.root = root;
  const auto bytes = MustWrite(g);
  EXPECT_EQ(bytes[17 + 1 + 4 + static_cast<std::size_t>(std::strlen(kLib)) + 1], kClassWithMembers);
  // SystemClassWithMembers: record byte, object id, then the name.
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin("System.Loose"), std::end("System.Loose") - 1);
  ASSERT_NE(at, bytes.end());
  // The iterator is at the first letter of the name. Before it are one length byte, four id bytes
  // and the record byte, so 1 + 4 + 1 = 6 back.
  EXPECT_EQ(*(at - 6), kSystemClassWithMembers);
  RoundTrip(g);
}

// Value types go inline into their holder, so plain recursion would go one level deeper for each
// of the 1001 nodes. The chain is built from the inside out: the first node holds null and the
// last one made is the root.
TEST(NrbfRoundTrip, LongValueTypeChainsDoNotNestWithoutBound) {
  Graph g;
  Ref next = g.AddClass("Node", kLib);
  g.Class(next).valueType = true;
  g.Class(next).Add("next", MemberType::OfClass("Node", kLib), Value::Null());
  for (int i = 0; i < 1000; ++i) {
    const Ref n = g.AddClass("Node", kLib);
    g.Class(n).valueType = true;
    g.Class(n).Add("next", MemberType::OfClass("Node", kLib), next);
    next = n;
  }
  g.root = next;
  RoundTrip(g);
}

// Stricter than comparing graphs: ids and the order and choice of records must also come out the
// same when the graph was built by the reader.
TEST(NrbfRoundTrip, SampleGraphRewritesToTheSameBytes) {
  const auto first = MustWrite(SampleGraph());
  auto back = Read(first);
  ASSERT_TRUE(back.ok()) << back.error().ToString();
  EXPECT_EQ(MustWrite(back.value()), first);
}

// WriteTo returns an error or nothing, so has_value() means failure. 0xAA stands for bytes the
// caller already had; the new stream goes behind it.
TEST(NrbfRoundTrip, WriteToAppendsAndRestoresOnFailure) {
  std::vector<std::uint8_t> out{0xAA};
  EXPECT_FALSE(WriteTo(SampleGraph(), out).has_value());
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 1, out.end()), MustWrite(SampleGraph()));

  Graph bad = SampleGraph();
  // The first root member is declared Int32, so an Int64 there is refused. Whatever was appended
  // before the refusal must be gone again, leaving the three bytes.
  bad.Class(*bad.root).values[0] = Primitive::FromInt64(1);
  std::vector<std::uint8_t> keep{1, 2, 3};
  EXPECT_TRUE(WriteTo(bad, keep).has_value());
  EXPECT_EQ(keep, (std::vector<std::uint8_t>{1, 2, 3}));
}

// The spoil member is a plain function pointer, so the lambdas in the table can't capture
// anything. The reason is a part of the error text to look for, not the whole.
struct BadGraph {
  const char* name;
  void (*spoil)(Graph&);
  const char* reason;
};

TEST(NrbfWriter, RefusesGraphsItCannotWriteFaithfully) {
  // The numbers are positions in the root class of SampleGraph: 0 is an Int32, 1 a string, 14 a
  // Decimal, 15 a DateTime. Moving members there means changing them here. A DateTime has 62 bits
  // for ticks and 2 for the kind, so kMaxTicks + 1, -1 and kind 4 must all be refused. A lone 0xC3
  // starts a two-byte UTF-8 character that has no second byte.
  const std::vector<BadGraph> cases = {
      {"no root", [](Graph& g) { g.root.reset(); }, "no root"},
      {"root out of range", [](Graph& g) { g.root = Ref{9999}; }, "out of range"},
      {"handle out of range", [](Graph& g) { g.Class(*g.root).values[8] = Ref{9999}; }, "out of range"},
      {"primitive of the wrong type", [](Graph& g) { g.Class(*g.root).values[0] = Primitive::FromInt64(1); },
       "declared Int32"},
      {"null in a primitive member", [](Graph& g) { g.Class(*g.root).values[0] = Value::Null(); }, "declared Int32"},
      {"string member holding a class", [](Graph& g) { g.Class(*g.root).values[1] = *g.root; }, "declared String"},
      {"invalid UTF-8", [](Graph& g) { std::get<StringObject>(g.at(*g.Class(*g.root).values[1].AsRef())).value = "\xC3"; },
       "UTF-8"},
      {"lone surrogate", [](Graph& g) { g.Class(*g.root).Add("c", PrimT(PrimitiveType::Char), Primitive::FromChar(u'\xD800')); },
       "surrogate"},
      {"ticks past 62 bits",
       [](Graph& g) { g.Class(*g.root).values[15] = Primitive::FromDateTime({DateTime::kMaxTicks + 1, 0}); }, "62"},
      {"negative ticks", [](Graph& g) { g.Class(*g.root).values[15] = Primitive::FromDateTime({-1, 1}); }, "62"},
      {"kind past 2 bits", [](Graph& g) { g.Class(*g.root).values[15] = Primitive::FromDateTime({1, 4}); }, "62"},
      {"bad decimal", [](Graph& g) { g.Class(*g.root).values[14] = Primitive::FromDecimal("1e5"); }, "Decimal"},
      {"names and values disagree", [](Graph& g) { g.Class(*g.root).values.pop_back(); }, "member names but"},
      {"names and types disagree", [](Graph& g) { g.Class(*g.root).layout.memberTypes.pop_back(); }, "member types"},
      {"null in a primitive array",
       [](Graph& g) { g.Array(*g.Class(*g.root).Find("chests")->AsRef()).elements[3] = Value::Null(); }, "Boolean array"},
      {"class in a string array",
       [](Graph& g) { g.Array(*g.Class(*g.root).Find("names")->AsRef()).elements[1] = *g.root; }, "declared String"},
      {"invalid primitive type", [](Graph& g) { g.Class(*g.root).layout.memberTypes[0].primitive = PrimitiveType::String; },
       "invalid primitive type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g = SampleGraph();
    c.spoil(g);
    auto out = Write(g);
    ASSERT_FALSE(out.ok());
    EXPECT_NE(out.error().reason.find(c.reason), std::string::npos) << out.error().reason;
  }
}

}  // namespace
