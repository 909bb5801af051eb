/*
 * Converts a relay allocation between JSON and its struct, and its id and key between text and
 * bytes. FromJson runs both decoders as checks but keeps the text, so an allocation it returned
 * decodes again later if left unchanged. The functions share no state, and bad input gives
 * nullopt.
 */
#include "net/relay_allocation.h"

#include <nlohmann/json.hpp>

namespace net {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kB64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// This is the URL alphabet: '+', '/' and the padding '=' give -1 and make the whole key fail.
int B64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

// Takes upper and lower case, while EncodeAllocationId writes lower case, so a round trip may
// change the text.
std::optional<AllocationId> DecodeAllocationId(std::string_view hex) {
  AllocationId id{};
  if (hex.size() != id.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example "a7" gives 10 * 16 + 7 = 167.
    id[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return id;
}

std::string EncodeAllocationId(const AllocationId& id) {
  std::string s;
  for (auto b : id) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::optional<SealKey> DecodeSealKey(std::string_view text) {
  // 32 bytes are 43 characters without padding; the last carries 4 bits, the rest 0.
  SealKey key{};
  if (text.size() != 43) return std::nullopt;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t out = 0;
  for (char c : text) {
    const int v = B64Value(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Takes the oldest 8 bits and keeps the rest. For "QU" the values 16 and 20 make 1044 in 12
      // bits: 1044 >> 4 is byte 65, and the 4 bits left hold 4.
      key[out++] = static_cast<std::uint8_t>(acc >> bits);
      acc &= (1u << bits) - 1;
    }
  }
  // 43 characters bring 258 bits, 2 more than the key has. Those must be 0, so that only one text
  // stands for a key.
  if (out != key.size() || acc != 0) return std::nullopt;
  return key;
}

std::string EncodeSealKey(const SealKey& key) {
  std::string s;
  std::uint32_t acc = 0;
  int bits = 0;
  for (auto b : key) {
    // Used bits are not cleared; they shift out at the top, and the mask below hides them.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      s += kB64Url[(acc >> bits) & 63];
    }
  }
  // 256 bits are 42 characters and 4 bits over; these move up by 2 to fill the last character.
  if (bits > 0) s += kB64Url[(acc << (6 - bits)) & 63];
  return s;
}

std::optional<RelayAllocation> RelayAllocation::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto id = j.find("allocationId");
  auto relay = j.find("relay");
  auto key = j.find("key");
  if (id == j.end() || !id->is_string() || relay == j.end() || !relay->is_object() || key == j.end() ||
      !key->is_string())
    return std::nullopt;
  auto host = relay->find("host");
  auto port = relay->find("port");
  if (host == relay->end() || !host->is_string() || port == relay->end() || !port->is_number_integer())
    return std::nullopt;
  // Read wide and checked before narrowing, or 65537 would turn into port 1.
  const auto p = port->get<std::int64_t>();
  if (p < 1 || p > 65535) return std::nullopt;
  RelayAllocation a{id->get<std::string>(), host->get<std::string>(), static_cast<std::uint16_t>(p),
                    key->get<std::string>()};
  if (!DecodeAllocationId(a.allocationId) || !DecodeSealKey(a.key) || a.host.empty()) return std::nullopt;
  return a;
}

// Writes the nesting that FromJson reads, with host and port under "relay".
nlohmann::json RelayAllocation::ToJson() const {
  return {{"allocationId", allocationId}, {"relay", {{"host", host}, {"port", port}}}, {"key", key}};
}

}  // namespace net
