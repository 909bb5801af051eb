// The eleven lobby operations. Each one validates all of its arguments first,
// then changes at most one lobby record by read-modify-compare-and-set
// (Mutate), so a refused request changes nothing and two instances editing
// one lobby never lose an update. Who may do what is decided in Require;
// what a caller sees is decided in ViewText (lobby.h), written once per
// version of a record and answered as text.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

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

// Lets maps keyed by std::string be searched with a string_view.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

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

// A lobby as this instance holds it decoded: the record, its version, its
// slots' values worked out once, and its two views written once, on first
// use. Immutable once made (the views are written behind a once-flag);
// shared by scans, fetches and answers.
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

  // The member or the outsider view's text, kept alive by `self`.
  static std::shared_ptr<const std::string> View(const std::shared_ptr<const ListedLobby>& self, bool outsider) {
    const Written& v = self->views[outsider ? 1 : 0];
    std::call_once(v.once, [&] { v.text = ViewText(self->lobby, outsider); });
    return std::shared_ptr<const std::string>(self, &v.text);
  }
  // What `caller` is shown.
  static OpResult ViewFor(const std::shared_ptr<const ListedLobby>& self, std::string_view caller) {
    return OpResult::Text(View(self, self->lobby.Member(caller) == nullptr));
  }

 private:
  struct Written {
    mutable std::once_flag once;
    mutable std::string text;
  };
  std::array<Written, 2> views;
};

using Entry = std::shared_ptr<const ListedLobby>;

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
std::int64_t CreatedOf(const ListedLobby& listed) { return listed.lobby.created; }
const std::string& IdOf(const ListedLobby& listed) { return listed.lobby.id; }

// A listed lobby as a query scans it: what the filters and orders compare as
// numbers, side by side in one row, so that a scan of thousands of rows reads
// one block of memory; texts (the name, the S slots) are read from the record
// only for the few rows that pass every number.
struct Row {
  std::array<double, kSlots> numbers{};  // the N slots' values
  std::uint16_t present = 0;             // one bit per slot that holds a value
  std::int64_t created = 0;
  std::int64_t heartbeat = 0;
  int availableSlots = 0;
  int maxPlayers = 0;
  bool isPrivate = false;
  const ListedLobby* listed = nullptr;  // kept alive by the table that holds the row

  explicit Row(const ListedLobby& l)
      : created(l.lobby.created),
        heartbeat(l.lobby.heartbeat),
        availableSlots(l.lobby.AvailableSlots()),
        maxPlayers(l.lobby.maxPlayers),
        isPrivate(l.lobby.isPrivate),
        listed(&l) {
    for (int i = 0; i < kSlots; ++i) {
      if (!l.slots[i].present) continue;
      present = static_cast<std::uint16_t>(present | (1u << i));
      numbers[i] = l.slots[i].number;
    }
  }
};

FieldValue ValueOf(const Row& row, const Field& field) {
  switch (field.kind) {
    case FieldKind::AvailableSlots: return {true, double(row.availableSlots), {}};
    case FieldKind::MaxPlayers: return {true, double(row.maxPlayers), {}};
    case FieldKind::Name: return {true, 0, row.listed->lobby.name};
    case FieldKind::Created: return {true, double(row.created), {}};
    case FieldKind::Slot: {
      const int i = SlotNumber(field.slot);
      if (!(row.present & (1u << i))) return {};
      return field.numeric ? FieldValue{true, row.numbers[i], {}} : row.listed->slots[i];
    }
  }
  return {};
}
std::int64_t CreatedOf(const Row& row) { return row.created; }
const std::string& IdOf(const Row& row) { return row.listed->lobby.id; }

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

// Which of a query's filters to check: all, or those on numbers (cheap on a
// Row), or those on texts (read from the record).
enum class Pass { All, Numbers, Texts };

template <class R>
bool Matches(const R& lobby, const std::vector<Filter>& filters, Pass pass = Pass::All) {
  for (const Filter& f : filters) {
    if (pass != Pass::All && f.field.numeric != (pass == Pass::Numbers)) continue;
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
template <class R>
bool Before(const R& a, const R& b, const std::vector<Order>& orders) {
  for (const Order& o : orders) {
    const FieldValue va = ValueOf(a, o.field);
    const FieldValue vb = ValueOf(b, o.field);
    if (va.present != vb.present) return va.present;
    if (!va.present) continue;
    const int c = Compare(va, vb, o.field.numeric);
    if (c != 0) return o.ascending ? c < 0 : c > 0;
  }
  if (CreatedOf(a) != CreatedOf(b)) return CreatedOf(a) < CreatedOf(b);
  return IdOf(a) < IdOf(b);
}

// ---- Reading and writing lobbies ------------------------------------------

bool Expired(const Lobby& lobby, std::int64_t now) { return now - lobby.heartbeat >= kDeletedAfterMs; }
bool Listable(const Lobby& lobby, std::int64_t now) {
  return !lobby.isPrivate && now - lobby.heartbeat < kUnlistedAfterMs;
}

// Removes what points at a lobby whose record is gone: its join code (when
// still its own), its place in the live set and in this instance's list.
void ForgetLobby(Context& ctx, const Lobby& lobby);

// Deletes the lobby if it is still at the entry's version (else someone
// changed it: it is left for the next look).
void EraseLobby(Context& ctx, const Entry& entry) {
  if (ctx.store.Delete(LobbyKey(entry->lobby.id), entry->version)) ForgetLobby(ctx, entry->lobby);
}

// The stored record decoded: the listing's copy when it has this very
// version (a version is never given to a key twice), else decoded now.
Entry Decoded(Context& ctx, std::string_view id, const Versioned& stored);

// The live lobby, or null when absent or past its expiry (then deleted).
Entry Load(Context& ctx, std::string_view id) {
  std::optional<Versioned> stored = ctx.store.Get(LobbyKey(id));
  if (!stored) return nullptr;
  Entry entry = Decoded(ctx, id, *stored);
  if (Expired(entry->lobby, ctx.clock.NowMs())) {
    EraseLobby(ctx, entry);
    return nullptr;
  }
  return entry;
}

}  // namespace

// This instance's copy of the live lobbies, for the scans of query and quick
// join and for fetches of a record it already holds decoded: read again from
// the store when older than listingRefreshMs, and kept up to date with every
// write this instance makes. A record whose version did not change is not
// decoded again.
//
// The copy is split into shards by id, each behind its own mutex, so that a
// fetch, a write and a scan hold only one small shard at a time and never
// wait for each other's whole pass.
class LobbyListing {
 public:
  // Calls `visit` with every lobby of the list, shard after shard (each
  // shard as one moment; the list as a whole is at most listingRefreshMs
  // stale). `visit` must not call back into the listing.
  template <class Visit>
  void Scan(Context& ctx, Visit&& visit, bool forceRefresh = false) {
    RefreshIfDue(ctx, forceRefresh);
    for (Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      for (const auto& [id, held] : shard.entries) visit(held.entry);
    }
  }
  // Every listed lobby as one table of rows, made again from the list when
  // older than listingRefreshMs (at every call when that is 0).
  struct Table {
    std::int64_t madeAt = 0;
    std::vector<Entry> entries;
    std::vector<Row> rows;  // one per entry
  };
  std::shared_ptr<const Table> Rows(Context& ctx) {
    const std::int64_t now = ctx.clock.NowMs();
    const std::int64_t refreshMs = ctx.service.config().listingRefreshMs;
    {
      std::lock_guard lock(tableMutex_);
      if (table_ && now - table_->madeAt < refreshMs) return table_;
      if (table_ && refreshMs > 0 && makingTable_) return table_;  // one makes it, the others use the last
      makingTable_ = true;
    }
    auto table = std::make_shared<Table>();
    table->madeAt = now;
    try {
      Scan(ctx, [&](const Entry& e) { table->entries.push_back(e); });
      table->rows.reserve(table->entries.size());
      for (const Entry& e : table->entries) table->rows.emplace_back(*e);
    } catch (...) {
      std::lock_guard lock(tableMutex_);
      makingTable_ = false;
      throw;
    }
    std::lock_guard lock(tableMutex_);
    makingTable_ = false;
    table_ = table;
    return table;
  }

  Entry Wrote(Lobby lobby, std::uint64_t version) {
    Entry entry = ListedLobby::Make(std::move(lobby), version);
    Shard& shard = ShardOf(entry->lobby.id);
    std::lock_guard lock(shard.mutex);
    shard.entries.insert_or_assign(entry->lobby.id, Held{entry, ++writes_});
    return entry;
  }
  // This instance's decoded copy of the record at `version`, if it has one.
  Entry Known(std::string_view id, std::uint64_t version) {
    Shard& shard = ShardOf(id);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(id);
    return it != shard.entries.end() && it->second.entry->version == version ? it->second.entry : nullptr;
  }
  void Erased(std::string_view id) {
    Shard& shard = ShardOf(id);
    std::lock_guard lock(shard.mutex);
    if (auto it = shard.entries.find(id); it != shard.entries.end()) shard.entries.erase(it);
  }

  // The answer given to the same query less than listingRefreshMs ago, if any
  // (queries are answered alike whoever asks: the outsider view).
  std::shared_ptr<const std::string> CachedAnswer(const std::string& query, std::int64_t now, std::int64_t refreshMs) {
    std::lock_guard lock(answersMutex_);
    auto it = answers_.find(query);
    if (it == answers_.end() || now - it->second.first >= refreshMs) return nullptr;
    return it->second.second;
  }
  void KeepAnswer(const std::string& query, std::int64_t now, std::shared_ptr<const std::string> answer) {
    std::lock_guard lock(answersMutex_);
    if (answers_.size() >= 1024) answers_.clear();  // many different queries: start over
    answers_.insert_or_assign(query, std::pair(now, std::move(answer)));
  }

 private:
  static constexpr std::size_t kShards = 16;
  // An entry and the count of this instance's writes when it was made
  // (0: read from the store by a refresh).
  struct Held {
    Entry entry;
    std::uint64_t write = 0;
  };
  using Entries = std::unordered_map<std::string, Held, StringHash, std::equal_to<>>;
  struct Shard {
    std::mutex mutex;
    Entries entries;
  };
  Shard& ShardOf(std::string_view id) { return shards_[StringHash{}(id) % kShards]; }

  void RefreshIfDue(Context& ctx, bool forceRefresh) {
    const std::int64_t now = ctx.clock.NowMs();
    const std::int64_t refreshMs = ctx.service.config().listingRefreshMs;
    {
      std::lock_guard lock(refreshMutex_);
      if (!forceRefresh && loaded_ && now - refreshedAt_ < refreshMs) return;
      // Stale lists allowed: one request reads the store, the others answer
      // from the list they have meanwhile instead of all reading it at once.
      if (!forceRefresh && loaded_ && refreshMs > 0 && refreshing_) return;
      refreshing_ = true;
    }
    try {
      Refresh(ctx, now);
    } catch (...) {
      std::lock_guard lock(refreshMutex_);
      refreshing_ = false;
      throw;
    }
    std::lock_guard lock(refreshMutex_);
    refreshing_ = false;
  }

  // The entry held for `id` when it is at `version`, or when this instance
  // wrote it after its write count was `writes` (newer than a read made since).
  Entry KnownOrNewer(std::string_view id, std::uint64_t version, std::uint64_t writes) {
    Shard& shard = ShardOf(id);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(id);
    if (it == shard.entries.end()) return nullptr;
    return it->second.entry->version == version || it->second.write > writes ? it->second.entry : nullptr;
  }

  // Reads the live set and every record whose version this instance does not
  // hold. A write this instance made meanwhile is newer than what was read:
  // it is kept, and what was read of that lobby is not decoded.
  void Refresh(Context& ctx, std::int64_t now) {
    const std::uint64_t writesBefore = writes_.load();
    const std::vector<std::string> ids = ctx.store.SetMembers(kLiveLobbies);
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const std::string& id : ids) keys.push_back(LobbyKey(id));
    const std::vector<std::optional<Versioned>> stored = ctx.store.GetMany(keys);
    // Decoded outside the shards' locks: queries go on meanwhile.
    std::array<Entries, kShards> fresh;
    std::vector<Entry> expired;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!stored[i]) {
        ctx.store.SetRemove(kLiveLobbies, ids[i]);
        continue;
      }
      Entry entry = KnownOrNewer(ids[i], stored[i]->version, writesBefore);
      if (!entry) entry = ListedLobby::Make(DecodeLobby(stored[i]->value), stored[i]->version);
      if (Expired(entry->lobby, now)) {
        expired.push_back(std::move(entry));
        continue;
      }
      fresh[StringHash{}(ids[i]) % kShards].emplace(ids[i], Held{std::move(entry), 0});
    }
    for (std::size_t s = 0; s < kShards; ++s) {
      std::lock_guard lock(shards_[s].mutex);
      for (auto& [id, held] : shards_[s].entries) {
        if (held.write > writesBefore) fresh[s].insert_or_assign(id, std::move(held));
      }
      shards_[s].entries.swap(fresh[s]);
    }
    {
      std::lock_guard lock(refreshMutex_);
      refreshedAt_ = now;
      loaded_ = true;
    }
    for (const Entry& entry : expired) EraseLobby(ctx, entry);
  }

  std::array<Shard, kShards> shards_;
  std::atomic<std::uint64_t> writes_{0};
  std::mutex refreshMutex_;
  std::int64_t refreshedAt_ = 0;
  bool loaded_ = false;
  bool refreshing_ = false;
  std::mutex tableMutex_;
  std::shared_ptr<const Table> table_;
  bool makingTable_ = false;
  std::mutex answersMutex_;
  std::map<std::string, std::pair<std::int64_t, std::shared_ptr<const std::string>>, std::less<>> answers_;
};

std::shared_ptr<LobbyListing> MakeLobbyListing() { return std::make_shared<LobbyListing>(); }

namespace {

Entry Decoded(Context& ctx, std::string_view id, const Versioned& stored) {
  if (Entry known = ctx.service.listing().Known(id, stored.version)) return known;
  return ListedLobby::Make(DecodeLobby(stored.value), stored.version);
}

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
// and then nothing is written. The lobby as written, or null if deleted.
template <class Change>
Entry Mutate(Context& ctx, std::string_view id, Change&& change) {
  for (int attempt = 0; attempt < kRetries; ++attempt) {
    const Entry loaded = Load(ctx, id);
    if (!loaded) NotFound();
    Lobby lobby = loaded->lobby;
    if (change(lobby) == After::Delete) {
      if (ctx.store.Delete(LobbyKey(id), loaded->version)) {
        ForgetLobby(ctx, lobby);
        return nullptr;
      }
    } else if (auto version = ctx.store.CompareAndSet(LobbyKey(id), EncodeLobby(lobby), loaded->version)) {
      return ctx.service.listing().Wrote(std::move(lobby), *version);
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
    const Entry other = Load(ctx, holder->value);
    if ((!other || other->lobby.code != code) && ctx.store.CompareAndSet(CodeKey(code), id, holder->version)) {
      return code;
    }
  }
  Refuse(Reason::kInternal, "no free join code");
}

OpResult Create(Context& ctx, const Json& json) {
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
  return ListedLobby::ViewFor(ctx.service.listing().Wrote(std::move(lobby), *version), ctx.playerId);
}

// Keeps the first `count` of the lobbies offered, in the orders' order: a
// heap whose front is the last of those kept.
template <class R>
class Best {
 public:
  Best(const std::vector<Order>& orders, std::size_t count) : orders_(orders), count_(count) {
    kept_.reserve(std::min<std::size_t>(count, 128));
  }
  // Whether `r` would be kept (false once `count` better ones are).
  bool Wants(const R& r) const { return kept_.size() < count_ || Before(r, *kept_.front(), orders_); }
  void Offer(const R& r) {
    if (!Wants(r)) return;
    if (kept_.size() == count_) {
      std::pop_heap(kept_.begin(), kept_.end(), Less());
      kept_.pop_back();
    }
    kept_.push_back(&r);
    std::push_heap(kept_.begin(), kept_.end(), Less());
  }
  // Those kept, first first.
  std::vector<const R*> Take() {
    std::sort_heap(kept_.begin(), kept_.end(), Less());
    return std::move(kept_);
  }

 private:
  auto Less() const {
    return [this](const R* a, const R* b) { return Before(*a, *b, orders_); };
  }
  const std::vector<Order>& orders_;
  std::size_t count_;
  std::vector<const R*> kept_;
};

OpResult Query(Context& ctx, const Json& json) {
  Args args(json, {"count", "filters", "order"});
  const auto count = static_cast<std::size_t>(args.Integer("count", 1, 100));
  const std::vector<Filter> filters = ReadFilters(args);
  const std::vector<Order> orders = ReadOrder(args);
  const std::int64_t now = ctx.clock.NowMs();
  const std::int64_t refreshMs = ctx.service.config().listingRefreshMs;
  LobbyListing& listing = ctx.service.listing();
  const std::string query = refreshMs > 0 ? json.dump() : std::string();
  if (refreshMs > 0) {
    if (auto answer = listing.CachedAnswer(query, now, refreshMs)) return OpResult::Text(std::move(answer));
  }
  const std::shared_ptr<const LobbyListing::Table> table = listing.Rows(ctx);
  // The filters on numbers first, from the row; the texts only for a row that
  // would be kept.
  Best<Row> best(orders, count);
  for (const Row& row : table->rows) {
    if (row.isPrivate || now - row.heartbeat >= kUnlistedAfterMs) continue;
    if (!Matches(row, filters, Pass::Numbers) || !best.Wants(row) || !Matches(row, filters, Pass::Texts)) continue;
    best.Offer(row);
  }
  // {"results":[...]}, each the outsider view, written once per record.
  std::string text = R"({"results":[)";
  bool first = true;
  for (const Row* row : best.Take()) {
    if (!first) text += ',';
    first = false;
    text += *ListedLobby::View(table->entries[static_cast<std::size_t>(row - table->rows.data())], /*outsider=*/true);
  }
  text += "]}";
  auto answer = std::make_shared<const std::string>(std::move(text));
  if (refreshMs > 0) listing.KeepAnswer(query, now, answer);
  return OpResult::Text(std::move(answer));
}

OpResult QuickJoin(Context& ctx, const Json& json) {
  Args args(json, {"filters", "player"});
  const std::vector<Filter> filters = ReadFilters(args);
  const LobbyPlayer player = ReadPlayer(args, ctx.playerId);
  const std::int64_t now = ctx.clock.NowMs();
  // Every open one of this instance's list (its own writes in it at once),
  // oldest first, tried in turn until one takes the player.
  std::vector<Entry> open;
  ctx.service.listing().Scan(ctx, [&](const Entry& e) {
    const Lobby& lobby = e->lobby;
    if (Listable(lobby, now) && lobby.AvailableSlots() > 0 && !lobby.Member(ctx.playerId) && Matches(*e, filters)) {
      open.push_back(e);
    }
  });
  std::sort(open.begin(), open.end(), [](const Entry& a, const Entry& b) { return Before(*a, *b, {}); });
  for (const Entry& candidate : open) {
    try {
      // Checked again on the record itself: it may have changed since the scan.
      const Entry joined = Mutate(ctx, candidate->lobby.id, [&](Lobby& lobby) {
        if (!Listable(lobby, now) || !Matches(*ListedLobby::Make(lobby, 0), filters)) NotFound();
        Join(lobby, player);
        return After::Write;
      });
      return ListedLobby::ViewFor(joined, ctx.playerId);
    } catch (const OpError& e) {
      // Taken, filled or gone meanwhile: try the next one.
      if (e.reason == Reason::kInternal) throw;
    }
  }
  Refuse(Reason::kNoOpenLobby, "no open lobby to join");
}

OpResult JoinByCode(Context& ctx, const Json& json) {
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
  const Entry joined = Mutate(ctx, id->value, [&](Lobby& lobby) {
    if (lobby.code != code) Refuse(Reason::kLobbyNotFound, "no lobby has that code");
    Join(lobby, player);
    return After::Write;
  });
  return ListedLobby::ViewFor(joined, ctx.playerId);
}

OpResult JoinById(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "player"});
  const std::string id = ReadLobbyId(args);
  const LobbyPlayer player = ReadPlayer(args, ctx.playerId);
  const Entry joined = Mutate(ctx, id, [&](Lobby& lobby) {
    if (lobby.isPrivate) Refuse(Reason::kForbidden, "the lobby is private; it is joined by its code");
    Join(lobby, player);
    return After::Write;
  });
  return ListedLobby::ViewFor(joined, ctx.playerId);
}

OpResult Get(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId"});
  const Entry loaded = Load(ctx, ReadLobbyId(args));
  if (!loaded) NotFound();
  return ListedLobby::ViewFor(loaded, ctx.playerId);
}

OpResult Update(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "isPrivate", "data"});
  const std::string id = ReadLobbyId(args);
  const bool setPrivate = args.Optional("isPrivate") != nullptr;
  const bool isPrivate = setPrivate && args.Bool("isPrivate");
  const Data patch = args.Optional("data") ? ReadData(args.Required("data"), true, "the lobby's data") : Data{};
  const Entry updated = Mutate(ctx, id, [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Host);
    if (setPrivate) lobby.isPrivate = isPrivate;
    Merge(lobby.data, patch, "the lobby's data");
    return After::Write;
  });
  return ListedLobby::ViewFor(updated, ctx.playerId);
}

OpResult UpdatePlayer(Context& ctx, const Json& json) {
  Args args(json, {"lobbyId", "playerId", "data"});
  const std::string id = ReadLobbyId(args);
  const std::string target = args.Text("playerId", 1, kMaxIdChars);
  const Data patch = ReadData(args.Required("data"), false, "the player's data");
  const Entry updated = Mutate(ctx, id, [&](Lobby& lobby) {
    Require(lobby, ctx.playerId, May::Self, target);
    for (LobbyPlayer& p : lobby.players) {
      if (p.id == target) Merge(p.data, patch, "the player's data");
    }
    return After::Write;
  });
  return ListedLobby::ViewFor(updated, ctx.playerId);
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
  service.listing().Scan(ctx, [](const Entry&) {}, /*forceRefresh=*/true);
}

}  // namespace online
