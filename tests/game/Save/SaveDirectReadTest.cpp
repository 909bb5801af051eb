// A load reads a save laid out as we write it straight from the stream into the records,
// and any other stream through a document of it: both readings give the same records, the
// same repairs and the same errors, and a stream the direct reading does not take is read
// through the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "SaveBothWays.h"
#include "SaveFixture.h"
#include "SaveGraphEdit.h"
#include "SaveSample.h"

namespace save_test {
namespace {

using nrbf::Primitive;
using nrbf::Value;
using SaveFile::ReadPath;

nrbf::Graph SampleGraph() {
  return SaveFile::ToGraph(Sample());
}

std::vector<std::uint8_t> SampleFile(const std::string& name) {
  return ReadBytes(fs::path(VELLMORA_TESTS_DIR) / "save" / "samples" / (name + ".dat"));
}

DatosAGuardar SharedRelic() {
  DatosAGuardar d = Sample();
  d.relics.push_back(d.relics[1]);
  return d;
}

TEST(SaveDirectReadTest, OurSavesAndTheSampleFilesReadTheSameBothWays) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ReadPath expected;
  };
  const Case cases[] = {
      {"every member set", *SaveFile::Serialize(Sample()).value, ReadPath::Direct},
      {"first run: empty lists, no dates", *SaveFile::Serialize(DatosAGuardar::FirstRun()).value, ReadPath::Direct},
      {"a relic held twice", *SaveFile::Serialize(SharedRelic()).value, ReadPath::Direct},
      {"the same graph written by the graph writer", Bytes(SampleGraph()), ReadPath::Direct},
      {"sample.dat", SampleFile("sample"), ReadPath::Direct},
      {"first-run.dat", SampleFile("first-run"), ReadPath::Direct},
      // An empty relic slot is dropped (mended): the document reading notes it.
      {"awkward.dat", SampleFile("awkward"), ReadPath::Document},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    EXPECT_EQ(ExpectSameBothWays(c.bytes, c.name), c.expected) << c.name;
  }
  // The comparison is not vacuous: the direct reading gave the records themselves.
  const auto shared = SaveFile::Parse(*SaveFile::Serialize(SharedRelic()).value);
  ASSERT_TRUE(shared);
  EXPECT_EQ(ListingOf(shared.value->data), ListingOf(SharedRelic()));
  EXPECT_EQ(shared.value->data.relics.back(), shared.value->data.relics[1]);
}

// Streams the direct reading does not take: another layout, or content to mend. Each is
// read through the document, as before, and mended as before.
TEST(SaveDirectReadTest, AStreamOfAnotherFormIsReadThroughTheDocument) {
  struct Case {
    const char* name;
    std::function<void(nrbf::Graph&)> edit;
    const char* repair;  // a repair the load lists, or null when it loads as it is
  };
  const Case cases[] = {
      {"a member missing", [](nrbf::Graph& g) { RemoveMember(g, "bank.levelIncome"); }, "bank.levelIncome: missing"},
      {"a member more",
       [](nrbf::Graph& g) { g.Class(*SlotAt(g, "adShop").AsRef()).Add("extra", nrbf::MemberType::OfPrimitive(nrbf::PrimitiveType::Int32), Primitive::FromInt32(5)); },
       nullptr},
      {"an enumeration held as a boxed Int32",
       [](nrbf::Graph& g) { SetMember(g, "relics[0].relicType", Primitive::FromInt32(3)); }, nullptr},
      {"an enumeration out of range", [](nrbf::Graph& g) { SetMember(g, "relics[0].relicType", EnumLike(g, "relics[0].relicType", 99)); },
       "relics[0].relicType: unknown relic type 99"},
      {"a short array", [](nrbf::Graph& g) { Shorten(g, "unitAttributes", 3); }, "unitAttributes: 3 entries, 67 expected"},
      {"a null record", [](nrbf::Graph& g) { SetMember(g, "bank", Value::Null()); }, "bank: null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nrbf::Graph g = SampleGraph();
    c.edit(g);
    const std::vector<std::uint8_t> bytes = Bytes(g);
    EXPECT_EQ(ExpectSameBothWays(bytes, c.name), ReadPath::Document);
    const auto parsed = SaveFile::Parse(bytes);
    ASSERT_TRUE(parsed) << parsed.error;
    if (c.repair) {
      const auto& r = parsed.value->repairs;
      EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const std::string& s) { return s.rfind(c.repair, 0) == 0; }))
          << (r.empty() ? "no repairs" : r.front());
    }
  }
}

// Where the record of a class that has one record in the stream starts: its
// ClassWithMembersAndTypes record (type 5, its id, the class name).
std::size_t RecordOf(const std::vector<std::uint8_t>& b, std::string_view cls) {
  std::string name(1, char(cls.size()));
  name += cls;
  std::vector<std::size_t> found;
  for (std::size_t i = 5; i + name.size() <= b.size(); ++i) {
    if (b[i - 5] == 5 && std::equal(name.begin(), name.end(), b.begin() + long(i))) found.push_back(i - 5);
  }
  if (found.size() != 1) ADD_FAILURE() << cls << ": " << found.size() << " records found";
  return found.empty() ? 0 : found.front();
}

// The bytes [from, to) moved to just before MessageEnd (the last byte).
std::vector<std::uint8_t> MovedToTheEnd(std::vector<std::uint8_t> b, std::size_t from, std::size_t to) {
  const std::vector<std::uint8_t> moved(b.begin() + long(from), b.begin() + long(to));
  b.erase(b.begin() + long(from), b.begin() + long(to));
  b.insert(b.end() - 1, moved.begin(), moved.end());
  return b;
}

// The same records laid out otherwise than we and the platform write them: a record further
// on than it was first referred to, a record written inline, a record or an items array
// referred to twice. The one-pass reading leaves each, and the document reading loads the
// state the stream holds, nothing mended.
TEST(SaveDirectReadTest, RecordsReorderedOrReferredToTwiceLoadThroughTheDocument) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::function<void(DatosAGuardar&)> holds;  // the state the stream holds, from Sample()
  };
  const Case cases[] = {
      {"the bank's record moved to the end of the stream",
       [] {
         const std::vector<std::uint8_t> b = Bytes(SampleGraph());
         return MovedToTheEnd(b, RecordOf(b, "Bank"), RecordOf(b, "AdShop"));
       },
       [](DatosAGuardar&) {}},
      {"the bank's record written inline in the root record",
       [] {
         nrbf::Graph g = SampleGraph();
         g.Class(*SlotAt(g, "bank").AsRef()).valueType = true;
         return Bytes(g);
       },
       [](DatosAGuardar&) {}},
      {"one unit record referred to from two slots",
       [] {
         nrbf::Graph g = SampleGraph();
         SlotAt(g, "unitAttributes[3]") = SlotAt(g, "unitAttributes[2]");
         return Bytes(g);
       },
       [](DatosAGuardar& d) { d.unitAttributes[3] = d.unitAttributes[2]; }},
      {"two lists holding one items array",
       [] {
         nrbf::Graph g = SampleGraph();
         const nrbf::Ref subnames = *SlotAt(g, "equipment.playerSubnamesPurchased").AsRef();
         const nrbf::Ref avatars = *SlotAt(g, "equipment.playerAvatarsPurchased").AsRef();
         *g.Class(avatars).Find("_items") = *g.Class(subnames).Find("_items");
         return Bytes(g);
       },
       [](DatosAGuardar& d) {
         auto& e = d.equipment;
         e.playerAvatarsPurchased.assign(e.playerSubnamesPurchased.begin(),
                                         e.playerSubnamesPurchased.begin() + long(e.playerAvatarsPurchased.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = c.bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ExpectSameBothWays(bytes, c.name), ReadPath::Document);
    DatosAGuardar expected = Sample();
    c.holds(expected);
    const auto parsed = SaveFile::Parse(bytes);
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_EQ(parsed.value->repairs, std::vector<std::string>{});
    EXPECT_EQ(ListingOf(parsed.value->data), ListingOf(expected));
  }
}

// A save cut short anywhere fails, with the error the document reading gives: the one-pass
// reading never reports part of a stream as a save.
TEST(SaveDirectReadTest, ASaveCutShortAnywhereFailsAsThroughTheDocument) {
  const std::vector<std::uint8_t> good = *SaveFile::Serialize(SharedRelic()).value;
  ASSERT_TRUE(SaveFile::Parse(good));
  std::size_t cuts = 0;
  for (std::size_t at = 0; at < good.size(); at += (at < 64 || good.size() - at <= 64) ? 1 : 53) {
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + long(at));
    const auto parsed = SaveFile::Parse(cut);
    EXPECT_FALSE(parsed) << "cut at byte " << at;
    EXPECT_FALSE(parsed.error.empty()) << "cut at byte " << at;
    EXPECT_EQ(parsed.error, SaveFile::ParseThroughDocument(cut).error) << "cut at byte " << at;
    ++cuts;
  }
  EXPECT_GT(cuts, good.size() / 53);
}

// Damage anywhere in a save we wrote: whichever way Parse takes, it gives what the
// document reading gives (the same records, repairs or error). Some damage (in values)
// still reads directly, so both ways are compared.
TEST(SaveDirectReadTest, DamagedSavesReadTheSameBothWays) {
  const std::vector<std::uint8_t> good = *SaveFile::Serialize(SharedRelic()).value;
  std::mt19937 rng(20251228);
  int direct = 0, document = 0;
  for (int round = 0; round < 500; ++round) {
    std::vector<std::uint8_t> b = good;
    const std::size_t at = rng() % b.size();
    switch (round % 5) {
      case 0:
        b[at] = std::uint8_t(rng());
        break;
      case 1:
        b[at] ^= std::uint8_t(1u << (rng() % 8));
        break;
      case 2:
        b.insert(b.begin() + long(at), std::uint8_t(rng()));
        break;
      case 3:
        b.push_back(std::uint8_t(rng()));  // a byte after the end
        break;
      default:
        b.resize(at);
        break;
    }
    const ReadPath taken = ExpectSameBothWays(b, "round " + std::to_string(round) + " at byte " + std::to_string(at));
    (taken == ReadPath::Direct ? direct : document)++;
  }
  EXPECT_GT(direct, 0);
  EXPECT_GT(document, 0);
}

}  // namespace
}  // namespace save_test
