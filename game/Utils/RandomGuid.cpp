/*
 * Fills 16 bytes from four random draws, overwrites the version and variant bits, then prints the
 * bytes as grouped hexadecimal.
 */
#include "Utils/RandomGuid.h"

#include <array>
#include <cstdint>

#include <eng/random.h>

namespace RandomGuid {

std::string NewText() {
  std::array<std::uint8_t, 16> bytes{};
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t draw = eng::Random::Game().NextU32();
    // Shifting takes the low byte first whatever the machine's byte order: a first draw of
    // 0x11223344 starts the text with "44332211".
    for (int b = 0; b < 4; ++b) bytes[std::size_t(word * 4 + b)] = std::uint8_t(draw >> (8 * b));
  }
  bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace RandomGuid
