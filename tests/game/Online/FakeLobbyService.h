/*
 * Keeps lobbies in memory and answers JSON requests about them synchronously, on the caller's own
 * stack. A request enters through a back end's Send, which either parks it or passes it to Handle.
 * Handle counts it, uses up a scripted failure if one is queued, else gives it to `forward` when
 * that is set, else carries out the operation itself. A back end holds just a reference, so
 * clients of one service share its lobbies, holds and failures, and the service must outlive them.
 * Nothing is locked, so calls must not overlap on several threads.
 */
#pragma once
// A small lobby service for the lobby manager's tests, plugged into the
// service client's in-process back end: sign-in by install secret, the
// eleven lobby operations with the semantics the game relies on (private
// lobbies never listed, non-members see public values and no code, host
// migration, empty lobbies deleted, numeric slots compared as numbers), and a
// script of failures: FailNext("lobby.get", 16001) makes the next such call
// fail with that reason and change nothing; Hold("lobby.get") keeps such
// calls from reaching the service until Release("lobby.get") sends them on,
// in the order they were made (a network that delivers late).
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/lobby_client.h"

class FakeLobbyService {
 public:
  using json = nlohmann::json;

  // The back end of one client of this service.
  std::unique_ptr<net::LobbyBackend> Backend() { return std::make_unique<HoldingBackend>(*this); }

  // The key's presence is the switch: operator[] adds an empty queue, and a second Hold keeps the
  // calls already waiting.
  void Hold(const std::string& op) { held_[op]; }
  // Calls of `op` waiting; Release sends them on and holds no more.
  std::size_t Held(const std::string& op) const {
    // 0 can mean either that `op` is not held or that it is held with no call waiting.
    auto it = held_.find(op);
    return it == held_.end() ? 0 : it->second.size();
  }
  void Release(const std::string& op) {
    auto it = held_.find(op);
    if (it == held_.end()) return;
    // The queue is moved out and its key erased before any reply, because a reply may send the
    // same operation again or call Hold. Such a new call goes straight to Handle, ahead of the
    // calls still left in this loop.
    std::deque<HeldCall> calls = std::move(it->second);
    held_.erase(it);
    // Handled at release, not at sending: the answer shows the lobbies as they are now, and
    // scripted failures and the call count apply now.
    for (HeldCall& c : calls) c.done(Handle(c.op, c.token, c.args));
  }

  // Hands every call that is not scripted to fail to another service (the
  // real service core) instead of answering it here.
  std::function<json(const std::string& op, const std::string& token, const json& args)> forward;

  void FailNext(const std::string& op, int reason, std::string message = "scripted failure") {
    // Failures queue up per operation: two FailNext calls for one operation fail its next two
    // calls, in that order.
    failures_[op].push_back({reason, std::move(message)});
  }
  // How many calls of `op` reached the service (refused ones included).
  int Calls(const std::string& op) const {
    // A held call is not counted until Release hands it to Handle.
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
  }
  // Edits made through this reference bypass Handle, so a test that changes `players` must keep
  // `availableSlots` and `hostId` in step itself.
  std::map<std::string, net::Lobby>& lobbies() { return lobbies_; }
  // The pointer stays good while other lobbies come and go, since std::map does not move its
  // elements; it dangles once this lobby is erased.
  const net::Lobby* Find(const std::string& id) const {
    auto it = lobbies_.find(id);
    return it == lobbies_.end() ? nullptr : &it->second;
  }
  // The one lobby whose host is `playerId`, or none.
  const net::Lobby* HostedBy(const std::string& playerId) const {
    for (const auto& [id, l] : lobbies_)
      if (l.hostId == playerId) return &l;
    return nullptr;
  }

  // A required argument that is missing makes json::at throw out of Handle instead of giving an
  // error reply.
  json Handle(const std::string& op, const std::string& token, const json& args) {
    ++calls_[op];
    // A used-up queue stays in the map, hence the check for empty.
    if (auto it = failures_.find(op); it != failures_.end() && !it->second.empty()) {
      // Copied, because pop_front destroys the element before its values are used.
      const Failure f = it->second.front();
      it->second.pop_front();
      return Error(f.reason, f.message);
    }
    if (forward) return forward(op, token, args);
    // Handled before the token check, as a client signing in has no token yet.
    if (op == "auth.signIn") {
      const std::string secret = args.at("installSecret").get<std::string>();
      // The same secret gives the same player again, and secrets that share their first 19
      // characters give one player. "abc" becomes player "pabc" with token "t.pabc".
      const std::string id = "p" + secret.substr(0, 19);
      return Ok({{"playerId", id}, {"token", "t." + id}, {"expiresIn", 3600}});
    }
    if (token.rfind("t.", 0) != 0) return Error(16010, "not signed in");
    // The token carries the player id, so no table of sessions is needed: "t.pabc" gives "pabc".
    const std::string me = token.substr(2);
    if (op == "lobby.create") {
      net::Lobby l;
      // The counter does not go back when a lobby is deleted, so ids are not reused. The first
      // lobby gets "L1" and the code "C1".
      l.id = "L" + std::to_string(++nextId_);
      l.name = args.at("name").get<std::string>();
      l.lobbyCode = "C" + std::to_string(nextId_);
      l.hostId = me;
      l.players = {net::PlayerRecord{me, net::DataMapFromJson(args.at("player").at("data"), false)}};
      l.data = net::DataMapFromJson(args.at("data"), true);
      l.created = ++clock_;
      l.maxPlayers = args.at("maxPlayers").get<int>();
      l.isPrivate = args.at("isPrivate").get<bool>();
      // The creator already takes one seat: 4 players at most leaves 3 slots.
      l.availableSlots = l.maxPlayers - 1;
      lobbies_[l.id] = l;
      return Ok(View(l, me));
    }
    if (op == "lobby.query") {
      std::vector<const net::Lobby*> found = Matching(args.at("filters"), me, /*skipOwn=*/false);
      Order(found, args.at("order"));
      json results = json::array();
      // The limit applies after sorting, so it keeps the first lobbies of the requested order.
      const size_t count = args.at("count").get<size_t>();
      for (size_t i = 0; i < found.size() && i < count; ++i) results.push_back(View(*found[i], me));
      return Ok({{"results", results}});
    }
    if (op == "lobby.quickJoin") {
      // The player's own lobbies are skipped, since Join would refuse them with 16004.
      std::vector<const net::Lobby*> found = Matching(args.at("filters"), me, /*skipOwn=*/true);
      // With no sort keys, Order falls back to creation order, so the oldest match comes first.
      Order(found, json::array());
      if (found.empty()) return Error(16006, "no open lobby");
      return Join(lobbies_[found.front()->id], me, args.at("player"));
    }
    if (op == "lobby.joinByCode") {
      // Privacy is not checked here: the code is the way into a private lobby.
      for (auto& [id, l] : lobbies_)
        if (l.lobbyCode == args.at("code").get<std::string>()) return Join(l, me, args.at("player"));
      return Error(16001, "lobby not found");
    }
    // The operations from here on name an existing lobby, so a bad id is reported before the
    // operation's name or the caller's rights are looked at.
    net::Lobby* l = nullptr;
    if (auto it = lobbies_.find(args.at("lobbyId").get<std::string>()); it != lobbies_.end()) l = &it->second;
    if (!l) return Error(16001, "lobby not found");
    if (op == "lobby.joinById") {
      if (l->isPrivate) return Error(16002, "private lobby");
      return Join(*l, me, args.at("player"));
    }
    if (op == "lobby.get") return Ok(View(*l, me));
    const bool host = l->hostId == me;
    if (op == "lobby.update") {
      if (!host) return Error(16002, "not the host");
      if (args.contains("isPrivate")) l->isPrivate = args.at("isPrivate").get<bool>();
      if (args.contains("data")) Merge(l->data, net::DataMapFromJson(args.at("data"), true));
      return Ok(View(*l, me));
    }
    if (op == "lobby.updatePlayer") {
      const std::string target = args.at("playerId").get<std::string>();
      if (target != me) return Error(16002, "not that player");
      net::PlayerRecord* p = Member(*l, me);
      if (!p) return Error(16002, "not a member");
      Merge(p->data, net::DataMapFromJson(args.at("data"), false));
      return Ok(View(*l, me));
    }
    if (op == "lobby.removePlayer") {
      // One operation serves both leaving (target is the caller) and kicking, which takes the
      // host.
      const std::string target = args.at("playerId").get<std::string>();
      if (target != me && !host) return Error(16002, "not allowed");
      if (!Member(*l, target)) return Error(16002, "not a member");
      std::erase_if(l->players, [&](const net::PlayerRecord& p) { return p.id == target; });
      l->availableSlots = l->maxPlayers - int(l->players.size());
      if (l->players.empty()) {
        lobbies_.erase(l->id);
      } else if (l->hostId == target) {
        // Join appends, so the front is the longest-standing member left: when host A leaves A, B,
        // C, B takes over.
        l->hostId = l->players.front().id;
      }
      // `l` may have been erased above, so the reply must not read it.
      return Ok(json::object());
    }
    if (op == "lobby.delete") {
      if (!host) return Error(16002, "not the host");
      lobbies_.erase(l->id);
      return Ok(json::object());
    }
    if (op == "lobby.heartbeat") {
      if (!host) return Error(16002, "not the host");
      return Ok(json::object());
    }
    return Error(16000, "unknown operation");
  }

 private:
  // Owns its strings and arguments, because the call outlives the Send that made it.
  struct HeldCall {
    std::string op, token;
    json args;
    net::LobbyBackend::Done done;
  };
  class HoldingBackend final : public net::LobbyBackend {
   public:
    explicit HoldingBackend(FakeLobbyService& service) : service_(service) {}
    void Send(std::string op, std::string token, json args, Done done) override {
      if (auto it = service_.held_.find(op); it != service_.held_.end()) {
        it->second.push_back({std::move(op), std::move(token), std::move(args), std::move(done)});
        return;
      }
      // `done` runs before Send returns, so the caller must be ready for its reply inside its own
      // call.
      done(service_.Handle(op, token, args));
    }

   private:
    FakeLobbyService& service_;
  };
  struct Failure {
    int reason;
    std::string message;
  };

  static json Ok(json result) { return {{"ok", true}, {"result", std::move(result)}}; }
  static json Error(int reason, const std::string& message) {
    return {{"ok", false}, {"error", {{"reason", reason}, {"message", message}}}};
  }
  // Points into the vector, so it must not be kept across a join or a removal.
  static net::PlayerRecord* Member(net::Lobby& l, const std::string& id) {
    for (auto& p : l.players)
      if (p.id == id) return &p;
    return nullptr;
  }
  // Keys not given keep their values, and nothing is deleted. A value given without an index slot
  // keeps the slot the key already had, so an update of the value alone does not drop it from slot
  // lookups.
  static void Merge(net::DataMap& into, const net::DataMap& given) {
    for (const auto& [k, v] : given) {
      net::DataObject value = v;
      if (value.index == net::IndexSlot::None)
        if (auto it = into.find(k); it != into.end()) value.index = it->second.index;
      into[k] = value;
    }
  }
  static net::DataMap PublicOnly(const net::DataMap& data) {
    net::DataMap out;
    for (const auto& [k, v] : data)
      if (v.visibility == net::Visibility::Public) out[k] = v;
    return out;
  }
  // The lobby as `me` sees it.
  static json View(const net::Lobby& l, const std::string& me) {
    const bool member = std::any_of(l.players.begin(), l.players.end(), [&](auto& p) { return p.id == me; });
    if (member) return net::ToJson(l);
    // Trimmed on a copy, so the stored lobby keeps its code and hidden data.
    net::Lobby v = l;
    v.lobbyCode = "";
    v.data = PublicOnly(l.data);
    for (auto& p : v.players) p.data = PublicOnly(p.data);
    return net::ToJson(v);
  }
  json Join(net::Lobby& l, const std::string& me, const json& player) {
    // Checked before the size, so a member of a full lobby gets 16004, not 16003.
    if (Member(l, me)) return Error(16004, "already a member");
    if (int(l.players.size()) >= l.maxPlayers) return Error(16003, "lobby full");
    l.players.push_back({me, net::DataMapFromJson(player.at("data"), false)});
    l.availableSlots = l.maxPlayers - int(l.players.size());
    return Ok(View(l, me));
  }
  static std::string FieldValue(const net::Lobby& l, const std::string& field, bool* numeric) {
    *numeric = true;
    if (field == "AvailableSlots") return std::to_string(l.availableSlots);
    if (field == "MaxPlayers") return std::to_string(l.maxPlayers);
    if (field == "Created") return std::to_string(l.created);
    *numeric = field[0] == 'N';
    if (field == "Name") return l.name;
    for (const auto& [k, v] : l.data)
      if (net::SlotName(v.index) == field) return v.value;
    return "";
  }
  // Gives -1, 0 or 1. "2" against "10" is -1 as numbers but 1 as text; atoll reads text without
  // leading digits as 0.
  static int Compare(const std::string& a, const std::string& b, bool numeric) {
    if (numeric) {
      const long long x = std::atoll(a.c_str()), y = std::atoll(b.c_str());
      return x < y ? -1 : x > y ? 1 : 0;
    }
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  std::vector<const net::Lobby*> Matching(const json& filters, const std::string& me, bool skipOwn) const {
    std::vector<const net::Lobby*> out;
    for (const auto& [id, l] : lobbies_) {
      if (l.isPrivate) continue;
      if (skipOwn && std::any_of(l.players.begin(), l.players.end(), [&](auto& p) { return p.id == me; })) continue;
      // Every filter must hold, so an empty list lets each remaining lobby through.
      bool all = true;
      for (const json& f : filters) {
        bool numeric = false;
        const int c = Compare(FieldValue(l, f.at("field"), &numeric), f.at("value"), numeric);
        const std::string op = f.at("op");
        // `c` sets the lobby's value against the filter's, so LT keeps lobbies below the given
        // value. An operator not named here acts as greater or equal.
        const bool holds = op == "EQ" ? c == 0 : op == "NE" ? c != 0 : op == "LT" ? c < 0
                         : op == "LE" ? c <= 0 : op == "GT" ? c > 0 : c >= 0;
        all = all && holds;
      }
      if (all) out.push_back(&l);
    }
    return out;
  }
  static void Order(std::vector<const net::Lobby*>& found, const json& order) {
    std::stable_sort(found.begin(), found.end(), [&](const net::Lobby* a, const net::Lobby* b) {
      for (const json& o : order) {
        bool numeric = false;
        const std::string field = o.at("field");
        const int c = Compare(FieldValue(*a, field, &numeric), FieldValue(*b, field, &numeric), numeric);
        // The first key that differs decides; later keys just break ties.
        if (c != 0) return o.at("asc").get<bool>() ? c < 0 : c > 0;
      }
      return a->created < b->created;
    });
  }

  std::map<std::string, net::Lobby> lobbies_;
  std::map<std::string, std::deque<Failure>> failures_;
  std::map<std::string, std::deque<HeldCall>> held_;
  std::map<std::string, int> calls_;
  int nextId_ = 0;
  // A counter, not a time: each create takes the next number, which gives lobbies made here a
  // distinct, repeatable order.
  long long clock_ = 0;
};
