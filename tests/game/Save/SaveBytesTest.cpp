// The bytes of a save, pinned: each case's state must encode to exactly the file kept beside
// these tests (tests/save/samples/<case>.dat), from the save records and from the game state
// alike, and that file must load back to the same state. A change of the encoder that moves
// a single byte fails here before Mono ever sees the file.
#include <gtest/gtest.h>
#include <nrbf/writer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"
#include "SaveSample.h"

namespace save_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadSample(const std::string& name) {
  const fs::path file = fs::path(VELLMORA_TESTS_DIR) / "save" / "samples" / (name + ".dat");
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new player with a fixed name (a new player's name is random).
DatosAGuardar FirstRunNamed() {
  DatosAGuardar d = DatosAGuardar::FirstRun();
  d.equipment.playerName = "Ana";
  return d;
}

// What the format cannot hold as it is, and the sharing it keeps: a relic held twice and an
// empty relic slot, a text that is not UTF-8, dates outside the platform's range, no pass id,
// empty lists, equal texts in many places, and the first room with an attribute chosen.
DatosAGuardar Awkward() {
  DatosAGuardar d = FirstRunNamed();
  auto relic = std::make_shared<Relic>(Relic::RelicType::FIRE, 6);
  d.relics = {relic, nullptr, relic, std::make_shared<Relic>(Relic::RelicType::FROZEN_DEFENSE, 2)};
  d.equipment.playerName = "Bad\xff\xfe name";
  d.adShop.startBatchAdsDate = DateTime(-5, DateTimeKind::Utc);
  d.adShop.lastPurchaseDoubleExp = DateTime(std::int64_t(1) << 62, DateTimeKind::Local);
  d.adShop.difTime = TimeSpan(-123456789);
  d.battlePass.id.reset();
  d.equipment.playerSubnamesPurchased.clear();
  d.equipment.playerAvatarsPurchased = {4, 4, 4, 4, 4};
  d.promoCodesUsed = {"Ana", "Ana", "B"};
  d.challenges.idDays = "Ana";
  d.trainingRooms[0].attrTypeSelected = UnitAttrTypes::SPEED;
  d.bank.lastCollectionDate = DateTime::Utc(2025, 1, 2, 3);
  d.musicMultiplier = -0.0f;
  d.bonusCompleted = true;
  return d;
}

struct BytesCase {
  const char* name;
  std::function<DatosAGuardar()> make;
  bool loadsWhole = true;  // false: the load mends something (drops the empty relic slot)
};

const BytesCase kCases[] = {
    {"sample", [] { return Sample(); }},
    {"first-run", FirstRunNamed},
    {"awkward", Awkward, false},
};

TEST(SaveBytesTest, EachStateEncodesToItsPinnedBytesFromTheRecordsAndFromTheGameState) {
  for (const BytesCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> pinned = ReadSample(c.name);
    ASSERT_FALSE(pinned.empty()) << "no pinned file";
    const DatosAGuardar save = c.make();
    auto fromRecords = SaveFile::Serialize(save);
    ASSERT_TRUE(fromRecords) << fromRecords.error;
    EXPECT_TRUE(*fromRecords.value == pinned) << "the records encode to other bytes";

    EstadoJuego state;
    DatosAGuardar(save).MoveInto(state);
    auto fromState = SaveFile::Serialize(state);
    ASSERT_TRUE(fromState) << fromState.error;
    EXPECT_TRUE(*fromState.value == pinned) << "the game state encodes to other bytes";

    // The graph of the same state writes the same bytes.
    auto viaGraph = nrbf::Write(SaveFile::ToGraph(save));
    ASSERT_TRUE(viaGraph) << viaGraph.error().ToString();
    EXPECT_TRUE(viaGraph.value() == pinned) << "the graph writes other bytes";

    // And the pinned bytes load back to a state that encodes to them again.
    auto loaded = SaveFile::Parse(pinned);
    ASSERT_TRUE(loaded) << loaded.error;
    if (!c.loadsWhole) continue;
    EXPECT_TRUE(loaded.value->repairs.empty()) << loaded.value->repairs.front();
    auto again = SaveFile::Serialize(loaded.value->data);
    ASSERT_TRUE(again) << again.error;
    EXPECT_TRUE(*again.value == pinned) << "the loaded state encodes to other bytes";
  }
}

}  // namespace
}  // namespace save_test
