#pragma once
// A relay allocation as the service hands it out (relay.allocate, relay.join),
// and the binary forms of its id and key.
//
//   auto a = net::RelayAllocation::FromJson(reply);       // nullopt: not an allocation
//   auto id = net::DecodeAllocationId(a->allocationId);  // 32 hex characters -> 16 bytes
//   auto key = net::DecodeSealKey(a->key);                // 43 base64url characters -> 32 bytes
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace net {

using AllocationId = std::array<std::uint8_t, 16>;
using SealKey = std::array<std::uint8_t, 32>;

struct RelayAllocation {
  std::string allocationId;  // 32 lower-case hex characters
  std::string host;          // the relay's UDP address
  std::uint16_t port = 0;
  std::string key;  // base64url of 32 bytes, no padding

  // {"allocationId","relay":{"host","port"},"key"}; nullopt when a field is
  // missing, of the wrong type, or does not decode.
  static std::optional<RelayAllocation> FromJson(const nlohmann::json& j);
  nlohmann::json ToJson() const;
};

std::optional<AllocationId> DecodeAllocationId(std::string_view hex);
std::string EncodeAllocationId(const AllocationId& id);
std::optional<SealKey> DecodeSealKey(std::string_view base64url);
std::string EncodeSealKey(const SealKey& key);

}  // namespace net
