// Utils::EncryptStringToBytes_Aes against `openssl enc -aes-256-cbc` and the
// settings that hold its key and vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/platform.h>

#include "Managers/EstadoJuego.h"
#include "Utils/Utils.h"

namespace {

std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buf[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

const char* const kKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const char* const kVector = "f0e0d0c0b0a090807060504030201000";

class UtilsEncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      logged.emplace_back(msg);
      if (level == eng::LogLevel::Warning) warnings.emplace_back(msg);
    });
    folder = std::filesystem::temp_directory_path() / ("vellmora-aes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Debug::SetSink(previousSink_);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path Settings(const std::string& json) {
    const auto file = folder / "settings.json";
    std::ofstream(file) << json;
    return file;
  }
  std::filesystem::path folder;
  std::vector<std::string> logged, warnings;

 private:
  eng::Debug::Sink previousSink_;
};

// Each cipher text was computed once with
//   printf '%s' TEXT | openssl enc -aes-256-cbc -K <kKey> -iv <kVector> | xxd -p
TEST_F(UtilsEncryptionTest, MatchesOpenSslEnc) {
  struct Case {
    const char* text;
    const char* cipher;
  };
  const Case cases[] = {
      {"a", "b4ee325eecf4eeee26c9991d9c0ea97d"},
      {"Vellmora", "16c93cabebc0f8fa29c0caa700836625"},
      // A text that fills its block gets a whole block of padding.
      {"0123456789abcdef", "7e87929fae07012c810d8c1dc5559c84e1b3ee7727d90b1e04582fac30eabc95"},
      // The UTF-8 bytes of the text are encrypted.
      {"¡Hola, ñandú! ✌",
       "d64c6deaf6a014cebbd8ce20f9a161289a60ea9a9e1a54a9519f847b5bfaca9a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToHex(Utils::EncryptStringToBytes_Aes(c.text, Hex(kKey), Hex(kVector))), c.cipher);
  }
}

TEST_F(UtilsEncryptionTest, EmptyInputsFailNamingTheInput) {
  const std::vector<std::uint8_t> key = Hex(kKey), vector = Hex(kVector), none;
  struct Case {
    const char* text;
    const std::vector<std::uint8_t>& key;
    const std::vector<std::uint8_t>& vector;
    const char* named;
  };
  const Case cases[] = {
      {"", key, vector, "plainText"},
      {"", none, none, "plainText"},  // the text is checked first
      {"x", none, vector, "Key"},
      {"x", none, none, "Key"},
      {"x", key, none, "Vector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    try {
      Utils::EncryptStringToBytes_Aes(c.text, c.key, c.vector);
      ADD_FAILURE() << "no error";
    } catch (const MissingArgumentError& e) {
      EXPECT_EQ(e.argument, c.named);
    }
  }
  // A key or vector of the wrong size is refused before the cipher reads it.
  EXPECT_THROW(Utils::EncryptStringToBytes_Aes("x", Hex("0011"), vector), std::invalid_argument);
  EXPECT_THROW(Utils::EncryptStringToBytes_Aes("x", key, Hex(kKey)), std::invalid_argument);
}

TEST_F(UtilsEncryptionTest, KeyAndVectorComeFromTheSettingsAndAreNeverLogged) {
  // Nothing is built in.
  EXPECT_THROW(Utils::EncryptStringToBytes_Aes("a"), MissingArgumentError);

  Utils::LoadEncryptionSettings(Settings(std::string("{\"aesKey\": \"") + kKey + "\", \"aesVector\": \"" + kVector + "\"}"));
  EXPECT_EQ(ToHex(Utils::EncryptStringToBytes_Aes("a")), "b4ee325eecf4eeee26c9991d9c0ea97d");
  EXPECT_TRUE(warnings.empty());

  // A bad value is left unset with a warning that names the setting, not the value.
  const std::string badKey = std::string(kKey).substr(0, 62) + "zz";
  Utils::LoadEncryptionSettings(Settings("{\"aesKey\": \"" + badKey + "\", \"aesVector\": 7}"));
  EXPECT_TRUE(Utils::Key.empty());
  EXPECT_TRUE(Utils::Vector.empty());
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("aesKey"), std::string::npos);
  EXPECT_NE(warnings[1].find("aesVector"), std::string::npos);
  for (const std::string& line : logged) {
    EXPECT_EQ(line.find(badKey), std::string::npos);
    EXPECT_EQ(line.find(kKey), std::string::npos);
    EXPECT_EQ(line.find(kVector), std::string::npos);
  }
}

TEST_F(UtilsEncryptionTest, SetFpsTurnsVsyncOffAndTargetsThirty) {
  ASSERT_EQ(eng::Application::vSyncCount, 1);
  EstadoJuego::SetFPS();
  EXPECT_EQ(eng::Application::vSyncCount, 0);
  EXPECT_EQ(eng::Application::targetFrameRate, 30);
}

}  // namespace
