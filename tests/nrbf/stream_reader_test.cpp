// StreamReader: a stream read record by record as StreamWriter wrote it, class records taken
// only when their metadata equals a layout named, and broken input refused wherever Read
// refuses it, leaving the reader failed.
#include "nrbf/stream_reader.h"

#include "nrbf/stream_writer.h"
#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using namespace nrbf_test;

// Names and types pair up by position, and TwoUnits must write the values in this same order,
// since the values of a record carry no names.
ClassLayout UnitLayout() {
  return ClassLayout{"Unit",
                     std::string(kLib),
                     {"level", "alive", "born", "name", "tags", "color"},
                     {PrimT(PrimitiveType::Int32), PrimT(PrimitiveType::Boolean), PrimT(PrimitiveType::DateTime),
                      MemberType::OfString(), MemberType::OfStringArray(), MemberType::OfClass("Color", kLib)},
                     true};
}
ClassLayout ColorLayout() { return ClassLayout{"Color", std::string(kLib), {"value__"}, {PrimT(PrimitiveType::Int32)}, true}; }

// Two units (the second's metadata by ClassWithId), a shared text, a string array with a
// null run, an inline value type and a boxed date.
std::vector<std::uint8_t> TwoUnits(const ClassLayout& unit, const ClassLayout& color) {
  std::vector<std::uint8_t> out;
  StreamWriter w(out);
  // Begin runs first, as an argument, so the header is out before the class record. The id it
  // returns makes this object the root.
  w.Class(unit, w.Begin());
  w.Int32(7);
  w.Bool(true);
  w.DateTime(DateTime{1234, 1});
  w.String(w.NewId(), "Ana");
  // The id is taken now and the array written only after both units, so the reference to it points
  // forward. The text before it has id 3, after the root's 1 and the library's 2.
  const std::int32_t tags = w.NewId();
  w.Reference(tags);
  // The minus sign marks an inline value type, which stands in the member's place instead of being
  // referenced.
  w.Class(color, -w.NewId());
  w.Int32(2);
  w.Class(unit, w.NewId());
  w.Int32(8);
  w.Bool(false);
  w.DateTime(DateTime{99, 0});
  w.Reference(3);  // "Ana" again
  w.Null();
  w.Class(color, -w.NewId());
  w.Int32(1);
  // The length must match what follows: one string and a run of three nulls fill the four places.
  w.StringArray(tags, 4);
  w.String(w.NewId(), "x");
  w.Nulls(3);
  w.End();
  return out;
}

TEST(NrbfStreamReader, ReadsWhatTheStreamWriterWroteRecordByRecord) {
  const ClassLayout unit = UnitLayout(), color = ColorLayout();
  const std::vector<std::uint8_t> bytes = TwoUnits(unit, color);
  ASSERT_TRUE(Read(bytes).ok());
  const ClassLayout* units[] = {&unit};
  const ClassLayout* colors[] = {&color};
  StreamReader r(bytes);
  std::int32_t root = 0, id = 0, tags = 0, ref = 0, i = 0;
  bool b = false;
  std::uint64_t bits = 0;
  std::string_view text;
  const ClassLayout* matched = nullptr;
  ASSERT_TRUE(r.Begin(root));
  EXPECT_EQ(root, 1);
  ASSERT_TRUE(r.Class(units, id, matched));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(matched, &unit);
  // The calls follow the order of the members, and && stops at the first that fails. Bits64 gives
  // the raw word, which FromBits splits into ticks and kind.
  ASSERT_TRUE(r.Int32(i) && r.Bool(b) && r.Bits64(bits));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(b);
  EXPECT_EQ(DateTime::FromBits(bits), (DateTime{1234, 1}));
  // Peek tells what comes next without taking it, so the String call below still reads this
  // record. A string member can hold a text, a reference or a null, and the caller has to choose
  // the call.
  EXPECT_EQ(r.Peek(), StreamReader::Next::String);
  ASSERT_TRUE(r.String(id, text));
  EXPECT_EQ(text, "Ana");
  ASSERT_TRUE(r.Reference(tags));
  ASSERT_TRUE(r.Class(colors, id, matched) && r.Int32(i));
  EXPECT_LT(id, 0);
  EXPECT_EQ(i, 2);
  // The second unit: ClassWithId, matched to the layout its metadata record matched.
  matched = nullptr;
  // This record carries ids but no names or types. As matched was cleared, the check below shows
  // that this call set it.
  ASSERT_TRUE(r.Class(units, id, matched));
  EXPECT_EQ(matched, &unit);
  ASSERT_TRUE(r.Int32(i) && r.Bool(b) && r.Bits64(bits) && r.Reference(ref));
  EXPECT_EQ(ref, 3);
  EXPECT_EQ(r.Peek(), StreamReader::Next::Null);
  ASSERT_TRUE(r.Null());
  ASSERT_TRUE(r.Class(colors, id, matched) && r.Int32(i));
  std::size_t length = 0, nulls = 0;
  ASSERT_TRUE(r.StringArray(id, length));
  EXPECT_EQ(id, tags);
  EXPECT_EQ(length, 4u);
  ASSERT_TRUE(r.String(id, text));
  EXPECT_EQ(text, "x");
  // Three of the four places are left after "x", and the length of the run comes back in nulls.
  ASSERT_TRUE(r.Nulls(3, nulls));
  EXPECT_EQ(nulls, 3u);
  EXPECT_TRUE(r.End());
  EXPECT_TRUE(r.ok());
}

// A class record is taken when its metadata equals one of the layouts named, member types
// and libraries included; another layout is refused and the reader stays failed.
TEST(NrbfStreamReader, AClassRecordIsTakenOnlyForALayoutNamed) {
  const ClassLayout unit = UnitLayout(), color = ColorLayout();
  const std::vector<std::uint8_t> bytes = TwoUnits(unit, color);
  struct Case {
    const char* name;
    void (*edit)(ClassLayout&);
    bool taken;
  };
  // Each refused row departs from the written layout in one respect. The extra member gets both a
  // name and a type, so that the layout itself stays consistent.
  const Case cases[] = {
      {"the same layout", [](ClassLayout&) {}, true},
      {"another class name", [](ClassLayout& l) { l.name = "Unit2"; }, false},
      {"another member name", [](ClassLayout& l) { l.memberNames[1] = "dead"; }, false},
      {"a member more", [](ClassLayout& l) { l.memberNames.push_back("x");
         l.memberTypes.push_back(PrimT(PrimitiveType::Int32)); }, false},
      {"another primitive type", [](ClassLayout& l) { l.memberTypes[0] = PrimT(PrimitiveType::Int64); }, false},
      {"another member class", [](ClassLayout& l) { l.memberTypes[5] = MemberType::OfClass("Colour", kLib); }, false},
      {"the member class in another library", [](ClassLayout& l) { l.memberTypes[5] = MemberType::OfClass("Color", "Other"); }, false},
      {"another library", [](ClassLayout& l) { l.library = "Other"; }, false},
      {"a system class", [](ClassLayout& l) { l.library.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassLayout wanted = unit;
    c.edit(wanted);
    const ClassLayout other = ColorLayout();
    // Color comes first and doesn't match, so the reader must go on to the next layout and not
    // give up.
    const ClassLayout* layouts[] = {&other, &wanted};  // the second one named matches
    StreamReader r(bytes);
    std::int32_t root = 0, id = 0, i = 0;
    const ClassLayout* matched = nullptr;
    ASSERT_TRUE(r.Begin(root));
    EXPECT_EQ(r.Class(layouts, id, matched), c.taken);
    EXPECT_EQ(r.ok(), c.taken);
    if (c.taken) {
      EXPECT_EQ(matched, &wanted);
    } else {
      // An Int32 call after the refusal must fail too, even though unread bytes remain.
      EXPECT_FALSE(r.Int32(i));  // failed for good
    }
  }
}

// Each broken stream is refused by Read and by the reader at the same place.
TEST(NrbfStreamReader, BrokenInputIsRefusedWhereReadRefusesIt) {
  const ClassLayout color = ColorLayout();
  const ClassLayout* colors[] = {&color};
  using Step = bool (*)(StreamReader&, const ClassLayout* const*);
  struct Case {
    const char* name;
    Bytes bytes;
    Step step;  // the call that must fail (after Begin)
  };
  // The pointer has lost the array's length, so the span states it again: colors has one entry.
  // With no captures, the lambda converts to Step.
  const auto cls = [](StreamReader& r, const ClassLayout* const* l) {
    std::int32_t id = 0;
    const ClassLayout* m = nullptr;
    return r.Class(std::span(l, 1), id, m);
  };
  // Each stream opens with a good header, so Begin succeeds and the step meets the fault. Library
  // records are taken in by the call that reads the next record, so a doubled one makes Null fail.
  // The Color class names library 9, which no record defines.
  const Case cases[] = {
      {"a string that is not UTF-8", Bytes().header(1).string(1, "a\xC3("),
       [](StreamReader& r, const ClassLayout* const*) {
         // 0xC3 announces a two-byte character, but "(" can't be its second byte.
         std::int32_t id = 0;
         std::string_view s;
         return r.String(id, s);
       }},
      {"a length past the end", Bytes().header(1).u8(kObjectString).i32(1).raw({0x7F, 'a'}),
       [](StreamReader& r, const ClassLayout* const*) {
         // The length 0x7F claims 127 bytes and one follows.
         std::int32_t id = 0;
         std::string_view s;
         return r.String(id, s);
       }},
      {"a negative array length", Bytes().header(1).u8(kArrayString).i32(1).i32(-2),
       [](StreamReader& r, const ClassLayout* const*) {
         // The length must be refused while still signed; as a size_t, -2 would be a huge count.
         std::int32_t id = 0;
         std::size_t n = 0;
         return r.StringArray(id, n);
       }},
      {"a primitive array longer than the bytes left", Bytes().header(1).u8(kArrayPrimitive).i32(1).i32(1000).u8(8).i32(1),
       [](StreamReader& r, const ClassLayout* const*) {
         // 1000 Int32 values need 4000 bytes and only 4 are left, so the count is refused before a
         // caller can size a buffer by it.
         std::int32_t id = 0;
         std::size_t n = 0;
         return r.PrimitiveArray(PrimitiveType::Int32, id, n);
       }},
      {"a null run of none", Bytes().header(1).u8(kNullMultiple256).u8(0),
       [](StreamReader& r, const ClassLayout* const*) {
         // A run of zero fills no place, so a caller looping until its array is full would make no
         // progress.
         std::size_t n = 0;
         return r.Nulls(10, n);
       }},
      {"a library defined twice", Bytes().header(1).library(2).library(2).u8(kObjectNull),
       [](StreamReader& r, const ClassLayout* const*) { return r.Null(); }},
      {"a class of a library not defined", Bytes().header(1).u8(kClassWithMembersAndTypes).classInfo(1, "Color", {"value__"}).u8(0).u8(8).i32(9),
       cls},
      {"metadata never declared", Bytes().header(1).u8(kClassWithId).i32(1).i32(5), cls},
      {"a byte after MessageEnd", Bytes().header(1).end().u8(0),
       [](StreamReader& r, const ClassLayout* const*) { return r.End(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Read(c.bytes.b).ok());
    StreamReader r(c.bytes.b);
    std::int32_t root = 0;
    ASSERT_TRUE(r.Begin(root));
    EXPECT_FALSE(c.step(r, colors));
    EXPECT_FALSE(r.ok());
  }
  // A header of another format version.
  const Bytes v2 = Bytes().u8(kHeader).i32(1).i32(-1).i32(2).i32(0).end();
  std::int32_t root = 0;
  StreamReader r(v2.b);
  // Unlike the table's cases, this fails in Begin itself: the header's major version is 2.
  EXPECT_FALSE(r.Begin(root));
  EXPECT_FALSE(Read(v2.b).ok());
}

}  // namespace
