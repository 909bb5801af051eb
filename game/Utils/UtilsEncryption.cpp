// Utils' encryption routine (OpenSSL EVP) and the settings of its key.
#include <openssl/evp.h>

#include <limits>
#include <memory>

#include <eng/render/window_settings.h>

#include "Utils/Utils.h"

namespace {

// EVP_EncryptInit_ex takes bare pointers without lengths, so the size checks against these two
// constants are what keep it from reading past the end of a short key or vector. 32 bytes is the
// 256-bit key that EVP_aes_256_cbc expects, so the cipher and this number must change together.
constexpr std::size_t kKeyBytes = 32;
// One AES block. CBC needs a vector of exactly this size, and padding adds at most this much to
// the text.
constexpr std::size_t kVectorBytes = 16;

// `hex` as bytes when it is exactly `bytes` bytes of hex digits.
std::optional<std::vector<std::uint8_t>> FromHex(const std::string& hex, std::size_t bytes) {
  // Checked before the loop, which reads two digits per byte and relies on hex[2 * i + 1] being in
  // range.
  if (hex.size() != 2 * bytes) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "7f" gives 7 * 16 + 15 = 127.
    out[i] = std::uint8_t(hi * 16 + lo);
  }
  return out;
}

// Clears the target first, so a reload with a missing or malformed setting leaves it empty instead
// of keeping the earlier value. A missing name is silent; a wrong type, length or digit logs a
// warning.
void ReadHexSetting(const nlohmann::json& j, const char* name, std::size_t bytes, std::vector<std::uint8_t>& into) {
  into.clear();
  const auto it = j.find(name);
  if (it == j.end()) return;
  std::optional<std::vector<std::uint8_t>> value;
  if (it->is_string()) value = FromHex(it->get<std::string>(), bytes);
  if (value)
    into = std::move(*value);
  else
    eng::Debug::LogWarning(std::string("encryption: \"") + name + "\" must be " + std::to_string(2 * bytes) +
                           " hex digits; left unset");
}

}  // namespace

// Sets the Key and Vector that the one-argument EncryptStringToBytes_Aes uses. A value left empty
// here shows up later as a MissingArgumentError when something is encrypted.
void Utils::LoadEncryptionSettings(const std::filesystem::path& settingsFile) {
  std::string warning;
  const nlohmann::json j = eng::ReadSettingsFile(settingsFile, &warning);
  if (!warning.empty()) eng::Debug::LogWarning("encryption: " + warning);
  ReadHexSetting(j, "aesKey", kKeyBytes, Key);
  ReadHexSetting(j, "aesVector", kVectorBytes, Vector);
}

std::vector<std::uint8_t> Utils::EncryptStringToBytes_Aes(std::string_view plainText) {
  return EncryptStringToBytes_Aes(plainText, Key, Vector);
}

std::vector<std::uint8_t> Utils::EncryptStringToBytes_Aes(std::string_view plainText,
                                                           std::span<const std::uint8_t> key,
                                                           std::span<const std::uint8_t> vector) {
  if (plainText.empty()) throw MissingArgumentError("plainText");
  if (key.empty()) throw MissingArgumentError("Key");
  if (vector.empty()) throw MissingArgumentError("Vector");
  if (key.size() != kKeyBytes) throw std::invalid_argument("Key must be 32 bytes");
  if (vector.size() != kVectorBytes) throw std::invalid_argument("Vector must be 16 bytes");
  // EVP counts in int. Holding back one block keeps the cast of the text's size, and the later sum
  // written + last, within range.
  if (plainText.size() > std::size_t(std::numeric_limits<int>::max()) - kVectorBytes)
    throw std::invalid_argument("plainText is too long to encrypt in one piece");

  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                             &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), vector.data()) != 1)
    throw std::runtime_error("AES: cannot start the cipher");
  // PKCS #7 padding is EVP's default: at most one block more than the text.
  std::vector<std::uint8_t> out(plainText.size() + kVectorBytes);
  // Update writes the whole blocks and Final the padded rest, directly behind them. For 5
  // characters that is 0 + 16 bytes, for 16 characters 16 + 16, since a full block still gets a
  // block of padding.
  int written = 0, last = 0;
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(plainText.data()),
                        int(plainText.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
    throw std::runtime_error("AES: encryption failed");
  // Cuts the buffer to the bytes produced: 5 characters reserve 21 bytes but fill 16.
  out.resize(std::size_t(written + last));
  return out;
}
