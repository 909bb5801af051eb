// The eleven lobby operations. Each one validates all of its arguments first,
// then changes at most one lobby record by read-modify-compare-and-set
// (Mutate), so a refused request changes nothing and two instances editing
// one lobby never lose an update. Who may do what is decided in Require;
// what a caller sees is decided in ViewOf (lobby.h).
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <charconv>
#include <cmath>

#include "online/args.h"
#include "online/crypto.h"
#include "online/lobby.h"

namespace online {

namespace {

using net::Reason;

constexpr std::size_t kMaxKeys = 20;
constexpr std::size_t kMaxKeyChars = 64;
constexpr std::size_t kMaxValueBytes = 1024;
constexpr std::size_t kMaxIdChars = 64;
constexpr int kRetries = 32;

// ---- Values ---------------------------------------------------------------

// A decimal number: optional '-', digits, optional '.' and digits.
std::optional<double> Number(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == fraction) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsSlot(std::string_view s) {
  return s.size() == 2 && (s[0] == 'S' || s[0] == 'N') && s[1] >= '1' && s[1] <= '5';
}
bool IsNumericSlot(std::string_view s) { return IsSlot(s) && s[0] == 'N'; }

// A data patch as sent: the values to upsert; an empty index means "keep the
// key's slot" (none for a new key).
Data ReadData(const Json& json, bool lobbyData, std::string_view what) {
  if (!json.is_object()) BadRequest(std::string(what) + " must be an object");
  if (json.size() > kMaxKeys) BadRequest(std::string(what) + " has more than 20 keys");
  Data data;
  for (const auto& [key, entry] : json.items()) {
    const std::size_t n = Utf8Length(key);
    if (n < 1 || n > kMaxKeyChars) BadRequest("keys of " + std::string(what) + " must have 1..64 characters");
    const std::string where = "'" + key + "' of " + std::string(what);
    Args args(entry, lobbyData ? std::initializer_list<std::string_view>{"value", "visibility", "index"}
                               : std::initializer_list<std::string_view>{"value", "visibility"},
              where);
    DataValue d;
    const Json& value = args.Required("value");
    if (value.is_null()) BadRequest("the value of " + where + " is null; values are text");
    if (!value.is_string()) BadRequest("the value of " + where + " must be text");
    d.value = value.get<std::string>();
    if (d.value.size() > kMaxValueBytes) BadRequest("the value of " + where + " is over 1024 bytes");
    const Json& visibility = args.Required("visibility");
    if (visibility == "public") {
      d.visibility = Visibility::Public;
    } else if (visibility == "member") {
      d.visibility = Visibility::Member;
    } else {
      BadRequest("the visibility of " + where + " must be \"public\" or \"member\"");
    }
    if (const Json* index = args.Optional("index")) {
      if (!index->is_string() || !IsSlot(index->get_ref<const std::string&>())) {
        BadRequest("the index of " + where + " must be S1..S5 or N1..N5");
      }
      d.index = index->get<std::string>();
    }
    data.emplace(key, std::move(d));
  }
  return data;
}

// Upserts `patch` into `data` (a key given without an index keeps its slot),
// then checks what the merge gave: the key cap, one key per slot, numbers in
// the N slots. Throws 16000 on a breach; the caller's copy is then dropped.
void Merge(Data& data, const Data& patch, std::string_view what) {
  for (const auto& [key, d] : patch) {
    auto it = data.find(key);
    if (it == data.end()) {
      data.emplace(key, d);
    } else {
      const std::string kept = d.index.empty() ? it->second.index : d.index;
      it->second = d;
      it->second.index = kept;
    }
  }
  if (data.size() > kMaxKeys) BadRequest(std::string(what) + " would have more than 20 keys");
  std::map<std::string, std::string> slots;
  for (const auto& [key, d] : data) {
    if (d.index.empty()) continue;
    if (auto [it, added] = slots.emplace(d.index, key); !added) {
      BadRequest("index " + d.index + " is already taken by '" + it->second + "'");
    }
    if (IsNumericSlot(d.index) && !Number(d.value)) {
      BadRequest("'" + key + "' is in the numeric slot " + d.index + " but \"" + d.value + "\" is not a number");
    }
  }
}

LobbyPlayer ReadPlayer(const Args& args, const std::string& caller) {
  Args player(args.Object("player"), {"data"}, "'player'");
  LobbyPlayer p{caller, {}};
  Merge(p.data, ReadData(player.Required("data"), false, "the player's data"), "the player's data");
  return p;
}

// ---- Filters and order ----------------------------------------------------

enum class FieldKind { AvailableSlots, MaxPlayers, Name, Created, Slot };

struct Field {
  FieldKind kind = FieldKind::Created;
  std::string slot;
  bool numeric = true;
};

constexpr int kSlots = 10;
// S1..S5 are 0..4, N1..N5 are 5..9.
int SlotNumber(std::string_view slot) { return (slot[0] == 'N' ? 5 : 0) + (slot[1] - '1'); }

Field ReadField(const Json& json) {
  if (!json.is_string()) BadRequest("a filter's or order's 'field' must be text");
  const std::string& name = json.get_ref<const std::string&>();
  if (name == "AvailableSlots") return {FieldKind::AvailableSlots, "", true};
  if (name == "MaxPlayers") return {FieldKind::MaxPlayers, "", true};
  if (name == "Name") return {FieldKind::Name, "", false};
  if (name == "Created") return {FieldKind::Created, "", true};
  if (IsSlot(name)) return {FieldKind::Slot, name, IsNumericSlot(name)};
  BadRequest("unknown field '" + name + "'; fields are AvailableSlots, MaxPlayers, Name, Created, S1..S5, N1..N5");
}

// A lobby's value of a field: a number or a text; absent for an empty slot.
struct FieldValue {
  bool present = false;
  double number = 0;
  std::string_view text;
};

// The value in a slot of the lobby's data (its text, or its number for an N slot).
FieldValue SlotValue(const Lobby& lobby, std::string_view slot) {
  for (const auto& [key, d] : lobby.data) {
    if (d.index != slot) continue;
    if (!IsNumericSlot(slot)) return {true, 0, d.value};
    if (auto n = Number(d.value)) return {true, *n, {}};
  }
  return {};
}

// A lobby as the list scans it: the record, its version, and its slots'
// values worked out once. Immutable once made; shared between scans.
struct ListedLobby {
  Lobby lobby;
  std::uint64_t version = 0;
  std::array<FieldValue, kSlots> slots;

  static std::shared_ptr<const ListedLobby> Make(Lobby lobby, std::uint64_t version) {
    auto listed = std::make_shared<ListedLobby>();
    listed->lobby = std::move(lobby);
    listed->version = version;
    static constexpr const char* kNames[kSlots] = {"S1", "S2", "S3", "S4", "S5", "N1", "N2", "N3", "N4", "N5"};
    for (int i = 0; i < kSlots; ++i) listed->slots[i] = SlotValue(listed->lobby, kNames[i]);
    return listed;
  }
};

FieldValue ValueOf(const ListedLobby& listed, const Field& field) {
  const Lobby& lobby = listed.lobby;
  switch (field.kind) {
    case FieldKind::AvailableSlots: return {true, double(lobby.AvailableSlots()), {}};
    case FieldKind::MaxPlayers: return {true, double(lobby.maxPlayers), {}};
    case FieldKind::Name: return {true, 0, lobby.name};
    case FieldKind::Created: return {true, double(lobby.created), {}};
    case FieldKind::Slot: return listed.slots[SlotNumber(field.slot)];
  }
  return {};
}

// <0, 0, >0 as a is below, equal to or above b (both present).
int Compare(const FieldValue& a, const FieldValue& b, bool numeric) {
  if (numeric) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  const int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

enum class FilterOp { EQ, NE, LT, LE, GT, GE };

struct Filter {
  Field field;
  FilterOp op = FilterOp::EQ;
  std::string text;
  FieldValue value;
};

struct Order {
  Field field;
  bool ascending = true;
};

std::vector<Filter> ReadFilters(const Args& args) {
  std::vector<Filter> filters;
  const Json* list = args.Optional("filters");
  if (!list) return filters;
  args.Array("filters", 10);
  for (const Json& entry : *list) {
    Args f(entry, {"field", "op", "value"}, "a filter");
    Filter filter;
    filter.field = ReadField(f.Required("field"));
    static const std::map<std::string, FilterOp, std::less<>> kOps{{"EQ", FilterOp::EQ}, {"NE", FilterOp::NE},
                                                                    {"LT", FilterOp::LT}, {"LE", FilterOp::LE},
                                                                    {"GT", FilterOp::GT}, {"GE", FilterOp::GE}};
    const Json& op = f.Required("op");
    auto it = op.is_string() ? kOps.find(op.get_ref<const std::string&>()) : kOps.end();
    if (it == kOps.end()) BadRequest("a filter's 'op' must be EQ, NE, LT, LE, GT or GE");
    filter.op = it->second;
    filter.text = f.Text("value", 0, kMaxValueBytes);
    filter.value.present = true;
    filter.value.text = filter.text;
    if (filter.field.numeric) {
      const auto n = Number(filter.text);
      if (!n) BadRequest("the filter on a numeric field needs a number, not \"" + filter.text + "\"");
      filter.value.number = *n;
    }
    filters.push_back(std::move(filter));
  }
  // `text` may have moved with the vector: point the views at their own copies.
  for (Filter& filter : filters) filter.value.text = filter.text;
  return filters;
}

std::vector<Order> ReadOrder(const Args& args) {
  std::vector<Order> orders;
  const Json* list = args.Optional("order");
  if (!list) return orders;
  args.Array("order", 3);
  for (const Json& entry : *list) {
    Args o(entry, {"field", "asc"}, "an order");
    orders.push_back({ReadField(o.Required("field")), o.Bool("asc")});
  }
  return orders;
}

bool Matches(const ListedLobby& lobby, const std::vector<Filter>& filters) {
  for (const Filter& f : filters) {
    const FieldValue v = ValueOf(lobby, f.field);
    if (!v.present) return false;
    const int c = Compare(v, f.value, f.field.numeric);
    bool ok = false;
    switch (f.op) {
      case FilterOp::EQ: ok = c == 0; break;
      case FilterOp::NE: ok = c != 0; break;
      case FilterOp::LT: ok = c < 0; break;
      case FilterOp::LE: ok = c <= 0; break;
      case FilterOp::GT: ok = c > 0; break;
      case FilterOp::GE: ok = c >= 0; break;
    }
    if (!ok) return false;
  }
  return true;
}

// The given orders (a lobby without a value comes after those with one), then
// Created ascending, then Id.
bool Before(const ListedLobby& a, const ListedLobby& b, const std::vector<Order>& orders) {
  for (const Order& o : orders) {
    const FieldValue va = ValueOf(a, o.field);
    const FieldValue vb = ValueOf(b, o.field);
    if (va.present != vb.present) return va.present;
    if (!va.present) continue;
    const int c = Compare(va, vb, o.field.numeric);
    if (c != 0) return o.ascending ? c < 0 : c > 0;
  }
  if (a.lobby.created != b.lobby.created) return a.lobby.created < b.lobby.created;
  return a.lobby.id < b.lobby.id;
}

// ---- Reading and writing lobbies ------------------------------------------

struct Loaded {
  Lobby lobby;
  std::uint64_t version = 0;
};

bool Expired(const Lobby& lobby, std::int64_t now) { return now - lobby.heartbeat >= kDeletedAfterMs; }
bool Listable(const Lobby& lobby, std::int64_t now) {
  return !lobby.isPrivate && now - lobby.heartbeat < kUnlistedAfterMs;
}

// Removes what points at a lobby whose record is gone: its join code (when
// still its own), its place in the live set and in this instance's list.
void ForgetLobby(Context& ctx, const Lobby& lobby);

// Deletes the lobby if it is still at `version` (else someone changed it: it
// is left for the next look).
void EraseLobby(Context& ctx, const Loaded& loaded) {
  if (ctx.store.Delete(LobbyKey(loaded.lobby.id), loaded.version)) ForgetLobby(ctx, loaded.lobby);
}

// The stored record decoded: the listing's copy when it has this very
// version (a version is never given to a key twice), else decoded now.
Lobby Decoded(Context& ctx, std::string_view id, const Versioned& stored);

// The live lobby, or nullopt when absent or past its expiry (then deleted).
std::optional<Loaded> Load(Context& ctx, std::string_view id) {
  std::optional<Versioned> stored = ctx.store.Get(LobbyKey(id));
  if (!stored) return std::nullopt;
  Loaded loaded{Decoded(ctx, id, *stored), stored->version};
  if (Expired(loaded.lobby, ctx.clock.NowMs())) {
    EraseLobby(ctx, loaded);
    return std::nullopt;
  }
  return loaded;
}

}  // namespace

// This instance's copy of the live lobbies, for the scans of query and quick
// join: read again from the store when older than listingRefreshMs, and kept
// up to date with every write this instance makes. A record whose version
// did not change is not decoded again.
class LobbyListing {
 public:
  using Entry = std::shared_ptr<const ListedLobby>;

  std::vector<Entry> Lobbies(Context& ctx, bool forceRefresh = false) {
    const std::int64_t now = ctx.clock.NowMs();
    const std::int64_t refreshMs = ctx.service.config().listingRefreshMs;
    {
      std::lock_guard lock(mutex_);
      if (!forceRefresh && loaded_ && now - refreshedAt_ < refreshMs) return Values();
      // Stale lists allowed: one request reads the store, the others answer
      // from the list they have meanwhile instead of all reading it at once.
      if (!forceRefresh && loaded_ && refreshMs > 0 && refreshing_) return Values();
      refreshing_ = true;
    }
    try {
      Refresh(ctx, now);
    } catch (...) {
      std::lock_guard lock(mutex_);
      refreshing_ = false;
      throw;
    }
    std::lock_guard lock(mutex_);
    refreshing_ = false;
    return Values();
  }
  void Wrote(const Lobby& lobby, std::uint64_t version) {
    Entry entry = ListedLobby::Make(lobby, version);
    std::lock_guard lock(mutex_);
    entries_[lobby.id] = std::move(entry);
  }
  // This instance's decoded copy of the record at `version`, if it has one.
  Entry Known(std::string_view id, std::uint64_t version) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    return it != entries_.end() && it->second->version == version ? it->second : nullptr;
  }
  void Erased(std::string_view id) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) entries_.erase(it);
  }

  // The answer given to the same query less than listingRefreshMs ago, if any
  // (queries are answered alike whoever asks: the outsider view).
  std::optional<Json> CachedAnswer(const std::string& query, std::int64_t now, std::int64_t refreshMs) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(query);
    if (it == answers_.end() || now - it->second.first >= refreshMs) return std::nullopt;
    return it->second.second;
  }
  void KeepAnswer(const std::string& query, std::int64_t now, const Json& answer) {
    std::lock_guard lock(mutex_);
    if (answers_.size() >= 1024) answers_.clear();  // many different queries: start over
    answers_[query] = {now, answer};
  }

 private:
  std::vector<Entry> Values() const {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) out.push_back(entry);
    return out;
  }

  void Refresh(Context& ctx, std::int64_t now) {
    const std::vector<std::string> ids = ctx.store.SetMembers(kLiveLobbies);
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const std::string& id : ids) keys.push_back(LobbyKey(id));
    const std::vector<std::optional<Versioned>> stored = ctx.store.GetMany(keys);
    std::map<std::string, Entry, std::less<>> known;
    {
      std::lock_guard lock(mutex_);
      known = entries_;
    }
    // Decoded without the lock: queries go on meanwhile.
    std::map<std::string, Entry, std::less<>> fresh;
    std::vector<Loaded> expired;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!stored[i]) {
        ctx.store.SetRemove(kLiveLobbies, ids[i]);
        continue;
      }
      auto it = known.find(ids[i]);
      Entry entry = it != known.end() && it->second->version == stored[i]->version
                        ? it->second
                        : ListedLobby::Make(DecodeLobby(stored[i]->value), stored[i]->version);
      if (Expired(entry->lobby, now)) {
        expired.push_back({entry->lobby, entry->version});
        continue;
      }
      fresh.emplace(ids[i], std::move(entry));
    }
    {
      std::lock_guard lock(mutex_);
      entries_ = std::move(fresh);
      refreshedAt_ = now;
      loaded_ = true;
    }
    for (const Loaded& loaded : expired) EraseLobby(ctx, loaded);
  }

  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::int64_t refreshedAt_ = 0;
  bool loaded_ = false;
  bool refreshing_ = false;
  std::map<std::string, std::pair<std::int64_t, Json>, std::less<>> answers_;
};

std::shared_ptr<LobbyListing> MakeLobbyListing() { return std::make_shared<LobbyListing>(); }

namespace {
Lobby Decoded(Context& ctx, std::string_view id, const Versioned& stored) {
  if (LobbyListing::Entry known = ctx.service.listing().Known(id, stored.version)) return known->lobby;
  return DecodeLobby(stored.value);
}
}  // namespace

namespace {

void ForgetLobby(Context& ctx, const Lobby& lobby) {
  if (auto code = ctx.store.Get(CodeKey(lobby.code)); code && code->value == lobby.id) {
    ctx.store.Delete(CodeKey(lobby.code), code->version);
  }
  ctx.store.SetRemove(kLiveLobbies, lobby.id);
  ctx.service.listing().Erased(lobby.id);
}

[[noreturn]] void NotFound() { Refuse(Reason::kLobbyNotFound, "lobby not found"); }

enum class After { Write, Delete };

// Applies `change` to the lobby by read-modify-compare-and-set, retrying when
// another request wrote in between. `change` edits the copy it is given and
// says whether to write it or delete the lobby; it may refuse by throwing,
// and then nothing is written. The lobby as written, or nullopt if deleted.
template <class Change>
std::optional<Lobby> Mutate(Context& ctx, std::string_view id, Change&& change) {
  for (int attempt = 0; attempt < kRetries; ++attempt) {
    std::optional<Loaded> loaded = Load(ctx, id);
    if (!loaded) NotFound();
    Lobby lobby = loaded->lobby;
    if (change(lobby) == After::Delete) {
      if (ctx.store.Delete(LobbyKey(id), loaded->version)) {
        ForgetLobby(ctx, lobby);
        return std::nullopt;
      }
    } else if (auto version = ctx.store.CompareAndSet(LobbyKey(id), EncodeLobby(lobby), loaded->version)) {
      ctx.service.listing().Wrote(lobby, *version);
      return lobby;
    }
  }
  Refuse(Reason::kInternal, "the lobby changed too often to update; try again");
}

// ---- Permissions ----------------------------------------------------------

enum class May {
  Host,        // only the lobby's host
  Self,        // only `target` itself, while a member
  SelfOrHost,  // `target` itself, or the host acting on a member
};

void Require(const Lobby& lobby, std::string_view caller, May may, std::string_view target = {}) {
  const bool member = lobby.Member(caller) != nullptr;
  const bool host = member && lobby.hostId == caller;
  switch (may) {
    case May::Host:
      if (!host) Refuse(Reason::kForbidden, "only the lobby's host may do that");
      return;
    case May::Self:
      if (caller != target) Refuse(Reason::kForbidden, "a player may change only its own data");
      if (!member) Refuse(Reason::kForbidden, "not a member of this lobby");
      return;
    case May::SelfOrHost:
      if (caller == target ? !member : !host) {
        Refuse(Reason::kForbidden,
               caller == target ? "not a member of this lobby" : "only the host may remove another player");
      }
      if (!lobby.Member(target)) Refuse(Reason::kForbidden, "that player is not a member of this lobby");
      return;
  }
}

// The joining checks shared by the three joins.
void Join(Lobby& lobby, const LobbyPlayer& player) {
  if (lobby.Member(player.id)) Refuse(Reason::kAlreadyMember, "already a member of this lobby");
  if (lobby.AvailableSlots() <= 0) Refuse(Reason::kLobbyFull, "the lobby is full");
  lobby.players.push_back(player);
}

std::string ReadLobbyId(const Args& args) { return args.Text("lobbyId", 1, kMaxIdChars); }

// ---- Operations -----------------------------------------------------------

// A join code for lobby `id`, unique among live lobbies: taken by
// compare-and-set on its key; a key left by a lobby that is gone is taken over.
std::string ClaimCode(Context& ctx, const std::string& id) {
  for (int attempt = 0; attempt < kRetries; ++attempt) {
    const auto& source = ctx.service.config().joinCodes;
    const std::string code = source ? source() : RandomText(kCodeAlphabet, 6);
    if (ctx.store.CompareAndSet(CodeKey(code), id, 0)) return code;
    std::optional<Versioned> holder = ctx.store.Get(CodeKey(code));
    if (!holder) continue;
    std::optional<Loaded> other = Load(ctx, holder->value);
    if ((!other || other->lobby.code != code) && ctx.store.CompareAndSet(CodeKey(code), id, holder->version)) {
      return code;
    }
  }
  Refuse(Reason::kInternal, "no free join code");
}

Json Create(Context& ctx, const Json& json) {
  Args args(json, {"name", "maxPlayers", "isPrivate", "player", "data"});
  Lobby lobby;
  lobby.name = args.Text("name", 1, 64);
  lobby.maxPlayers = static_cast<int>(args.Integer("maxPlayers", 2, 4));
  lobby.isPrivate = args.Optional("isPrivate") ? args.Bool("isPrivate") : false;
  lobby.players.push_back(ReadPlayer(args, ctx.playerId));
  if (const Json* data = args.Optional("data")) Merge(lobby.data, ReadData(*data, true, "the lobby's data"), "the lobby's data");
  lobby.id = RandomText(kUrlSafe, 20);
  lobby.hostId = ctx.playerId;
  lobby.created = lobby.heartbeat = ctx.clock.NowMs();
  lobby.code = ClaimCode(ctx, lobby.id);
  const std::optional<std::uint64_t> version = ctx.store.CompareAndSet(LobbyKey(lobby.id), EncodeLobby(lobby), 0);
  if (!version) {
    ctx.store.Delete(CodeKey(lobby.code));
    Refuse(Reason::kInternal, "could not store the lobby");
  }
  ctx.store.SetAdd(kLiveLobbies, lobby.id);
  ctx.service.listing().Wrote(lobby, *version);
  return ViewOf(lobby, ctx.playerId);
}

Json Query(Context& ctx, const Json& json) {
  Args args(json, {"count", "filters", "order"});
  const auto count = static_cast<std::size_t>(args.Integer("count", 1, 100));
  const std::vector<Filter> filters = ReadFilters(args);
  const std::vector<Order> orders = ReadOrder(args);
  const std::int64_t now = ctx.clock.NowMs();
  const std::int64_t refreshMs = ctx.service.config().listingRefreshMs;
  LobbyListing& listing = ctx.service.listing();
  const std::string query = refreshMs > 0 ? json.dump() : std::string();
  if (refreshMs > 0) {
    if (std::optional<Json> answer = listing.CachedAnswer(query, now, refreshMs)) return *std::move(answer);
  }
  std::vector<LobbyListing::Entry> found = listing.Lobbies(ctx);
  std::erase_if(found, [&](const auto& e) { return !Listable(e->lobby, now) || !Matches(*e, filters); });
  const auto before = [&](const auto& a, const auto& b) { return Before(*a, *b, orders); };
  if (found.size() > count) {
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), found.end(), before);
    found.resize(count);
  } else {
    std::sort(found.begin(), found.end(), before);
  }
  Json results = Json::array();
  for (const auto& e : found) results.push_back(ViewOf(e->lobby, ""));  // always the outsider view
  Json answer{{"results", std::move(results)}};
  if (refreshMs > 0) listing.KeepAnswer(query, now, answer);
  return answer;
}

Json QuickJoin(Context& ctx, const Json& json) {
  Args args(json, {"filters", "player"});
  const std::vector<Filter> filters = ReadFilters(args);
  const LobbyPlayer player = ReadPlayer(args, ctx.playerId);
  std::vector<LobbyListing::Entry> open = ctx.service.listing().Lobbies(ctx);
  const std::int64_t now = ctx.clock.NowMs();
  std::erase_if(open, [&](const auto& e) {
    return !Listable(e->lobby, now) || e->lobby.AvailableSlots() <= 0 || e->lobby.Member(ctx.playerId) ||
           !Matches(*e, filters);
  });
  std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return Before(*a, *b, {}); });
  for (const auto& candidate : open) {
    try {
      // Checked again on the record itself: it may have changed since the scan.
      std::optional<Lobby> joined = Mutate(ctx, candidate->lobby.id, [&](Lobby& lobby) {
        if (!Listable(lobby, now) || !Matches(*ListedLobby::Make(lobby, 0), filters)) NotFound();
        Join(lobby, player);
        return After::Write;
      });
      return ViewOf(*joined, ctx.playerId);
    } catch (const OpError& e) {
      // Taken, filled or gone meanwhile: try the next one.
      if (e.reason == Reason::kInternal) throw;
    }
  }
  Refuse(Reason::kNoOpenLobby, "no open lobby to join");
}

Json JoinByCode(Context& ctx, const Json& json) {
  Args args(json, {"code", "player"});
  std::string code = args.Text("code", 0, kMaxIdChars);
  const LobbyPlayer player = ReadPlayer(args, ctx.playerId);
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  code.erase(code.begin(), std::find_if_not(code.begin(), code.end(), space));
  code.erase(std::find_if_not(code.rbegin(), code.rend(), space).base(), code.end());
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (code.size() != 6 || code.find_first_not_of(kCodeAlphabet) != std::string::npos) {
    Refuse(Reason::kLobbyNotFound, "no lobby has that code");
  }
  std::optional<Versioned> id = ctx.store.Get(CodeKey(code));
  if (!id) Refuse(Reason::kLobbyNotFound, "no lobby has that code");
  std::optional<Lobby> joined = Mutate(ctx, id->value, [&](Lobby& lobby) {
    if (lobby.code != code) Refuse(Reason::kLobbyNotFound, "no lobby has that code");
    Join(lobby, player);
    return After::Write;
  });
  return ViewOf(*joined, ctx.playerId);
}

Json JoinById(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "player"});
  const std::string id = ReadLobbyId(args);
  const LobbyPlayer player = ReadPlayer(args, ctx.playerId);
  std::optional<Lobby> joined = Mutate(ctx, id, [&](Lobby& lobby) {
    if (lobby.isPrivate) Refuse(Reason::kForbidden, "the lobby is private; it is joined by its code");
    Join(lobby, player);
    return After::Write;
  });
  return ViewOf(*joined, ctx.playerId);
}

Json Get(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId"});
  std::optional<Loaded> loaded = Load(ctx, ReadLobbyId(args));
  if (!loaded) NotFound();
  return ViewOf(loaded->lobby, ctx.playerId);
}

Json Update(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "isPrivate", "data"});
  const std::string id = ReadLobbyId(args);
  const std::optional<bool> isPrivate = args.Optional("isPrivate") ? std::optional(args.Bool("isPrivate")) : std::nullopt;
  const Data patch = args.Optional("data") ? ReadData(args.Required("data"), true, "the lobby's data") : Data{};
  std::optional<Lobby> updated = Mutate(ctx, id, [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Host);
    if (isPrivate) lobby.isPrivate = *isPrivate;
    Merge(lobby.data, patch, "the lobby's data");
    return After::Write;
  });
  return ViewOf(*updated, ctx.playerId);
}

Json UpdatePlayer(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "playerId", "data"});
  const std::string id = ReadLobbyId(args);
  const std::string target = args.Text("playerId", 1, kMaxIdChars);
  const Data patch = ReadData(args.Required("data"), false, "the player's data");
  std::optional<Lobby> updated = Mutate(ctx, id, [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Self, target);
    for (LobbyPlayer& p : lobby.players) {
      if (p.id == target) Merge(p.data, patch, "the player's data");
    }
    return After::Write;
  });
  return ViewOf(*updated, ctx.playerId);
}

Json RemovePlayer(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "playerId"});
  const std::string id = ReadLobbyId(args);
  const std::string target = args.Text("playerId", 1, kMaxIdChars);
  Mutate(ctx, id, [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::SelfOrHost, target);
    std::erase_if(lobby.players, [&](const LobbyPlayer& p) { return p.id == target; });
    if (lobby.players.empty()) return After::Delete;
    if (lobby.hostId == target) lobby.hostId = lobby.players.front().id;  // the first left becomes host
    return After::Write;
  });
  return Json::object();
}

Json Delete(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId"});
  Mutate(ctx, ReadLobbyId(args), [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Host);
    return After::Delete;
  });
  return Json::object();
}

Json Heartbeat(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId"});
  const std::int64_t now = ctx.clock.NowMs();
  Mutate(ctx, ReadLobbyId(args), [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Host);
    lobby.heartbeat = now;
    return After::Write;
  });
  return Json::object();
}

}  // namespace

// Requests per player per 10 s window when limits are on: each several times
// the game's own rate (see RateLimits).
void AddLobbyOps(OpTable& ops) {
  ops.Add("lobby.create", {Create, true, 20});
  ops.Add("lobby.query", {Query, true, 40});
  ops.Add("lobby.quickJoin", {QuickJoin, true, 20});
  ops.Add("lobby.joinByCode", {JoinByCode, true, 20});
  ops.Add("lobby.joinById", {JoinById, true, 20});
  ops.Add("lobby.get", {Get, true, 100});
  ops.Add("lobby.update", {Update, true, 40});
  ops.Add("lobby.updatePlayer", {UpdatePlayer, true, 60});
  ops.Add("lobby.removePlayer", {RemovePlayer, true, 20});
  ops.Add("lobby.delete", {Delete, true, 20});
  ops.Add("lobby.heartbeat", {Heartbeat, true, 20});
}

void SweepLobbies(Service& service) {
  Context ctx{service, service.store(), service.clock(), {}, "sweep"};
  service.listing().Lobbies(ctx, /*forceRefresh=*/true);
}

}  // namespace online
