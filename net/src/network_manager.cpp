/*
 * Runs a host or client session over ENet whose datagrams travel through a RelayLeg on a loopback
 * port instead of going straight to the other machine. SetRelayServerData comes first, then
 * StartHost or StartClient, then regular calls to Pump, which moves datagrams, turns ENet events
 * into notices and calls the handlers. What belongs to one run sits in a Session that Shutdown
 * takes apart. The prefab table outlives sessions; its digest goes out with a client's connect so
 * that the host can refuse a client whose ids differ.
 */
#include "net/network_manager.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "net/relay_leg.h"

namespace net {
namespace {

// The first byte of every ENet packet between the peers.
enum class Message : std::uint8_t {
  kWelcome = 1,  // host to client: you are admitted, with your client id (u64 LE)
  kUser = 2,     // SendMessage's bytes
};
// The data of a disconnect the host sends a refused client.
constexpr enet_uint32 kRefusedTemplates = 1;
// Host and client both ask for this many; SendPacket uses channel 0.
constexpr std::size_t kChannels = 2;
// Peer slots of the host's ENet host. The host itself takes none, so ConnectedClientsIds returns
// at most 5 ids.
constexpr std::size_t kMaxRemoteClients = 4;

// A steady clock, so a change of the system time cannot stretch or cut the timeouts.
double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void InitEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// ENet keeps the address in network byte order but the port in host order, so only the address is
// swapped.
ENetAddress ToEnet(const UdpAddress& a) {
  ENetAddress e{};
  e.host = htonl(a.ip);
  e.port = a.port;
  return e;
}
UdpAddress FromEnet(const ENetAddress& e) { return {ntohl(e.host), e.port}; }

// ENet gives up on a peer once a reliable packet stays unacknowledged for maxMs, or from half that
// time on if its retries have also backed off to the limit of 32.
void SetTimeouts(ENetPeer* peer) {
  const auto maxMs = static_cast<enet_uint32>(kDisconnectTimeoutSeconds * 1000);
  enet_peer_timeout(peer, 32, maxMs / 2, maxMs);
}

bool SendPacket(ENetPeer* peer, Message kind, std::span<const std::uint8_t> bytes) {
  // With a null source ENet only allocates; the kind byte and the payload are then written in
  // place, without a joined buffer.
  ENetPacket* p = enet_packet_create(nullptr, bytes.size() + 1, ENET_PACKET_FLAG_RELIABLE);
  if (!p) return false;
  p->data[0] = static_cast<std::uint8_t>(kind);
  if (!bytes.empty()) std::memcpy(p->data + 1, bytes.data(), bytes.size());
  // ENet owns the packet once it is queued; after a failed send it is still ours to destroy.
  if (enet_peer_send(peer, 0, p) != 0) {
    enet_packet_destroy(p);
    return false;
  }
  return true;
}

}  // namespace

// Turns the text form of an allocation into the bytes the leg needs. The first check that fails
// writes its reason to error, if given, and ends the call.
std::optional<RelayServerData> MakeRelayServerData(const RelayAllocation& allocation,
                                                   std::string_view connectionType, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<RelayServerData> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (connectionType != "dtls") return fail("connection type \"" + std::string(connectionType) + "\" is not offered");
  auto id = DecodeAllocationId(allocation.allocationId);
  if (!id) return fail("allocation id does not decode");
  auto key = DecodeSealKey(allocation.key);
  if (!key) return fail("allocation key does not decode");
  if (allocation.host.empty() || allocation.port == 0) return fail("allocation has no relay address");
  return RelayServerData{*id, *key, allocation.host, allocation.port, std::string(connectionType)};
}

struct NetworkManager::Session {
  struct Remote {
    ENetPeer* peer = nullptr;
    ClientId id = 0;
    // False for a refused client. Its entry stays until ENet reports the disconnect, and meanwhile
    // its messages are ignored and no handler hears of it.
    bool admitted = false;
  };
  // What happened during one pump, raised once ENet is done with it.
  struct Notice {
    enum Kind { kConnected, kDisconnected, kMessage } kind;
    ClientId id;
    std::vector<std::uint8_t> bytes;
  };

  RelayLeg leg;
  ENetHost* host = nullptr;
  ENetPeer* server = nullptr;  // a client's link to the host
  std::vector<Remote> remotes;
  // Counts up and is not reused within a session, so a client that comes back gets a new id.
  // Refused clients use none up.
  ClientId nextClientId = 1;
  // Client side only: set by the host's welcome. Until then user messages are neither accepted nor
  // sent.
  bool welcomed = false;
  double startedAt = 0;

  // The ENetPeer pointers in remotes and server point into host and die with it.
  ~Session() {
    if (host) enet_host_destroy(host);
  }
  Remote* Find(ENetPeer* p) {
    for (auto& r : remotes)
      if (r.peer == p) return &r;
    return nullptr;
  }
};

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() { Shutdown(); }

void NetworkManager::SetRelayServerData(RelayServerData data) { relay_ = std::move(data); }

// A session whose ENet host, on a loopback port, talks to the relay through
// the sealed leg; none when the leg or the host cannot be made.
std::unique_ptr<NetworkManager::Session> NetworkManager::OpenSession(std::size_t peers) const {
  InitEnetOnce();
  auto s = std::make_unique<Session>();
  std::string error;
  if (!s->leg.Open(*relay_, &error)) return nullptr;
  // Port 0 lets the system pick one. ENet stores the real port in host->address, which the leg
  // needs below to recognise ENet's datagrams.
  ENetAddress at = ToEnet({0x7f000001u, 0});
  s->host = enet_host_create(&at, peers, kChannels, 0, 0);
  if (!s->host) return nullptr;
  s->leg.SetEnetAddress(FromEnet(s->host->address));
  return s;
}

// Fails without touching the manager's state if it already has a role, has no relay data or cannot
// open a session.
bool NetworkManager::StartHost() {
  if (role_ != Role::kNone || !relay_) return false;
  std::unique_ptr<Session> s = OpenSession(kMaxRemoteClients);
  if (!s) return false;
  s->startedAt = SteadyNow();
  // The first pump sends the bind request at once, not at the caller's next Pump.
  s->leg.Pump(s->startedAt);
  session_ = std::move(s);
  role_ = Role::kHost;
  refusal_ = Refusal::kNone;
  localClientId_ = kServerClientId;
  // Raised last, when the manager is already a running host, so handlers run before StartHost
  // returns and may use it.
  Raise(OnClientConnected, kServerClientId);
  return true;
}

// True means that the attempt has begun. The connection counts only when Pump reads the welcome,
// which also raises OnClientConnected.
bool NetworkManager::StartClient() {
  if (role_ != Role::kNone || !relay_) return false;
  std::unique_ptr<Session> s = OpenSession(1);
  if (!s) return false;
  // ENet is pointed at the leg's local address; the leg carries the datagrams on to the relay.
  ENetAddress shim = ToEnet(s->leg.LocalAddress());
  s->server = enet_host_connect(s->host, &shim, kChannels, PrefabsDigest());
  if (!s->server) return false;
  SetTimeouts(s->server);
  s->startedAt = SteadyNow();
  // Flush before pumping: the connect datagram must be in the leg's socket for the leg to forward
  // it now.
  enet_host_flush(s->host);
  s->leg.Pump(s->startedAt);
  session_ = std::move(s);
  role_ = Role::kClient;
  refusal_ = Refusal::kNone;
  // Holds until the welcome brings the real id, so a client that fails before then is reported
  // under kServerClientId.
  localClientId_ = kServerClientId;
  return true;
}

void NetworkManager::Shutdown() {
  if (!session_) {
    role_ = Role::kNone;
    return;
  }
  // The members are cleared first, and the local pointer keeps the session alive for the goodbyes;
  // ENet's host is destroyed when it goes out of scope.
  auto s = std::move(session_);
  role_ = Role::kNone;
  // Say goodbye at once, so the other side does not wait for its timeout.
  for (auto& r : s->remotes) enet_peer_disconnect_now(r.peer, 0);
  if (s->server) enet_peer_disconnect_now(s->server, 0);
  enet_host_flush(s->host);
  // The goodbyes lie in the leg's local socket by now. Closing without this pump would lose them.
  s->leg.Pump(SteadyNow());
  s->leg.Close();
}

bool NetworkManager::IsConnectedClient() const {
  if (role_ == Role::kHost) return true;
  return role_ == Role::kClient && session_ && session_->welcomed;
}

// Host first, then the admitted clients in the order they joined. A client gets an empty list.
std::vector<ClientId> NetworkManager::ConnectedClientsIds() const {
  std::vector<ClientId> ids;
  if (role_ != Role::kHost || !session_) return ids;
  ids.push_back(kServerClientId);
  for (auto& r : session_->remotes)
    if (r.admitted) ids.push_back(r.id);
  return ids;
}

// Because of the copy, a handler removed during the call still runs this time, and the later
// handlers run even if an earlier one shuts the manager down.
void NetworkManager::Raise(std::vector<std::function<void(ClientId)>>& handlers, ClientId id) {
  const auto copy = handlers;  // a handler may add or remove handlers
  for (auto& h : copy)
    if (h) h(id);
}

void NetworkManager::Pump() {
  if (!session_) return;
  Session* s = session_.get();
  const double now = SteadyNow();
  // Pumped before ENet is serviced, so datagrams waiting at the relay socket are seen in this
  // call.
  s->leg.Pump(now);
  std::vector<Session::Notice> notices;
  bool lost = false;
  ENetEvent e;
  // A timeout of 0 never waits; the loop drains what is there. Handlers must not run inside it,
  // since one that calls Shutdown would destroy the host being serviced.
  while (!lost && enet_host_service(s->host, &e, 0) > 0) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // On a client this event changes nothing: being linked is not being admitted, which takes
        // the welcome.
        if (role_ == Role::kHost) {
          SetTimeouts(e.peer);
          if (forceSamePrefabs && e.data != PrefabsDigest()) {
            s->remotes.push_back({e.peer, 0, false});
            // The number travels with the disconnect, and the client turns it into
            // kTemplatesDiffer.
            enet_peer_disconnect(e.peer, kRefusedTemplates);
            break;
          }
          const ClientId id = s->nextClientId++;
          s->remotes.push_back({e.peer, id, true});
          std::uint8_t welcome[8];
          // Lowest byte first whatever the machine: id 258 becomes 2, 1, 0, 0, 0, 0, 0, 0.
          for (int i = 0; i < 8; ++i) welcome[i] = static_cast<std::uint8_t>(id >> (8 * i));
          SendPacket(e.peer, Message::kWelcome, welcome);
          notices.push_back({Session::Notice::kConnected, id, {}});
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        std::span<const std::uint8_t> bytes(e.packet->data, e.packet->dataLength);
        if (!bytes.empty()) {
          const auto kind = static_cast<Message>(bytes[0]);
          bytes = bytes.subspan(1);
          if (role_ == Role::kHost) {
            auto* r = s->Find(e.peer);
            if (r && r->admitted && kind == Message::kUser)
              notices.push_back({Session::Notice::kMessage, r->id, {bytes.begin(), bytes.end()}});
          } else if (kind == Message::kWelcome && bytes.size() == 8 && !s->welcomed) {
            ClientId id = 0;
            // Rebuilt from the highest byte down, so 2, 1, 0, 0, 0, 0, 0, 0 gives 258 again. A
            // second welcome is ignored, as welcomed is then set.
            for (int i = 7; i >= 0; --i) id = (id << 8) | bytes[i];
            s->welcomed = true;
            localClientId_ = id;
            notices.push_back({Session::Notice::kConnected, id, {}});
          } else if (kind == Message::kUser && s->welcomed) {
            notices.push_back({Session::Notice::kMessage, kServerClientId, {bytes.begin(), bytes.end()}});
          }
        }
        // A received packet belongs to the receiver. The notice already has its own copy of the
        // bytes.
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        if (role_ == Role::kHost) {
          auto* r = s->Find(e.peer);
          if (r) {
            if (r->admitted) notices.push_back({Session::Notice::kDisconnected, r->id, {}});
            const ENetPeer* gone = e.peer;
            std::erase_if(s->remotes, [&](const Session::Remote& x) { return x.peer == gone; });
          }
        } else {
          // Any other number counts as a lost host; a timeout, for which ENet reports 0, ends up
          // here too.
          refusal_ = e.data == kRefusedTemplates ? Refusal::kTemplatesDiffer : Refusal::kHostLost;
          lost = true;
        }
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  // A client whose relay never answers gives up in the same time as a lost host.
  if (!lost && role_ == Role::kClient && !s->leg.bound() && now - s->startedAt > kDisconnectTimeoutSeconds) {
    refusal_ = Refusal::kRelayUnreachable;
    lost = true;
  }
  // Sends what this call queued, such as welcomes, without waiting for the next one. After a loss,
  // Shutdown does the last flush and pump.
  if (!lost) {
    enet_host_flush(s->host);
    s->leg.Pump(now);
  }
  // Taken before the handlers run, as they may start a new session that changes localClientId_.
  const ClientId self = localClientId_;
  // Raise what happened; a handler may shut the manager down, and then the rest is dropped.
  for (auto& n : notices) {
    if (session_.get() != s) return;
    switch (n.kind) {
      case Session::Notice::kConnected: Raise(OnClientConnected, n.id); break;
      case Session::Notice::kDisconnected: Raise(OnClientDisconnected, n.id); break;
      case Session::Notice::kMessage: {
        const auto copy = OnMessage;
        for (auto& h : copy)
          if (h) h(n.id, n.bytes);
        break;
      }
    }
  }
  if (lost && session_.get() == s) {
    const Refusal why = refusal_;
    // Shut down before raising, so that a handler finds the manager idle and may start again from
    // inside the call.
    Shutdown();
    refusal_ = why;
    Raise(OnClientDisconnected, self);
  }
}

// True means queued for a remote peer, not delivered; the bytes leave with a later Pump. A client
// can reach the host only, not another client.
bool NetworkManager::SendMessage(ClientId to, std::span<const std::uint8_t> bytes) {
  if (!session_) return false;
  if (role_ == Role::kHost) {
    // The host's message to itself skips the network: the handlers run inside this call, with the
    // caller's bytes.
    if (to == kServerClientId) {
      const auto copy = OnMessage;
      for (auto& h : copy)
        if (h) h(kServerClientId, bytes);
      return true;
    }
    for (auto& r : session_->remotes)
      if (r.admitted && r.id == to) return SendPacket(r.peer, Message::kUser, bytes);
    return false;
  }
  if (to != kServerClientId || !session_->welcomed) return false;
  return SendPacket(session_->server, Message::kUser, bytes);
}

// Adding the same id and name again succeeds and changes nothing; the same id under another name
// is refused and the first entry stays.
bool NetworkManager::AddNetworkPrefab(std::uint32_t globalId, std::string name) {
  auto it = prefabs_.find(globalId);
  if (it != prefabs_.end()) return it->second.name == name;
  prefabs_.emplace(globalId, NetworkPrefab{globalId, std::move(name)});
  return true;
}

bool NetworkManager::RemoveNetworkPrefab(std::uint32_t globalId) { return prefabs_.erase(globalId) > 0; }

const NetworkPrefab* NetworkManager::FindNetworkPrefab(std::uint32_t globalId) const {
  auto it = prefabs_.find(globalId);
  return it == prefabs_.end() ? nullptr : &it->second;
}

std::vector<NetworkPrefab> NetworkManager::NetworkPrefabs() const {
  std::vector<NetworkPrefab> out;
  for (auto& [id, p] : prefabs_) out.push_back(p);
  return out;
}

// Names are left out, so two peers whose ids agree but whose names differ still match.
std::uint32_t NetworkManager::PrefabsDigest() const {
  // FNV-1a over the ids in ascending order (the map's order), with the count.
  std::uint32_t h = 2166136261u;
  // Feeds the four bytes lowest first, so machines of either byte order get the same digest.
  auto mix = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 255u;
      h *= 16777619u;
    }
  };
  mix(static_cast<std::uint32_t>(prefabs_.size()));
  for (auto& [id, p] : prefabs_) mix(id);
  return h;
}

}  // namespace net
