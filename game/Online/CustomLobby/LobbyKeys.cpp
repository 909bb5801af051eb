/*
 * Turns lobby and player values into the text records the lobby service stores, and reads such
 * texts back strictly. The creation builders take visibility and index slot from the key tables,
 * while the setters replace one entry at a time with no index slot. A player record is assembled
 * from the other helpers here: state text, id list and a fresh GUID. The parsers return none for
 * text that does not match exactly, so callers must handle a missing result.
 */
#include "Online/CustomLobby/LobbyKeys.h"

#include <charconv>
#include <cstdint>
#include <random>

namespace {
// The order must follow the enumerators' numbers: StateText indexes with them and the parsers cast
// the index back. PlayerStateType::READY is 1, so it reads kPlayerStates[1], "READY".
constexpr std::array<std::string_view, 2> kLobbyStates{"IN_REQUEST", "ACCEPTED"};
constexpr std::array<std::string_view, 3> kPlayerStates{"IN_LOBBY", "READY", "IN_GAME"};

template <size_t N>
std::optional<size_t> IndexOf(const std::array<std::string_view, N>& names, std::string_view text) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == text) return i;
  return std::nullopt;
}
}  // namespace

std::string_view StateText(LobbyStateType state) { return kLobbyStates[static_cast<size_t>(state)]; }
std::string_view StateText(PlayerStateType state) { return kPlayerStates[static_cast<size_t>(state)]; }

std::optional<LobbyStateType> LobbyStateFromText(std::string_view text) {
  if (auto i = IndexOf(kLobbyStates, text)) return static_cast<LobbyStateType>(*i);
  return std::nullopt;
}

std::optional<PlayerStateType> PlayerStateFromText(std::string_view text) {
  if (auto i = IndexOf(kPlayerStates, text)) return static_cast<PlayerStateType>(*i);
  return std::nullopt;
}

net::Visibility PlayerKeyVisibility(std::string_view key) {
  for (const PlayerKeySpec& spec : kPlayerKeys)
    if (spec.key == key) return spec.visibility;
  return net::Visibility::Public;
}

const std::string* FindText(const net::DataMap& data, std::string_view key) {
  const auto it = data.find(key);
  return it == data.end() ? nullptr : &it->second.value;
}

void SetPlayerValue(net::DataMap& data, std::string_view key, std::string value) {
  data[std::string(key)] = net::DataObject{std::move(value), PlayerKeyVisibility(key), net::IndexSlot::None};
}

void SetLobbyValue(net::DataMap& data, std::string_view key, std::string value, net::Visibility visibility) {
  data[std::string(key)] = net::DataObject{std::move(value), visibility, net::IndexSlot::None};
}

net::DataMap LobbyCreationData(int creatorWorld) {
  net::DataMap data;
  for (const LobbyKeySpec& spec : kLobbyKeys) {
    // Only lobbyCurrentWorld has a null atCreation, so a creator in world 7 stores "7" there.
    std::string value = spec.atCreation ? std::string(spec.atCreation) : std::to_string(creatorWorld);
    data[std::string(spec.key)] = net::DataObject{std::move(value), spec.visibility, spec.index};
  }
  return data;
}

net::DataMap BuildPlayerData(const PlayerRecordValues& values) {
  // Texts pair with kPlayerKeys by position, so reordering either list alone stores values under
  // the wrong keys. Index 3 is the warriors' id list and index 5 the empty message.
  const std::array<std::string, 9> texts{
      values.name,
      std::to_string(values.subname),
      std::to_string(values.avatar),
      IdListText(values.warriors),
      IdListText(values.spells),
      "",
      std::string(StateText(PlayerStateType::IN_LOBBY)),
      "0",
      NewGuidText(),
  };
  net::DataMap data;
  for (size_t i = 0; i < kPlayerKeys.size(); ++i)
    data[std::string(kPlayerKeys[i].key)] = net::DataObject{texts[i], kPlayerKeys[i].visibility, net::IndexSlot::None};
  return data;
}

std::string NewGuidText() {
  // A version-4 GUID from the system's random source: two devices (or two
  // runs seeded alike) never make the same one.
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t r = source();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  // Sets the version nibble to 4 and, on the next line, the top two bits to binary 10: 0xAB
  // becomes 0x4B, 0xFF becomes 0xBF. These six fixed bits leave 122 random ones.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::string IdListText(const std::array<int, 4>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += std::to_string(ids[i]);
  }
  return text;
}

std::string CreateMessage(std::string_view message) {
  if (message.empty()) return "";
  // The GUID contains dashes itself, so the message is what precedes the last 37 characters, not
  // what precedes the last dash.
  return std::string(message) + "-" + NewGuidText();
}

std::string_view BoolText(bool value) { return value ? "True" : "False"; }

std::optional<int> ParseIntegerText(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars succeeds on a numeric prefix, so "12a" is refused only because ptr stops at the
  // "a". 2147483648 is refused through ec as out of range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}
