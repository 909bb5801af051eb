// Reader: hand-written streams for records the writer never emits, a stream of the reference
// serializer, and broken input of every kind failing cleanly.
#include <algorithm>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using namespace nrbf_test;

Graph MustRead(const std::vector<std::uint8_t>& bytes) {
  auto g = Read(bytes);
  // EXPECT is used because ASSERT needs a function returning void. After a failure the caller gets
  // an empty Graph and carries on.
  EXPECT_TRUE(g.ok()) << (g ? "" : g.error().ToString());
  return g ? std::move(g).value() : Graph{};
}

// Reading, writing and reading again gives the same graph.
void ExpectStableRoundTrip(const Graph& g) {
  auto bytes = Write(g);
  // A failed ASSERT leaves only this helper; the calling test continues with its next statement.
  ASSERT_TRUE(bytes.ok()) << bytes.error().ToString();
  auto again = Read(bytes.value());
  ASSERT_TRUE(again.ok()) << again.error().ToString();
  EXPECT_TRUE(again.value() == g) << Describe(g) << "---\n" << Describe(again.value());
}

TEST(NrbfReader, ClassWithMembersValuesAreTypedByTheirOwnRecords) {
  Bytes s;
  s.header(1).library(2);
  // The record gives member names and then library id 2, but no types. Every value below therefore
  // comes as a full record, with a type byte of its own where it is a primitive.
  s.u8(kClassWithMembers).classInfo(1, "Loose", {"n", "s", "o", "d"}).i32(2);
  s.u8(kMemberPrimitiveTyped).u8(8).i32(5);
  s.string(3, "hey");
  s.u8(kObjectNull);
  // The top two bits hold the kind and the rest the ticks: 0x4000000000000064 splits into kind 1
  // and 0x64 = 100.
  s.u8(kMemberPrimitiveTyped).u8(13).u64(0x4000000000000064ull);  // DateTime, UTC, 100 ticks
  s.end();
  const Graph g = MustRead(s.b);
  const ClassObject* c = g.GetClass(*g.root);
  ASSERT_NE(c, nullptr);
  // The graph remembers that the types were absent, so that the class can be written back in the
  // same untyped form.
  EXPECT_FALSE(c->layout.hasMemberTypes);
  EXPECT_EQ(c->layout.library, std::optional<std::string>(kLib));
  EXPECT_EQ(c->Find("n")->AsPrimitive()->AsInt32(), 5);
  EXPECT_EQ(*g.StringOf(*c->Find("s")), "hey");
  EXPECT_TRUE(c->Find("o")->IsNull());
  EXPECT_EQ(c->Find("d")->AsPrimitive()->AsDateTime(), (DateTime{100, 1}));
  ExpectStableRoundTrip(g);
}

TEST(NrbfReader, SystemClassWithMembersAndNullRunsInMemberLists) {
  Bytes s;
  s.header(1);
  s.u8(kSystemClassWithMembers).classInfo(1, "System.Holder", {"a", "b", "c", "d", "e", "f"});
  // A null run may cover several members at once. Here 3 nulls, one Double and 2 more nulls fill
  // the six members a to f, which puts the Double at index 3.
  s.u8(kNullMultiple).i32(3);
  s.u8(kMemberPrimitiveTyped).u8(6).u64(0x3FF0000000000000ull);  // Double 1.0
  s.u8(kNullMultiple256).u8(2);
  s.end();
  const Graph g = MustRead(s.b);
  const ClassObject* c = g.GetClass(*g.root);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->layout.IsSystem());
  ASSERT_EQ(c->values.size(), 6u);
  for (int i : {0, 1, 2, 4, 5}) EXPECT_TRUE(c->values[i].IsNull()) << i;
  EXPECT_EQ(c->values[3].AsPrimitive()->AsDouble(), 1.0);
  ExpectStableRoundTrip(g);
}

TEST(NrbfReader, ForwardReferencesClassWithIdAndLibrariesBetweenRecords) {
  Bytes t;
  t.header(1).library(2);
  t.u8(kClassWithMembersAndTypes).classInfo(1, "Root", {"a", "b", "c", "tag", "more"});
  // One type byte per member comes first: class, class, Object, String, Object. Then follows the
  // extra data for the two class members only, each a class name and library id. The last number
  // is the library of Root itself.
  t.raw({4, 4, 2, 1, 2}).str("Unit").i32(2).str("Unit").i32(2).i32(2);
  // Members a and b both name object 5, which is defined only after Root and all its values are
  // complete.
  t.ref(5).ref(5);
  // A library record may stand between two member values. It fills no member: c is still the next
  // one to be read, and the class record below supplies it.
  t.library(3, "Other, Version=1.0.0.0");
  // Type byte 0 means primitive and 8 names Int32, so after library id 3 the value 9 stands as
  // four bare bytes without a record of its own.
  t.u8(kClassWithMembersAndTypes).classInfo(4, "Far", {"v"}).raw({0, 8}).i32(3).i32(9);
  t.string(6, "t");
  t.ref(8);
  t.library(7, "Late");
  t.u8(kClassWithMembersAndTypes).classInfo(5, "Unit", {"id"}).raw({0, 8}).i32(2).i32(11);
  // Object 8 takes its layout from object 5, whose member is a declared Int32, so 12 follows as a
  // bare integer.
  t.u8(kClassWithId).i32(8).i32(5).i32(12);  // reuses Unit's metadata
  t.end();
  const Graph g = MustRead(t.b);
  const ClassObject* r = g.GetClass(*g.root);
  ASSERT_NE(r, nullptr);
  // Equal references mean one shared object, not two with equal contents.
  EXPECT_EQ(*r->Find("a"), *r->Find("b"));
  const ClassObject* unit = g.ClassOf(*r->Find("a"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Find("id")->AsPrimitive()->AsInt32(), 11);
  const ClassObject* far = g.ClassOf(*r->Find("c"));
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->layout.library, std::optional<std::string>("Other, Version=1.0.0.0"));
  const ClassObject* reused = g.ClassOf(*r->Find("more"));
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->layout, unit->layout);
  EXPECT_EQ(reused->Find("id")->AsPrimitive()->AsInt32(), 12);
  ExpectStableRoundTrip(g);
}

// The document a load reads: the same objects as the graph, the instances of a class sharing
// the one layout their stream declared, and texts left in the stream's bytes.
TEST(NrbfReader, ADocumentSharesEachClassLayoutAndReadsAsTheGraph) {
  Bytes t;
  t.header(1).library(2);
  t.u8(kClassWithMembersAndTypes).classInfo(1, "Root", {"a", "b", "name"});
  t.raw({4, 4, 1}).str("Unit").i32(2).str("Unit").i32(2).i32(2);
  t.ref(3).ref(4).string(5, "Ana");
  t.u8(kClassWithMembersAndTypes).classInfo(3, "Unit", {"id"}).raw({0, 8}).i32(2).i32(11);
  // Only the new id, the id of the class to copy from and the value are in the stream; the layout
  // has to come from object 3.
  t.u8(kClassWithId).i32(4).i32(3).i32(12);
  t.end();
  auto doc = nrbf::ReadDocument(t.b);
  ASSERT_TRUE(doc) << doc.error().ToString();
  const nrbf::DocClass* root = doc->GetClass(*doc->root);
  ASSERT_NE(root, nullptr);
  const nrbf::DocClass* first = doc->ClassOf(*root->Find("a"));
  const nrbf::DocClass* second = doc->ClassOf(*root->Find("b"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Addresses are compared on purpose: two equal copies of the layout would not pass.
  EXPECT_EQ(&first->layout, &second->layout);
  EXPECT_EQ(second->Find("id")->AsPrimitive()->AsInt32(), 12);
  const std::string_view* name = doc->StringOf(*root->Find("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(*name, "Ana");
  // The view must point into t.b itself, which also means that the buffer has to outlive the
  // document and stay unchanged while its strings are in use.
  EXPECT_GE(reinterpret_cast<const std::uint8_t*>(name->data()), t.b.data());
  EXPECT_LT(reinterpret_cast<const std::uint8_t*>(name->data()), t.b.data() + t.b.size());
  // Converting the document has to give the same objects as the plain graph reader does for these
  // bytes.
  EXPECT_TRUE(nrbf::Equivalent(doc->ToGraph(), MustRead(t.b)));
}

// A record may declare more slots than bytes follow it (null runs fill many from a few
// bytes): its values are gathered while nested records take theirs, and it reads like any.
TEST(NrbfReader, ADocumentArrayLongerThanTheBytesLeftHoldsNestedRecordsAndLaterReferences) {
  Bytes t;
  t.header(1).library(2);
  t.u8(kArrayObject).i32(1).i32(300);
  // Types 0 and 1 declare a primitive and a String; the 8 is the extra data of the first, since
  // String has none. After library id 2 come id = 11 and a reference to a string that is not yet
  // defined.
  t.u8(kClassWithMembersAndTypes).classInfo(3, "Unit", {"id", "next"}).raw({0, 1, 8}).i32(2).i32(11).ref(4);
  t.ref(4);
  // The slots add up to 300: the first unit, the reference, 297 nulls at indexes 2 to 298, and the
  // last unit at 299.
  t.u8(kNullMultiple).i32(297);
  t.u8(kClassWithId).i32(5).i32(3).i32(12).u8(kObjectNull);
  // Defined after the array has ended, so both references to it can be filled in only then.
  t.string(4, "late");
  t.end();
  // Guards the premise of the test: the array declares more slots than the whole stream has bytes.
  ASSERT_LT(t.b.size(), 300u);
  auto doc = nrbf::ReadDocument(t.b);
  ASSERT_TRUE(doc) << doc.error().ToString();
  const nrbf::DocArray* items = doc->GetArray(*doc->root);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->elements.size(), 300u);
  const nrbf::DocClass* unit = doc->ClassOf(items->elements[0]);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Find("id")->AsPrimitive()->AsInt32(), 11);
  ASSERT_NE(doc->StringOf(*unit->Find("next")), nullptr);
  EXPECT_EQ(*doc->StringOf(*unit->Find("next")), "late");
  ASSERT_NE(doc->StringOf(items->elements[1]), nullptr);
  EXPECT_EQ(*doc->StringOf(items->elements[1]), "late");
  for (std::size_t i = 2; i < 299; ++i) EXPECT_TRUE(items->elements[i].IsNull()) << i;
  const nrbf::DocClass* last = doc->ClassOf(items->elements[299]);
  ASSERT_NE(last, nullptr);
  // The layout is shared even though nearly 300 slots lie between the two units.
  EXPECT_EQ(&last->layout, &unit->layout);
  EXPECT_EQ(last->Find("id")->AsPrimitive()->AsInt32(), 12);
  EXPECT_TRUE(last->Find("next")->IsNull());
  EXPECT_TRUE(nrbf::Equivalent(doc->ToGraph(), MustRead(t.b)));
}

TEST(NrbfReader, BinaryArrayKindsOfOneDimension) {
  Bytes s;
  s.header(1);
  // Each of the three slots is filled by a BinaryArray record nested directly in the array, not by
  // a reference.
  s.u8(kArrayObject).i32(1).i32(3);
  // SingleOffset with lower bound 0, Int32 elements.
  s.u8(kBinaryArray).i32(2).u8(3).i32(1).i32(2).i32(0).u8(0).u8(8).i32(10).i32(20);
  // Jagged: an array of Int32 arrays.
  s.u8(kBinaryArray).i32(3).u8(1).i32(1).i32(1).u8(7).u8(8);
  // The only element of the jagged array above, given in place; it becomes object 4.
  s.u8(kArrayPrimitive).i32(4).i32(1).u8(8).i32(30);
  // A string array given as BinaryArray.
  s.u8(kBinaryArray).i32(5).u8(0).i32(1).i32(2).u8(1).string(6, "x").u8(kObjectNull);
  s.end();
  const Graph g = MustRead(s.b);
  const ArrayObject* top = g.GetArray(*g.root);
  ASSERT_NE(top, nullptr);
  const ArrayObject* ints = g.ArrayOf(top->elements[0]);
  ASSERT_NE(ints, nullptr);
  // An offset array with lower bound 0 reads as an ordinary one: the graph shows just its element
  // type and values.
  EXPECT_EQ(ints->element, PrimT(PrimitiveType::Int32));
  EXPECT_EQ(ints->elements, (std::vector<Value>{I32(10), I32(20)}));
  const ArrayObject* jag = g.ArrayOf(top->elements[1]);
  ASSERT_NE(jag, nullptr);
  EXPECT_EQ(jag->element, MemberType::OfPrimitiveArray(PrimitiveType::Int32));
  EXPECT_EQ(g.ArrayOf(jag->elements[0])->elements[0], Value(I32(30)));
  EXPECT_EQ(*g.StringOf(g.ArrayOf(top->elements[2])->elements[0]), "x");
  ExpectStableRoundTrip(g);
}

TEST(NrbfReader, CharArraysDecodeSurrogatePairs) {
  Bytes s;
  // The declared length counts UTF-16 units. The four bytes F0 9F 98 80 are one character outside
  // the BMP and give two units, so with the 'a' the three slots are full.
  s.header(1).u8(kArrayPrimitive).i32(1).i32(3).u8(3).raw({'a', 0xF0, 0x9F, 0x98, 0x80}).end();
  const Graph g = MustRead(s.b);
  const ArrayObject* a = g.GetArray(*g.root);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->elements.size(), 3u);
  EXPECT_EQ(a->elements[1].AsPrimitive()->AsChar(), u'\xD83D');
  EXPECT_EQ(a->elements[2].AsPrimitive()->AsChar(), u'\xDE00');
  // The writer has to join the two halves into one four-byte sequence again; encoding each
  // surrogate separately would give other bytes.
  EXPECT_EQ(MustWrite(g), s.b);
}

// A stream written by the reference serializer (a class with primitives, shared strings,
// shared objects, an enum, a boxed int, a generic List`1, typed/string/object arrays, a struct,
// a decimal, a char and a TimeSpan).
TEST(NrbfReader, ReadsAStreamOfTheReferenceSerializer) {
  const auto bytes = ReadFile(CorpusDir() / "valid_reference_sample.bin");
  // ReadFile reports a missing file only through an empty result.
  ASSERT_FALSE(bytes.empty());
  const Graph g = MustRead(bytes);
  const ClassObject* r = g.GetClass(*g.root);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->layout.name, "Root");
  EXPECT_EQ(r->Find("a")->AsPrimitive()->AsInt32(), 7);
  EXPECT_EQ(*g.StringOf(*r->Find("s")), "hi");
  // Both members hold one reference, so the sharing in the original object graph survived.
  EXPECT_EQ(*r->Find("s"), *r->Find("s2"));
  EXPECT_EQ(*r->Find("c"), *r->Find("d"));
  const ClassObject* e = g.ClassOf(*r->Find("e"));
  ASSERT_NE(e, nullptr);
  // An enum arrives as a class with the single member value__; the flag tells it apart from a
  // reference type.
  EXPECT_TRUE(e->valueType);
  EXPECT_EQ(e->Find("value__")->AsPrimitive()->AsInt32(), 1);
  EXPECT_EQ(r->Find("boxed")->AsPrimitive()->AsInt32(), 5);
  EXPECT_EQ(r->Find("when")->AsPrimitive()->AsDateTime()->kind, 1);
  // Decimals are kept as the text found in the stream, not converted to a floating-point number.
  EXPECT_EQ(r->Find("dec")->AsPrimitive()->AsDecimal(), "12.5");
  EXPECT_EQ(r->Find("ch")->AsPrimitive()->AsChar(), u'\u00E9');
  // Ticks are 100 nanoseconds, so 30000000 of them are 3 seconds.
  EXPECT_EQ(r->Find("ts")->AsPrimitive()->AsTimeSpan()->ticks, 30000000);
  const ClassObject* list = g.ClassOf(*r->Find("list"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->layout.IsSystem());
  const ArrayObject* items = g.ArrayOf(*list->Find("_items"));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->element, MemberType::OfClass("Child", "gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"));
  // The list's first item must be the very object that member c refers to.
  EXPECT_EQ(items->elements[0], *r->Find("c"));
  const ArrayObject* objs = g.ArrayOf(*r->Find("objs"));
  ASSERT_NE(objs, nullptr);
  EXPECT_EQ(objs->elements.size(), 300u);
  EXPECT_EQ(*g.StringOf(objs->elements[299]), "z");
  ExpectStableRoundTrip(g);
}

struct Broken {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // A piece of text that must occur in the error's reason, so an input that fails for some other
  // cause doesn't count as a pass.
  const char* reason;
};

// Returned by value so that each case can extend its own stream. The chained calls work on a
// temporary, which lives until the end of the full expression; taking .b at the end copies the
// bytes out before it goes.
Bytes Header() {
  Bytes b;
  b.header(1);
  return b;
}

// A stream whose root is an ArraySingleObject of `n` elements, followed by `tail`.
std::vector<std::uint8_t> ObjectArray(std::int32_t n, const Bytes& tail) {
  // The count and the tail are independent, so a case can make them disagree. The tail also has to
  // bring its own MessageEnd if it wants one.
  Bytes b = Header();
  b.u8(kArrayObject).i32(1).i32(n);
  b.b.insert(b.b.end(), tail.b.begin(), tail.b.end());
  return b.b;
}

// Every array holds just the next one, and the single null fills the innermost, which completes
// all the levels at once. Ids run from 1 to depth, so none is defined twice.
std::vector<std::uint8_t> Nested(int depth) {
  Bytes b = Header();
  for (int i = 1; i <= depth; ++i) b.u8(kArrayObject).i32(i).i32(1);
  b.u8(kObjectNull);
  return b.end().b;
}

std::vector<Broken> BrokenInputs() {
  std::vector<Broken> v;
  auto add = [&](const char* name, std::vector<std::uint8_t> bytes, const char* reason) {
    v.push_back({name, std::move(bytes), reason});
  };
  add("empty", {}, "truncated");
  add("not a header", Bytes().u8(kLibrary).i32(1).str("x").b, "not an MS-NRBF stream");
  add("version 2.0", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end().b, "version");
  add("no MessageEnd", Header().string(1, "a").b, "truncated");
  // The header promises object 7 but only object 1 is defined, which can be known only at the end
  // of the stream.
  add("root never defined", Bytes().header(7).string(1, "a").end().b, "root object id 7");
  add("trailing bytes", Header().string(1, "a").end().u8(0).b, "follow MessageEnd");
  add("id defined twice", Header().string(1, "a").string(1, "b").end().b, "defined twice");
  add("object id 0", Bytes().header(0).string(0, "a").end().b, "id 0");
  add("library defined twice", Header().library(2).library(2).string(1, "a").end().b, "library id 2 defined twice");
  // References may point forward, so a missing target is an error only once no more records can
  // follow.
  add("dangling reference", ObjectArray(1, Bytes().ref(9).end()), "never defined");
  add("unknown record type at top level", Header().u8(19).end().b, "unknown record type 19");
  add("unknown record type 255 as a value", ObjectArray(1, Bytes().u8(255).end()), "unknown record type 255");
  add("MethodCall", Header().u8(21).end().b, "not supported");
  add("value record at top level", Header().u8(kObjectNull).end().b, "unexpected ObjectNull");
  add("header inside an array", ObjectArray(1, Header()), "unexpected SerializationHeaderRecord");
  // Object 1 asks for the layout of class 42, which no earlier record has declared.
  add("ClassWithId with unknown metadata", Header().u8(kClassWithId).i32(1).i32(42).end().b, "metadata id 42");
  add("unknown library id", Header().u8(kClassWithMembers).classInfo(1, "A", {}).i32(5).end().b, "library id 5");
  // The library of the class itself is declared; the unknown id 3 belongs to the type of member m.
  // The stream can stop there because the reader is expected to fail before it needs any values.
  add("unknown library in a ClassTypeInfo",
      Header().library(2).u8(kClassWithMembersAndTypes).classInfo(1, "A", {"m"}).u8(4).str("B").i32(3).i32(2).b,
      "library id 3");
  add("rank 2", Header().u8(kBinaryArray).i32(1).u8(2).i32(2).i32(1).i32(1).u8(2).end().b, "rank 2");
  add("rank -1", Header().u8(kBinaryArray).i32(1).u8(0).i32(-1).end().b, "rank -1");
  // A rectangular array with one dimension is refused for its kind, though a rank of 1 is fine for
  // the other kinds.
  add("rectangular of rank 1", Header().u8(kBinaryArray).i32(1).u8(2).i32(1).i32(1).u8(2).end().b, "rectangular");
  add("lower bound 5", Header().u8(kBinaryArray).i32(1).u8(3).i32(1).i32(1).i32(5).u8(2).end().b, "lower bound 5");
  add("invalid BinaryArray kind", Header().u8(kBinaryArray).i32(1).u8(9).end().b, "BinaryArray kind");
  // The five groups of seven bits set all 32 bits, which is -1 as a signed length.
  add("negative string length", Header().u8(kObjectString).i32(1).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).end().b,
      "negative or longer than 5 bytes");
  add("six-byte length prefix", Header().u8(kObjectString).i32(1).raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}).end().b,
      "negative or longer than 5 bytes");
  // With 0x07 as the last byte the prefix decodes to 0x7FFFFFFF, the largest positive length, far
  // more than the input holds.
  add("string longer than the input", Header().u8(kObjectString).i32(1).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).end().b,
      "exceeds");
  // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
  add("invalid UTF-8", Header().u8(kObjectString).i32(1).str("\xC3\x28").end().b, "UTF-8");
  add("negative array length", Header().u8(kArrayObject).i32(1).i32(-1).end().b, "negative array length");
  add("negative member count", Header().u8(kSystemClassWithMembers).i32(1).str("A").i32(-3).end().b,
      "negative member count");
  add("huge member count", Header().u8(kSystemClassWithMembers).i32(1).str("A").i32(0x7FFFFFFF).end().b,
      "member count");
  // Each Int32 needs four bytes in the stream, so the length can be checked against the bytes left
  // before any element is read.
  add("huge primitive array", Header().u8(kArrayPrimitive).i32(1).i32(0x7FFFFFFF).u8(8).i32(1).end().b, "exceeds");
  // An object array can't be refused for its length alone, because null runs fill many slots from
  // few bytes. One null is read, and the error comes when MessageEnd stands in the second slot.
  add("huge object array, few bytes", ObjectArray(0x7FFFFFFF, Bytes().u8(kObjectNull).end()),
      "where a value was expected");
  add("huge object array, no bytes", ObjectArray(0x7FFFFFFF, Bytes()), "truncated");
  // Here the run matches the array exactly, so only a cap on the size can stop about two thousand
  // million slots from being created.
  add("huge null run", ObjectArray(0x7FFFFFFF, Bytes().u8(kNullMultiple).i32(0x7FFFFFFF).end()), "limit");
  add("null run past the array", ObjectArray(3, Bytes().u8(kNullMultiple256).u8(4).end()), "overruns");
  // A run of zero would fill no slot, so reading it would bring the array no nearer to its end.
  add("null run of zero", ObjectArray(3, Bytes().u8(kNullMultiple256).u8(0).end()), "must be positive");
  add("negative null run", ObjectArray(3, Bytes().u8(kNullMultiple).i32(-2).end()), "must be positive");
  // The run of 2 starts at the Object member o, where null is allowed, and goes on over the Int32
  // member n, where it is not.
  add("null run over a primitive member",
      Header().u8(kSystemClassWithMembersAndTypes).classInfo(1, "A", {"o", "n"}).raw({2, 0, 8}).u8(kNullMultiple256).u8(2).end().b,
      "primitive member 'n'");
  add("invalid primitive type", ObjectArray(1, Bytes().u8(kMemberPrimitiveTyped).u8(4).i32(0).end()),
      "invalid primitive type 4");
  add("primitive type String in type info",
      Header().u8(kSystemClassWithMembersAndTypes).classInfo(1, "A", {"m"}).raw({0, 18}).end().b,
      "invalid primitive type 18");
  add("invalid binary type", Header().u8(kSystemClassWithMembersAndTypes).classInfo(1, "A", {"m"}).raw({8}).end().b,
      "invalid binary type 8");
  add("String member holding an Int32",
      Header().u8(kSystemClassWithMembersAndTypes).classInfo(1, "A", {"s"}).raw({1}).u8(kMemberPrimitiveTyped).u8(8).i32(1).end().b,
      "declared String");
  // The array is defined after the reference, so the declared type can be checked only when the
  // target is known.
  add("String member referring to an array",
      Header().u8(kSystemClassWithMembersAndTypes).classInfo(1, "A", {"s"}).raw({1}).ref(2)
          .u8(kArrayObject).i32(2).i32(0).end().b,
      "declared String");
  // A Char is one UTF-16 unit, but this four-byte sequence would need two.
  add("Char outside the BMP", ObjectArray(1, Bytes().u8(kMemberPrimitiveTyped).u8(3).raw({0xF0, 0x9F, 0x98, 0x80}).end()),
      "Char");
  // The length of 1 leaves room for the high surrogate only, so the array would end in the middle
  // of the character.
  add("Char array ending inside a pair", Header().u8(kArrayPrimitive).i32(1).i32(1).u8(3).raw({0xF0, 0x9F, 0x98, 0x80}).end().b,
      "surrogate pair");
  add("bad Decimal text", ObjectArray(1, Bytes().u8(kMemberPrimitiveTyped).u8(5).str("1,5").end()), "Decimal");
  add("nesting past 256", Nested(300), "nested deeper than 256");
  // Far more levels than a recursive reader's stack could be counted on to hold, so the depth has
  // to be checked on the way down.
  add("nesting of 100000", Nested(100000), "nested deeper than 256");
  return v;
}

TEST(NrbfReader, BrokenInputsFailCleanly) {
  for (const auto& c : BrokenInputs()) {
    SCOPED_TRACE(c.name);
    auto g = Read(c.bytes);
    ASSERT_FALSE(g.ok());
    EXPECT_NE(g.error().reason.find(c.reason), std::string::npos) << g.error().ToString();
    // The reported offset must lie within the input or exactly at its end, the latter when the
    // bytes run out.
    EXPECT_LE(g.error().offset, c.bytes.size());
  }
}

TEST(NrbfReader, NestingUpToTheLimitIsRead) {
  // Nested(n) puts n - 1 records inside the outermost one.
  EXPECT_TRUE(Read(Nested(257)).ok());
  // 258 arrays put 257 inside the outermost, one more than the default limit of 256.
  EXPECT_FALSE(Read(Nested(258)).ok());
  ReadOptions shallow;
  // The limit follows the option in the same way: 9 arrays nest 8 deep and pass, 10 nest 9 deep
  // and fail.
  shallow.maxDepth = 8;
  EXPECT_TRUE(Read(Nested(9), shallow).ok());
  EXPECT_FALSE(Read(Nested(10), shallow).ok());
}

TEST(NrbfReader, TrailingBytesWhenAllowed) {
  const auto bytes = Header().string(1, "a").end().u8(0xEE).b;
  ReadOptions opt;
  opt.allowTrailingBytes = true;
  ReadStats stats;
  auto g = Read(bytes, opt, &stats);
  ASSERT_TRUE(g.ok()) << g.error().ToString();
  // The count stops after MessageEnd and leaves out the one extra byte, so a caller can tell where
  // the next data begins.
  EXPECT_EQ(stats.bytesConsumed, bytes.size() - 1);
}

// Every proper prefix of a valid stream is an error, never a crash or a partial success.
TEST(NrbfReader, EveryTruncationFails) {
  const std::vector<std::vector<std::uint8_t>> streams = {MustWrite(SampleGraph()),
                                                          ReadFile(CorpusDir() / "valid_reference_sample.bin")};
  for (const auto& full : streams) {
    // The whole stream has to be readable first; otherwise the failures below would say nothing
    // about truncation.
    ASSERT_TRUE(Read(full).ok());
    // Starts with the empty prefix and stops one byte short of the full stream, which lacks only
    // its MessageEnd.
    for (std::size_t n = 0; n < full.size(); ++n) {
      auto g = Read(std::span(full.data(), n));
      ASSERT_FALSE(g.ok()) << "prefix of " << n << " bytes was accepted";
      EXPECT_LE(g.error().offset, n);
    }
  }
}

// Single-byte damage anywhere: the reader either refuses cleanly or returns a graph the writer
// reproduces exactly (read → write → read gives the same graph).
TEST(NrbfReader, DamagedBytesFailCleanlyOrRoundTrip) {
  const auto full = MustWrite(SampleGraph());
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    // Zero, a lone high bit, all bits set and a flipped low bit. The first three may equal the
    // byte already there, but the flip changes it in every case.
    for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF},
                           static_cast<std::uint8_t>(full[i] ^ 0x01)}) {
      auto bytes = full;
      bytes[i] = v;
      auto g = Read(bytes);
      // A refusal is a good result here; only the graphs that were accepted go on to the round
      // trip.
      if (!g) continue;
      ++accepted;
      auto again = Write(g.value());
      ASSERT_TRUE(again.ok()) << "byte " << i << "=" << int(v) << ": " << again.error().ToString();
      auto back = Read(again.value());
      ASSERT_TRUE(back.ok()) << back.error().ToString();
      ASSERT_TRUE(back.value() == g.value()) << "byte " << i << "=" << int(v);
    }
  }
  // If every variant were refused, the round-trip checks above would never have run.
  EXPECT_GT(accepted, 0u);
}

}  // namespace
