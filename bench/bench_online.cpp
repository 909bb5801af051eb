// Load on one vellmora-online: thousands of simulated signed-in players, each
// at the game's own request rates, and the latency they see.
//
//   bench_online [--players 5000] [--seconds 30] [--connections 64]
//                [--store memory|redis://HOST:PORT] [--service HOST:PORT [--service-pid PID]]
//
// It starts vellmora-online on a free loopback port (or uses the one --service
// names), signs every player in, then runs the game's mix for --seconds after
// a warm-up of 5 s (--service-pid names the process of a service given by
// --service, to report its CPU too, e.g. one started under a profiler):
//
//   per player   own lobby (create at start, again after leaving one it joined)
//                lobby.get of the joined lobby     every 1.1 s (~0.9/s)
//                lobby.updatePlayer (ping code)    every 3 s
//                lobby.heartbeat while host        every 15 s
//                two lobby.query (above and below) every 7 s
//                a join of a listed lobby          about every 90 s, leaving it 12 s later
//
// Each request is due at a planned time; its latency runs from that time to
// its answer, so a service that falls behind shows it (no coordinated
// omission). The players are spread over --connections keep-alive
// connections, one thread each. The figures: requests per second, p50, p90,
// p99 and max per operation and overall, errors by reason, the service's CPU
// (from /proc) and the machine's load. Target: p99 below 50 ms at 5,000
// players.
//
// Then the relay of the same service: two legs of one allocation send sealed
// datagrams to each other through it for --relay-seconds (default 5), and the
// figure is how many arrived and opened per second. Target: 50,000 a second.
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/relay_allocation.h"
#include "net/seal.h"
#include "net/udp_socket.h"

namespace {

using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

struct Options {
  int players = 5000;
  int seconds = 30;
  int warmupSeconds = 5;
  int connections = 64;
  std::string store = "memory";
  std::string service;  // HOST:PORT of a running service; empty: start one
  pid_t servicePid = -1;  // that service's process, for its CPU figure
  int relaySeconds = 5;  // 0: no relay figure
};

// The operations the mix sends, in the order of the report.
enum class Op { SignIn, Create, Get, UpdatePlayer, Heartbeat, Query, JoinById, Leave, Delete, kCount };
constexpr std::array<const char*, static_cast<int>(Op::kCount)> kOpNames = {
    "auth.signIn",      "lobby.create", "lobby.get",         "lobby.updatePlayer", "lobby.heartbeat",
    "lobby.query",      "lobby.joinById", "lobby.removePlayer", "lobby.delete"};

// Latencies in microseconds, per operation; merged from every thread at the end.
struct Samples {
  std::array<std::vector<std::int64_t>, static_cast<int>(Op::kCount)> byOp;
  std::map<std::string, std::int64_t> errors;  // "op reason" -> count
  void Merge(const Samples& other) {
    for (size_t i = 0; i < byOp.size(); ++i) byOp[i].insert(byOp[i].end(), other.byOp[i].begin(), other.byOp[i].end());
    for (const auto& [k, n] : other.errors) errors[k] += n;
  }
};

struct Player {
  std::string id;
  std::string token;
  std::string lobbyId;  // the joined lobby (own or another's)
  bool host = false;
  std::string joinTarget;  // a lobby seen in the last query, not own
  int world = 1;
};

enum class Action { Get, UpdatePlayer, Heartbeat, Query, Join, Leave };

struct Due {
  TimePoint at;
  int player;
  Action action;
  bool operator>(const Due& o) const { return at > o.at; }
};

std::string RandomSecret(std::mt19937_64& rng) {
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string s(43, 'A');
  for (char& c : s) c = kB64[rng() % 64];
  s[42] = kB64[(rng() % 16) * 4];  // 32 bytes: the last character carries 4 bits
  return s;
}

std::string Guid(std::mt19937_64& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string g = "xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx";
  for (char& c : g)
    if (c == 'x') c = kHex[rng() % 16];
  return g;
}

Json Value(const std::string& v, const char* visibility, const char* index = nullptr) {
  Json j = {{"value", v}, {"visibility", visibility}};
  if (index) j["index"] = index;
  return j;
}

// The player record the game writes at create and join.
Json PlayerRecord(const Player& p, std::mt19937_64& rng) {
  return {{"data",
           {{"PlayerName", Value("Bench" + p.id.substr(0, 6), "public")},
            {"PlayerSubname", Value("3", "public")},
            {"PlayerAvatar", Value("7", "public")},
            {"playerWarriors", Value("12|3;4|2;-1|0;-1|0", "member")},
            {"playerSpells", Value("1|1;2|1;-1|0;-1|0", "member")},
            {"playerMessage", Value("", "member")},
            {"playerState", Value("IN_LOBBY", "member")},
            {"playerNumWins", Value("0", "member")},
            {"playerPingCode", Value(Guid(rng), "member")}}}};
}

Json CreateArgs(const Player& p, std::mt19937_64& rng) {
  return {{"name", p.id},
          {"maxPlayers", 2},
          {"isPrivate", false},
          {"player", PlayerRecord(p, rng)},
          {"data",
           {{"lobbyVersion", Value("3", "public", "N1")},
            {"lobbyCurrentWorld", Value(std::to_string(p.world), "public", "N2")},
            {"lobbyRelayCode", Value("0", "member")},
            {"lobbyGameBackground", Value("0", "member")},
            {"lobbyGameDistance", Value("2000", "member")},
            {"lobbyState", Value("IN_REQUEST", "public", "S1")},
            {"lobbyFake", Value("False", "public")}}}};
}

// Query 1 (worlds up to the player's, nearest first) or 2 (above it).
Json QueryArgs(const Player& p, bool above) {
  const std::string world = std::to_string(p.world);
  return {{"count", 8},
          {"filters",
           {{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "0"}},
            {{"field", "AvailableSlots"}, {"op", "LT"}, {"value", "2"}},
            {{"field", "N1"}, {"op", "EQ"}, {"value", "3"}},
            {{"field", "N2"}, {"op", above ? "GT" : "LE"}, {"value", world}},
            {{"field", "S1"}, {"op", "EQ"}, {"value", "IN_REQUEST"}}}},
          {"order", {{{"field", "N2"}, {"asc", above}}}}};
}

class Connection {
 public:
  Connection(const std::string& host, int port) : client_(host, port) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_connection_timeout(5, 0);
    client_.set_read_timeout(10, 0);
    client_.set_write_timeout(10, 0);
  }

  // One call; the result on success, nullopt on failure (counted in `s`).
  std::optional<Json> Call(Op op, const std::string& token, const Json& args, TimePoint due, bool record,
                           Samples& s) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = client_.Post((std::string("/v1/") + kOpNames[static_cast<int>(op)]).c_str(), headers, args.dump(),
                            "application/json");
    const auto latency = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - due).count();
    if (record) s.byOp[static_cast<int>(op)].push_back(latency);
    if (!res) {
      if (record) s.errors[std::string(kOpNames[static_cast<int>(op)]) + " transport"]++;
      return std::nullopt;
    }
    Json reply = Json::parse(res->body, nullptr, false);
    if (reply.is_discarded() || !reply.value("ok", false)) {
      if (record) {
        const std::string reason =
            reply.is_object() && reply.contains("error") ? std::to_string(reply["error"].value("reason", 0)) : "?";
        s.errors[std::string(kOpNames[static_cast<int>(op)]) + " " + reason]++;
      }
      return std::nullopt;
    }
    return reply["result"];
  }

 private:
  httplib::Client client_;
};

std::int64_t Percentile(std::vector<std::int64_t>& v, double q) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return v[i];
}

// CPU seconds (user + system) a process has used so far.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// vellmora-online started for the run, stopped at the end.
class ServiceProcess {
 public:
  bool Start(const std::string& store, int connections, int* port) {
    // A connection holds a worker thread while open: one each, and some spare.
    const std::string threads = std::to_string(connections + 8);
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(VELLMORA_ONLINE_BINARY, VELLMORA_ONLINE_BINARY, "--listen", "127.0.0.1:0", "--store", store.c_str(),
            "--relay-port", "0", "--rate-limits", "off", "--threads", threads.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Its lines up to "listening on HOST:PORT" (the relay's "relay on" comes first).
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("listening on ", 0) == 0) break;
      line.clear();
    }
    close(fds[0]);
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) return false;
    *port = std::stoi(line.substr(colon + 1));
    return true;
  }
  ~ServiceProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Run {
  const Options& options;
  std::string host;
  int port = 0;
  TimePoint measureFrom;
  TimePoint measureTo;
};

// One connection's share of the players: signs them in, then runs their mix
// until the run ends.
void RunPlayers(const Run& run, int first, int count, unsigned seed, Samples& out, std::atomic<int>& signedIn,
                const std::atomic<bool>& go) {
  using namespace std::chrono;
  std::mt19937_64 rng(seed);
  Connection conn(run.host, run.port);
  std::vector<Player> players(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Player& p = players[static_cast<size_t>(i)];
    p.world = 1 + static_cast<int>(rng() % 10);
    const Json args = {{"installSecret", RandomSecret(rng)}, {"profileName", "Bench" + std::to_string(first + i)}};
    if (auto r = conn.Call(Op::SignIn, "", args, SteadyClock::now(), true, out)) {
      p.id = (*r)["playerId"];
      p.token = (*r)["token"];
    }
    ++signedIn;
  }
  while (!go.load()) std::this_thread::sleep_for(milliseconds(5));

  auto jitter = [&](double seconds) {
    return duration_cast<SteadyClock::duration>(duration<double>(seconds * (0.8 + 0.4 * static_cast<double>(rng() % 1000) / 1000.0)));
  };
  auto spread = [&](double seconds) {
    return duration_cast<SteadyClock::duration>(duration<double>(seconds * static_cast<double>(rng() % 1000) / 1000.0));
  };
  auto createOwn = [&](Player& p, TimePoint due, bool record) {
    if (auto r = conn.Call(Op::Create, p.token, CreateArgs(p, rng), due, record, out)) {
      p.lobbyId = (*r)["id"];
      p.host = true;
    } else {
      p.lobbyId.clear();
      p.host = false;
    }
  };

  const TimePoint start = SteadyClock::now();
  std::priority_queue<Due, std::vector<Due>, std::greater<>> queue;
  for (int i = 0; i < count; ++i) {
    Player& p = players[static_cast<size_t>(i)];
    if (p.token.empty()) continue;
    createOwn(p, SteadyClock::now(), false);
    queue.push({start + spread(1.1), i, Action::Get});
    queue.push({start + spread(3), i, Action::UpdatePlayer});
    queue.push({start + spread(15), i, Action::Heartbeat});
    queue.push({start + spread(7), i, Action::Query});
    queue.push({start + spread(180), i, Action::Join});
  }

  while (!queue.empty()) {
    Due d = queue.top();
    queue.pop();
    if (d.at >= run.measureTo) break;
    std::this_thread::sleep_until(d.at);
    const bool record = d.at >= run.measureFrom;
    Player& p = players[static_cast<size_t>(d.player)];
    switch (d.action) {
      case Action::Get:
        if (!p.lobbyId.empty()) conn.Call(Op::Get, p.token, {{"lobbyId", p.lobbyId}}, d.at, record, out);
        queue.push({d.at + jitter(1.1), d.player, Action::Get});
        break;
      case Action::UpdatePlayer:
        if (!p.lobbyId.empty())
          conn.Call(Op::UpdatePlayer, p.token,
                    {{"lobbyId", p.lobbyId},
                     {"playerId", p.id},
                     {"data", {{"playerPingCode", Value(Guid(rng), "member")}}}},
                    d.at, record, out);
        queue.push({d.at + jitter(3), d.player, Action::UpdatePlayer});
        break;
      case Action::Heartbeat:
        if (p.host && !p.lobbyId.empty()) conn.Call(Op::Heartbeat, p.token, {{"lobbyId", p.lobbyId}}, d.at, record, out);
        queue.push({d.at + jitter(15), d.player, Action::Heartbeat});
        break;
      case Action::Query:
        for (bool above : {false, true}) {
          if (auto r = conn.Call(Op::Query, p.token, QueryArgs(p, above), d.at, record, out)) {
            for (const Json& lobby : (*r)["results"])
              if (lobby.value("hostId", "") != p.id) p.joinTarget = lobby.value("id", "");
          }
        }
        queue.push({d.at + jitter(7), d.player, Action::Query});
        break;
      case Action::Join:
        // As the game does: leave the own lobby, join the listed one; on a
        // failure make a new own lobby.
        if (p.host && !p.joinTarget.empty()) {
          conn.Call(Op::Delete, p.token, {{"lobbyId", p.lobbyId}}, d.at, record, out);
          const Json args = {{"lobbyId", p.joinTarget}, {"player", PlayerRecord(p, rng)}};
          if (auto r = conn.Call(Op::JoinById, p.token, args, d.at, record, out)) {
            p.lobbyId = (*r)["id"];
            p.host = (*r)["hostId"] == p.id;
            queue.push({d.at + seconds(12), d.player, Action::Leave});
          } else {
            createOwn(p, d.at, record);
          }
          p.joinTarget.clear();
        }
        queue.push({d.at + jitter(90), d.player, Action::Join});
        break;
      case Action::Leave:
        if (!p.lobbyId.empty())
          conn.Call(Op::Leave, p.token, {{"lobbyId", p.lobbyId}, {"playerId", p.id}}, d.at, record, out);
        createOwn(p, d.at, record);
        break;
    }
  }
}

// ---- The relay's forwarding rate -------------------------------------------

// One leg of a relay allocation as a peer holds it: its socket and sealed channel.
struct Leg {
  net::UdpSocket socket;
  std::optional<net::SealedChannel> channel;
  net::UdpAddress relay;
};

std::optional<Leg> OpenLeg(const Json& allocation) {
  const auto a = net::RelayAllocation::FromJson(allocation);
  if (!a) return std::nullopt;
  const auto id = net::DecodeAllocationId(a->allocationId);
  const auto key = net::DecodeSealKey(a->key);
  const auto relay = net::ResolveUdp(a->host, a->port);
  if (!id || !key || !relay) return std::nullopt;
  Leg leg;
  if (!leg.socket.Bind({0x7f000001, 0})) return std::nullopt;
  leg.channel.emplace(*key, *id, net::Direction::kPeerToRelay, net::Direction::kRelayToPeer);
  leg.relay = *relay;
  return leg;
}

// Datagrams that open on this leg, taken from its socket now.
int Drain(Leg& leg) {
  int n = 0;
  while (auto d = leg.socket.Receive()) {
    if (auto opened = leg.channel->Open(d->bytes); opened && opened->header.kind == net::DatagramKind::kData) ++n;
  }
  return n;
}

// Both legs of one allocation send 100-byte payloads (an ENet datagram of a
// battle) to each other for `seconds`, each keeping at most 256 in flight;
// the figure is what arrived, opened and in the window, per second.
void RelayRate(const std::string& host, int port, pid_t service, int seconds) {
  Connection conn(host, port);
  Samples ignored;
  std::mt19937_64 rng(99);
  auto signIn = [&](int n) {
    const Json r = conn.Call(Op::SignIn, "", {{"installSecret", RandomSecret(rng)}, {"profileName", "Relay" + std::to_string(n)}},
                             SteadyClock::now(), false, ignored)
                       .value_or(Json::object());
    return r.value("token", "");
  };
  const std::string hostToken = signIn(1);
  const std::string clientToken = signIn(2);
  auto call = [&](const std::string& op, const std::string& token, const Json& args) -> Json {
    httplib::Client c(host, port);
    auto res = c.Post(("/v1/" + op).c_str(), {{"Authorization", "Bearer " + token}}, args.dump(), "application/json");
    if (!res) return Json::object();
    const Json reply = Json::parse(res->body, nullptr, false);
    return reply.is_object() && reply.value("ok", false) ? reply["result"] : Json::object();
  };
  const Json hostAllocation = call("relay.allocate", hostToken, {{"maxConnections", 1}});
  const Json code = call("relay.joinCode", hostToken, {{"allocationId", hostAllocation.value("allocationId", "")}});
  const Json clientAllocation = call("relay.join", clientToken, {{"joinCode", code.value("joinCode", "")}});
  std::optional<Leg> a = OpenLeg(hostAllocation);
  std::optional<Leg> b = OpenLeg(clientAllocation);
  if (!a || !b) {
    std::printf("relay: no allocation (%s / %s)\n", hostAllocation.dump().c_str(), clientAllocation.dump().c_str());
    return;
  }
  // Bind both legs: each is answered with a bind of the relay's.
  for (Leg* leg : {&*a, &*b}) {
    bool bound = false;
    for (int i = 0; i < 200 && !bound; ++i) {
      leg->socket.SendTo(leg->channel->Seal(net::DatagramKind::kBind, {}), leg->relay);
      if (leg->socket.Wait(10))
        while (auto d = leg->socket.Receive()) bound = bound || leg->channel->Open(d->bytes).has_value();
    }
    if (!bound) {
      std::printf("relay: a leg was not bound\n");
      return;
    }
  }
  const std::vector<std::uint8_t> payload(100, 0x5a);
  constexpr std::int64_t kInFlight = 256;
  std::int64_t sentAB = 0, sentBA = 0, gotAB = 0, gotBA = 0, lostAB = 0, lostBA = 0;
  const double cpu0 = service > 0 ? ProcessCpuSeconds(service) : 0;
  const auto start = SteadyClock::now();
  const auto end = start + std::chrono::seconds(seconds);
  while (SteadyClock::now() < end) {
    for (int i = 0; i < 64 && sentAB - gotAB - lostAB < kInFlight; ++i, ++sentAB)
      a->socket.SendTo(a->channel->Seal(net::DatagramKind::kData, payload), a->relay);
    for (int i = 0; i < 64 && sentBA - gotBA - lostBA < kInFlight; ++i, ++sentBA)
      b->socket.SendTo(b->channel->Seal(net::DatagramKind::kData, payload), b->relay);
    b->socket.Wait(1);
    gotAB += Drain(*b);
    gotBA += Drain(*a);
    // Datagrams lost on the way (full buffers) must not stall the window for ever.
    if (sentAB - gotAB - lostAB >= kInFlight && !b->socket.Wait(5)) lostAB = sentAB - gotAB;
    if (sentBA - gotBA - lostBA >= kInFlight && !a->socket.Wait(5)) lostBA = sentBA - gotBA;
  }
  const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
  gotAB += Drain(*b);
  gotBA += Drain(*a);
  const double cpu = service > 0 ? ProcessCpuSeconds(service) - cpu0 : 0;
  std::printf("relay: %lld sealed datagrams forwarded in %.1f s = %.0f per second (host to client %lld, back %lld; "
              "sent %lld); service CPU %.2f cores\n",
              static_cast<long long>(gotAB + gotBA), elapsed, static_cast<double>(gotAB + gotBA) / elapsed,
              static_cast<long long>(gotAB), static_cast<long long>(gotBA), static_cast<long long>(sentAB + sentBA),
              cpu / elapsed);
  std::printf("target relay >= 50,000 datagrams/s: %s\n", (gotAB + gotBA) / elapsed >= 50'000 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--players") options.players = std::stoi(next());
    else if (a == "--seconds") options.seconds = std::stoi(next());
    else if (a == "--connections") options.connections = std::stoi(next());
    else if (a == "--store") options.store = next();
    else if (a == "--service") options.service = next();
    else if (a == "--service-pid") options.servicePid = std::stoi(next());
    else if (a == "--relay-seconds") options.relaySeconds = std::stoi(next());
    else {
      std::fprintf(stderr,
                   "usage: bench_online [--players N] [--seconds S] [--connections C] "
                   "[--store memory|redis://HOST:PORT] [--service HOST:PORT [--service-pid PID]] [--relay-seconds S]\n");
      return 2;
    }
  }
  options.connections = std::clamp(options.connections, 1, std::max(1, options.players));

  ServiceProcess process;
  Run run{options, "127.0.0.1", 0, {}, {}};
  if (options.service.empty()) {
    if (!process.Start(options.store, options.connections, &run.port)) {
      std::fprintf(stderr, "bench_online: vellmora-online did not start (%s)\n", VELLMORA_ONLINE_BINARY);
      return 1;
    }
  } else {
    const size_t colon = options.service.rfind(':');
    run.host = options.service.substr(0, colon);
    run.port = std::stoi(options.service.substr(colon + 1));
  }

  std::printf("bench_online: %d players over %d connections, %d s measured after %d s warm-up, store %s\n",
              options.players, options.connections, options.seconds, options.warmupSeconds, options.store.c_str());
  std::vector<Samples> samples(static_cast<size_t>(options.connections));
  std::vector<std::thread> threads;
  std::atomic<int> signedIn{0};
  std::atomic<bool> go{false};
  const auto signInStart = SteadyClock::now();
  // The run's window is set before `go`, which every thread waits for.
  int first = 0;
  for (int c = 0; c < options.connections; ++c) {
    const int count = options.players / options.connections + (c < options.players % options.connections ? 1 : 0);
    threads.emplace_back(RunPlayers, std::cref(run), first, count, 1234u + static_cast<unsigned>(c),
                         std::ref(samples[static_cast<size_t>(c)]), std::ref(signedIn), std::cref(go));
    first += count;
  }
  while (signedIn.load() < options.players) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double signInSeconds = std::chrono::duration<double>(SteadyClock::now() - signInStart).count();
  run.measureFrom = SteadyClock::now() + std::chrono::seconds(options.warmupSeconds);
  run.measureTo = run.measureFrom + std::chrono::seconds(options.seconds);
  go = true;

  const pid_t servicePid = process.pid() > 0 ? process.pid() : options.servicePid;
  std::this_thread::sleep_until(run.measureFrom);
  const double serviceCpu0 = servicePid > 0 ? ProcessCpuSeconds(servicePid) : 0;
  const double ownCpu0 = OwnCpuSeconds();
  for (auto& t : threads) t.join();
  const double measured = std::chrono::duration<double>(SteadyClock::now() - run.measureFrom).count();
  const double serviceCpu = servicePid > 0 ? ProcessCpuSeconds(servicePid) - serviceCpu0 : 0;
  const double ownCpu = OwnCpuSeconds() - ownCpu0;

  Samples all;
  for (const Samples& s : samples) all.Merge(s);
  std::printf("sign-in of %d players: %.2f s\n", options.players, signInSeconds);
  std::printf("%-20s %9s %8s %8s %8s %8s %8s\n", "operation", "requests", "per s", "p50 ms", "p90 ms", "p99 ms",
              "max ms");
  std::vector<std::int64_t> overall;
  for (int op = 0; op < static_cast<int>(Op::kCount); ++op) {
    auto& v = all.byOp[static_cast<size_t>(op)];
    if (op != static_cast<int>(Op::SignIn)) overall.insert(overall.end(), v.begin(), v.end());
    if (v.empty()) continue;
    const double perSecond = op == static_cast<int>(Op::SignIn) ? 0 : static_cast<double>(v.size()) / measured;
    std::printf("%-20s %9zu %8.0f %8.2f %8.2f %8.2f %8.2f\n", kOpNames[static_cast<size_t>(op)], v.size(), perSecond,
                Percentile(v, 0.5) / 1000.0, Percentile(v, 0.9) / 1000.0, Percentile(v, 0.99) / 1000.0,
                *std::max_element(v.begin(), v.end()) / 1000.0);
  }
  const std::int64_t p99 = Percentile(overall, 0.99);
  std::printf("%-20s %9zu %8.0f %8.2f %8.2f %8.2f\n", "all (mix)", overall.size(),
              static_cast<double>(overall.size()) / measured, Percentile(overall, 0.5) / 1000.0,
              Percentile(overall, 0.9) / 1000.0, p99 / 1000.0);
  for (const auto& [what, n] : all.errors) std::printf("errors: %s x%lld\n", what.c_str(), static_cast<long long>(n));
  if (servicePid > 0) {
    std::printf("service CPU: %.2f s over %.1f s = %.2f cores, %.0f us per request\n", serviceCpu, measured,
                serviceCpu / measured, overall.empty() ? 0.0 : serviceCpu * 1e6 / static_cast<double>(overall.size()));
  }
  std::printf("load generator CPU: %.2f cores; machine load average %s; %u hardware threads\n", ownCpu / measured,
              LoadAverage().c_str(), std::thread::hardware_concurrency());
  std::printf("target p99 < 50 ms: %s\n", p99 < 50'000 ? "met" : "NOT met");
  if (options.relaySeconds > 0) RelayRate(run.host, run.port, servicePid, options.relaySeconds);
  return 0;
}
