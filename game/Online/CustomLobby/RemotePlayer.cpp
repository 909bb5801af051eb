/*
 * Turns the text values of a player record or a lobby into typed structs. A value is looked up by
 * key, parsed and checked against a range or a catalog; the helpers answer a failure with an empty
 * result, which ReadPlayerCard and ReadLobbyValues replace with the field's fallback.
 */
#include "Online/CustomLobby/RemotePlayer.h"

#include "Domain/Nickname.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Cards.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"

namespace {

// The integer value of `key`, when it holds one within [lo, hi].
std::optional<int> IntegerIn(const net::DataMap& data, std::string_view key, long long lo, long long hi) {
  // A missing key, text that does not parse and a number out of range all end as none, so callers
  // need just one value_or.
  const std::string* v = FindText(data, key);
  if (!v) return std::nullopt;
  const std::optional<int> n = ParseIntegerText(*v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

// The view borrows the string held in `data`, so it must not outlive the record.
std::string_view TextOf(const net::DataMap& data, std::string_view key) {
  const std::string* v = FindText(data, key);
  return v ? std::string_view(*v) : std::string_view();
}

// A missing or empty list gives -1, which makes the range 0 to -1 hold nothing, so no index
// passes. The cast comes before the subtraction because size() is unsigned and 0 - 1 would wrap to
// a huge value.
template <class List>
long long LastIndex(const List* list) {
  return list ? static_cast<long long>(list->size()) - 1 : -1;
}

}  // namespace

LobbyCatalogs LobbyCatalogs::FromGameState() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return {};
  return {state->units, state->cards, state->onlineAssets};
}

std::optional<int> ReadMessageIcon(std::string_view message, const OnlineAssets* onlineAssets) {
  if (!onlineAssets || message.empty()) return std::nullopt;
  // "12-hello" gives 12; without a "-", find returns npos and the whole text is parsed.
  const std::optional<int> icon = ParseIntegerText(message.substr(0, message.find('-')));
  if (!icon || *icon < 0 || *icon > LastIndex(&onlineAssets->spritesMessages)) return std::nullopt;
  return icon;
}

PlayerCard ReadPlayerCard(const net::PlayerRecord& player, const LobbyCatalogs& catalogs) {
  using K = LobbyKeys;
  const net::DataMap& data = player.data;
  const OnlineAssets* assets = catalogs.onlineAssets;
  PlayerCard card;
  card.id = player.id;

  // Cleaning comes before truncating, so removed characters do not use up the length limit.
  std::string name = Nickname::Truncate(Nickname::Clean(TextOf(data, K::KEY_PLAYER_NAME)), Nickname::MAX_LENGTH);
  if (!name.empty()) card.name = std::move(name);
  card.subname = IntegerIn(data, K::KEY_PLAYER_SUBNAME, 0, assets ? LastIndex(&assets->subnames) : -1).value_or(0);
  card.avatar = IntegerIn(data, K::KEY_PLAYER_AVATAR, 0, assets ? LastIndex(&assets->avatars) : -1).value_or(0);
  // With 7 and 9 in the catalog, "7,x,9" reads as 7, -1, 9, -1: a bad part keeps its slot, so
  // later ids do not shift.
  card.warriors = ReadIdList(TextOf(data, K::KEY_PLAYER_WARRIORS),
                             [&](int id) { return catalogs.units && catalogs.units->GetUnitById(id); });
  card.spells = ReadIdList(TextOf(data, K::KEY_PLAYER_SPELLS),
                           [&](int id) { return catalogs.cards && catalogs.cards->GetCardById(id); });
  card.state = PlayerStateFromText(TextOf(data, K::KEY_PLAYER_STATE)).value_or(PlayerStateType::IN_LOBBY);
  card.numWins = IntegerIn(data, K::KEY_PLAYER_NUM_WINS, 0, PlayerCard::kMaxWins).value_or(0);
  card.message = std::string(TextOf(data, K::KEY_PLAYER_MESSAGE));
  card.messageIcon = ReadMessageIcon(card.message, assets);
  card.pingCode = std::string(TextOf(data, K::KEY_PLAYER_PING_CODE));
  return card;
}

LobbyValues ReadLobbyValues(const net::Lobby& lobby) {
  using K = LobbyKeys;
  using V = LobbyValues;
  LobbyValues values;
  values.world = IntegerIn(lobby.data, K::KEY_LOBBY_CURRENT_WORLD, 0, V::kMaxWorld).value_or(0);
  values.background = IntegerIn(lobby.data, K::KEY_LOBBY_GAME_BACKGROUND, 0, V::kNumBackgrounds - 1).value_or(0);
  // Out of range means the default, not the nearest bound: 2000 reads as 1500, not 1999.
  values.distance = IntegerIn(lobby.data, K::KEY_LOBBY_GAME_DISTANCE, V::kMinGameDistance, V::kMaxGameDistance)
                        .value_or(V::kDefaultGameDistance);
  if (const std::string* code = FindText(lobby.data, K::KEY_LOBBY_RELAY_CODE); code && !code->empty())
    values.relayCode = *code;
  return values;
}
