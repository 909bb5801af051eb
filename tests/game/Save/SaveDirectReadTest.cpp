// A load reads a save laid out as we write it straight from the stream into the records,
// and any other stream through a document of it: both readings give the same records, the
// same repairs and the same errors, and a stream the direct reading does not take is read
// through the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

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
