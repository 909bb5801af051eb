// The wire form of the lobby records: one description per record, walked by
// its writer and its reader. The reader trusts nothing: what another player's
// device wrote reaches us through these records.
#include <array>
#include <limits>

#include "net/lobby_client.h"

namespace net {

using nlohmann::json;

namespace {

// Deliver and Finisher catch this during Pump, so a malformed reply ends one call with an error
// and does not escape to Pump's caller.
[[noreturn]] void Bad(std::string_view what) {
  throw LobbyServiceError(Reason::kBadReply, "bad reply: " + std::string(what));
}

// Code points of valid UTF-8 (the JSON parser has checked the encoding).
std::size_t Chars(std::string_view s) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte: C3 A9 is two bytes but adds 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The reference points into j and lives only as long as j does. A j that is not an object has no
// fields, so it is reported as a missing one.
const json& Field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) Bad(std::string("missing \"") + name + "\"");
  return *it;
}

// maxChars counts characters, not bytes. Empty text passes unless allowEmpty is false.
std::string Text(const json& j, const char* name, std::size_t maxChars, bool allowEmpty = true) {
  const json& v = Field(j, name);
  if (!v.is_string()) Bad(std::string("\"") + name + "\" is not text");
  const auto& s = v.get_ref<const std::string&>();
  if (Chars(s) > maxChars || (!allowEmpty && s.empty())) Bad(std::string("\"") + name + "\" has a bad length");
  return s;
}

std::int64_t Integer(const json& j, const char* name, std::int64_t lo, std::int64_t hi) {
  const json& v = Field(j, name);
  // 4.0 is refused too: the parser keeps it as a floating-point number.
  if (!v.is_number_integer()) Bad(std::string("\"") + name + "\" is not an integer");
  // Checked before the conversion to a signed number, where 18446744073709551615 would turn into
  // -1 and could pass a range that reaches below zero.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    Bad(std::string("\"") + name + "\" is out of range");
  std::int64_t x = v.get<std::int64_t>();
  if (x < lo || x > hi) Bad(std::string("\"") + name + "\" is out of range");
  return x;
}

bool Boolean(const json& j, const char* name) {
  const json& v = Field(j, name);
  if (!v.is_boolean()) Bad(std::string("\"") + name + "\" is not true or false");
  return v.get<bool>();
}

// Returns its argument, so the check can wrap an expression, as OpenEnvelope does with "error".
const json& Object(const json& j, const char* what) {
  if (!j.is_object()) Bad(std::string(what) + " is not an object");
  return j;
}

// Longest text of the service's own making we take (ids, codes).
constexpr std::size_t kMaxIdChars = 64;

// Used both ways, by SlotName when writing and by DataObjectFromJson when reading, so a new slot
// needs its entry here. IndexSlot::None is left out on purpose of the reader, which uses it to
// mean "no match".
constexpr std::array<std::pair<IndexSlot, std::string_view>, 10> kSlots{{
    {IndexSlot::S1, "S1"}, {IndexSlot::S2, "S2"}, {IndexSlot::S3, "S3"}, {IndexSlot::S4, "S4"},
    {IndexSlot::S5, "S5"}, {IndexSlot::N1, "N1"}, {IndexSlot::N2, "N2"}, {IndexSlot::N3, "N3"},
    {IndexSlot::N4, "N4"}, {IndexSlot::N5, "N5"},
}};

constexpr std::array<std::pair<QueryField, std::string_view>, 14> kFields{{
    {QueryField::AvailableSlots, "AvailableSlots"}, {QueryField::MaxPlayers, "MaxPlayers"},
    {QueryField::Name, "Name"}, {QueryField::Created, "Created"},
    {QueryField::S1, "S1"}, {QueryField::S2, "S2"}, {QueryField::S3, "S3"}, {QueryField::S4, "S4"},
    {QueryField::S5, "S5"}, {QueryField::N1, "N1"}, {QueryField::N2, "N2"}, {QueryField::N3, "N3"},
    {QueryField::N4, "N4"}, {QueryField::N5, "N5"},
}};

constexpr std::array<std::pair<QueryOp, std::string_view>, 6> kOps{{
    {QueryOp::EQ, "EQ"}, {QueryOp::NE, "NE"}, {QueryOp::LT, "LT"},
    {QueryOp::LE, "LE"}, {QueryOp::GT, "GT"}, {QueryOp::GE, "GE"},
}};

// Searches the table in order; a value without an entry gives an empty name.
template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E e) {
  for (const auto& [value, name] : table)
    if (value == e) return name;
  return "";
}

}  // namespace

MissingKeyError::MissingKeyError(std::string key)
    : std::out_of_range("no data key \"" + key + "\""), key_(std::move(key)) {}

// The reference points into data and must not outlive it. A missing key throws MissingKeyError.
const DataObject& Lookup(const DataMap& data, std::string_view key) {
  auto it = data.find(key);
  if (it == data.end()) throw MissingKeyError(std::string(key));
  return it->second;
}

std::string_view FieldName(QueryField field) { return NameOf(kFields, field); }
std::string_view OpName(QueryOp op) { return NameOf(kOps, op); }
std::string_view SlotName(IndexSlot slot) { return NameOf(kSlots, slot); }

// ---- writers

json ToJson(const DataObject& v, bool lobbyData) {
  // Any visibility other than Public is written as "member".
  json j = {{"value", v.value}, {"visibility", v.visibility == Visibility::Public ? "public" : "member"}};
  // The slot is left out for player data, where the reader refuses even the presence of "index",
  // and for lobby data that has none.
  if (lobbyData && v.index != IndexSlot::None) j["index"] = std::string(SlotName(v.index));
  return j;
}

json ToJson(const DataMap& data, bool lobbyData) {
  // Starts as an object, so an empty map is written as {}; null would fail the reader's object
  // check.
  json j = json::object();
  for (const auto& [key, value] : data) j[key] = ToJson(value, lobbyData);
  return j;
}

json ToJson(const PlayerRecord& p) {
  json j = {{"data", ToJson(p.data, false)}};
  // A record without an id is written without the field, but PlayerFromJson insists on a non-empty
  // id.
  if (!p.id.empty()) j["id"] = p.id;
  return j;
}

// Writes the same field names that LobbyFromJson requires, so a renamed or dropped field has to
// change in both.
json ToJson(const Lobby& l) {
  json players = json::array();
  for (const auto& p : l.players) players.push_back(ToJson(p));
  return {{"id", l.id},
          {"name", l.name},
          {"lobbyCode", l.lobbyCode},
          {"hostId", l.hostId},
          {"players", std::move(players)},
          {"data", ToJson(l.data, true)},
          {"created", l.created},
          {"maxPlayers", l.maxPlayers},
          {"availableSlots", l.availableSlots},
          {"isPrivate", l.isPrivate}};
}

json ToJson(const QueryFilter& f) {
  return {{"field", std::string(FieldName(f.field))}, {"op", std::string(OpName(f.op))}, {"value", f.value}};
}

json ToJson(const QueryOrder& o) { return {{"field", std::string(FieldName(o.field))}, {"asc", o.asc}}; }

// ---- readers

DataObject DataObjectFromJson(const json& j, bool lobbyData) {
  Object(j, "a data value");
  DataObject v;
  const json& value = Field(j, "value");
  // This limit is in bytes, unlike those in Text: 600 two-byte characters are 1200 bytes and are
  // refused.
  if (!value.is_string() || value.get_ref<const std::string&>().size() > std::size_t(Caps::kMaxValueBytes))
    Bad("a data value is not text of at most 1024 bytes");
  v.value = value.get<std::string>();
  // The short limit also keeps an unknown word brief before it is quoted in the error below.
  std::string visibility = Text(j, "visibility", 8);
  if (visibility == "public") v.visibility = Visibility::Public;
  else if (visibility == "member") v.visibility = Visibility::Member;
  else Bad("unknown visibility \"" + visibility + "\"");
  // "index" may be absent, which leaves the slot as DataObject sets it; when present it must name
  // a known slot.
  if (auto it = j.find("index"); it != j.end()) {
    if (!lobbyData) Bad("an index slot on player data");
    if (!it->is_string()) Bad("an index slot is not text");
    const auto& name = it->get_ref<const std::string&>();
    v.index = IndexSlot::None;
    for (const auto& [slot, slotName] : kSlots)
      if (slotName == name) v.index = slot;
    if (v.index == IndexSlot::None) Bad("unknown index slot \"" + name + "\"");
  }
  return v;
}

DataMap DataMapFromJson(const json& j, bool lobbyData) {
  Object(j, "data");
  // Checked before the entries are decoded, so an oversized map costs no further work.
  if (j.size() > std::size_t(Caps::kMaxDataKeys)) Bad("more than 20 data keys");
  DataMap data;
  for (const auto& [key, value] : j.items()) {
    // The key's length is counted in characters, and an empty key is refused.
    if (key.empty() || Chars(key) > std::size_t(Caps::kMaxKeyChars)) Bad("a data key has a bad length");
    data.emplace(key, DataObjectFromJson(value, lobbyData));
  }
  return data;
}

PlayerRecord PlayerFromJson(const json& j) {
  Object(j, "a player");
  PlayerRecord p;
  // false refuses an empty id; "lobbyCode" and "hostId" of a lobby, by contrast, may be empty.
  p.id = Text(j, "id", kMaxIdChars, false);
  p.data = DataMapFromJson(Field(j, "data"), false);
  return p;
}

Lobby LobbyFromJson(const json& j) {
  Object(j, "a lobby");
  Lobby l;
  l.id = Text(j, "id", kMaxIdChars, false);
  l.name = Text(j, "name", Caps::kMaxNameChars);
  l.lobbyCode = Text(j, "lobbyCode", kMaxIdChars);
  l.hostId = Text(j, "hostId", kMaxIdChars);
  // Read before the slots and the players, because both are bounded by it: with maxPlayers 4,
  // availableSlots must be 0 to 4 and a list of 5 players is refused.
  l.maxPlayers = int(Integer(j, "maxPlayers", Caps::kMinPlayers, Caps::kMaxPlayers));
  l.availableSlots = int(Integer(j, "availableSlots", 0, l.maxPlayers));
  l.created = Integer(j, "created", 0, std::numeric_limits<std::int64_t>::max());
  l.isPrivate = Boolean(j, "isPrivate");
  const json& players = Field(j, "players");
  if (!players.is_array()) Bad("\"players\" is not a list");
  if (players.size() > std::size_t(l.maxPlayers)) Bad("more players than places");
  for (const auto& p : players) l.players.push_back(PlayerFromJson(p));
  // true allows index slots, which the players' data above may not carry.
  l.data = DataMapFromJson(Field(j, "data"), true);
  return l;
}

QueryResponse QueryResponseFromJson(const json& j) {
  Object(j, "a query result");
  const json& results = Field(j, "results");
  if (!results.is_array()) Bad("\"results\" is not a list");
  if (results.size() > std::size_t(Caps::kMaxCount)) Bad("more than 100 results");
  QueryResponse r;
  // One malformed lobby throws here and fails the whole query, so a caller never gets a partial
  // list.
  for (const auto& l : results) r.results.push_back(LobbyFromJson(l));
  return r;
}

// Returns a copy of "result" when "ok" is true. Otherwise it throws the service's own error, which
// is the normal path for a refused call; Deliver catches it and may sign in again because of its
// reason.
json OpenEnvelope(const json& envelope) {
  Object(envelope, "the reply");
  const json& ok = Field(envelope, "ok");
  if (!ok.is_boolean()) Bad("\"ok\" is not true or false");
  if (ok.get<bool>()) return Field(envelope, "result");
  const json& error = Object(Field(envelope, "error"), "\"error\"");
  // Any non-negative int is taken, so a reason number this client has no name for still reaches
  // the caller.
  auto reason = Integer(error, "reason", 0, std::numeric_limits<int>::max());
  // A message is for logs and popups: keep it short whatever the service sent.
  std::string message = Text(error, "message", std::numeric_limits<std::size_t>::max());
  if (message.size() > 512) {
    // Moves the cut back to the start of a character, so none is split. If a 3-byte character
    // fills bytes 511 to 513, byte 512 is a continuation byte, the cut goes to 511, and the whole
    // character is dropped.
    std::size_t cut = 512;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    message.resize(cut);
  }
  throw LobbyServiceError(Reason(int(reason)), std::move(message));
}

}  // namespace net
