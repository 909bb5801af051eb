#pragma once
// A save's bytes parsed both ways a load may take (straight from the stream, and through a
// document of it), expected to give the same outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managers/SaveFile.h"
#include "SaveSample.h"

namespace save_test {

// Which relics of a save are one relic held twice.
inline std::string RelicSharing(const DatosAGuardar& d) {
  std::string s;
  for (std::size_t i = 0; i < d.relics.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (d.relics[i] && d.relics[i] == d.relics[j]) s += std::to_string(i) + "=" + std::to_string(j) + " ";
    }
  }
  return s;
}

// Parses the bytes both ways; expects the same outcome and returns the way Parse took.
inline SaveFile::ReadPath ExpectSameBothWays(const std::vector<std::uint8_t>& bytes, const std::string& what) {
  SaveFile::ReadPath taken = SaveFile::ReadPath::Document;
  const auto parsed = SaveFile::Parse(bytes, &taken);
  const auto viaDocument = SaveFile::ParseThroughDocument(bytes);
  EXPECT_EQ(bool(parsed), bool(viaDocument)) << what << ": " << parsed.error << " / " << viaDocument.error;
  EXPECT_EQ(parsed.error, viaDocument.error) << what;
  if (parsed && viaDocument) {
    EXPECT_EQ(ListingOf(parsed.value->data), ListingOf(viaDocument.value->data)) << what;
    EXPECT_EQ(RelicSharing(parsed.value->data), RelicSharing(viaDocument.value->data)) << what;
    EXPECT_EQ(parsed.value->repairs, viaDocument.value->repairs) << what;
  }
  return taken;
}

}  // namespace save_test
