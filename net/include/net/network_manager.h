#pragma once
// The least networking layer an online duel needs: one host and at most a few
// clients, over the relay, pumped once per frame on the main thread.
//
//   net::NetworkManager nm;
//   nm.AddNetworkPrefab(2216742351u, "UnitOnline_0");   // both peers, same set
//   nm.forceSamePrefabs = true;
//   nm.SetRelayServerData(net::MakeRelayServerData(allocation, "dtls").value());
//   nm.StartHost();                                      // or StartClient()
//   nm.OnClientConnected.push_back([](net::ClientId id) { ... });
//   every frame: nm.Pump();
//   nm.Shutdown();
//
// Guarantees:
//  - Roles: StartHost makes this peer the server and its own local client
//    (client id kServerClientId, counted among the connected clients at once);
//    StartClient makes it a client of the host at the other end of the relay.
//    A host with no remote client is a whole session (a battle against a bot).
//    Start* refuses (false, nothing started) while running or without relay
//    server data; Shutdown drops the connection and every queued message, and
//    is harmless when nothing runs.
//  - Connections: the host raises OnClientConnected(id) for its own client
//    inside StartHost and for each remote client once that client has passed the
//    same-templates check; a client raises it for itself once the host welcomed
//    it. OnClientDisconnected(id) when one goes (its shutdown, a lost link, a
//    refused template set); a client that loses its host shuts itself down and
//    raises OnClientDisconnected with its own id. Loss is detected in bounded
//    time (kDisconnectTimeoutSeconds) even when nothing is said.
//  - Templates: a template is registered under a 32-bit global id (set by the
//    caller before registration) and a name; added and removed at run time.
//    With forceSamePrefabs on at the host, a client whose registered set of ids
//    differs from the host's is refused: it never counts as connected, and it
//    ends with refusalReason() == Refusal::kTemplatesDiffer.
//  - Events and completions run inside Pump (or inside StartHost for the
//    host's own client), never from another thread.
//
// Transport: ENet (reliable ordered channel for messages) speaking to a
// loopback socket of this peer; a relay leg carries each of its datagrams to
// and from the relay sealed under the allocation's key (net/relay_leg.h).
// Not here yet: network objects, spawning, parenting, replicated values and
// remote calls (the online battle adds them on top of SendMessage).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/relay_allocation.h"

namespace net {

using ClientId = std::uint64_t;
// The host's own local client.
inline constexpr ClientId kServerClientId = 0;
// A peer that says nothing for this long is gone (ENet's timeout, relay keep-alives included).
inline constexpr double kDisconnectTimeoutSeconds = 5.0;

// What the transport needs to reach the relay on behalf of one leg: built from
// an allocation (the host's own or the one a join gave) and a connection type.
struct RelayServerData {
  AllocationId allocationId{};
  SealKey key{};
  std::string host;  // the relay's UDP address
  std::uint16_t port = 0;
  std::string connectionType;  // "dtls": every datagram sealed (the only type offered)
};

// The relay server data of `allocation`, or nullopt (and `error` set) when the
// connection type is not "dtls" or the allocation's id, key or address do not decode.
std::optional<RelayServerData> MakeRelayServerData(const RelayAllocation& allocation,
                                                   std::string_view connectionType, std::string* error = nullptr);

// A template the layer can spawn by its id: both peers register the same ids.
struct NetworkPrefab {
  std::uint32_t globalId = 0;
  std::string name;  // the template's asset key, for logs and for the spawner
};

class NetworkManager {
 public:
  enum class Refusal {
    kNone,
    kTemplatesDiffer,  // the host refused this client's template set
    kRelayUnreachable, // no answer to the bind within the connect time
    kHostLost,         // the host went away or timed out
  };

  NetworkManager();
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // The relay leg the next Start* uses (the transport's relay server data).
  void SetRelayServerData(RelayServerData data);
  const std::optional<RelayServerData>& relayServerData() const { return relay_; }

  bool StartHost();
  bool StartClient();
  void Shutdown();

  bool IsHost() const { return role_ == Role::kHost; }
  bool IsServer() const { return role_ == Role::kHost; }
  bool IsClient() const { return role_ != Role::kNone; }  // the host is also a client
  bool IsListening() const { return role_ != Role::kNone; }
  // A client: welcomed by the host. The host: always while it runs.
  bool IsConnectedClient() const;
  // This peer's client id (kServerClientId on the host; the host's choice on a client, once welcomed).
  ClientId LocalClientId() const { return localClientId_; }

  // The host: its own client and every admitted remote client, in connection order.
  std::vector<ClientId> ConnectedClientsIds() const;
  std::size_t ConnectedClientsCount() const { return ConnectedClientsIds().size(); }
  Refusal refusalReason() const { return refusal_; }

  // Services the relay leg and ENet: sends what is queued, takes what arrived,
  // raises the events. Once per frame; harmless when nothing runs.
  void Pump();

  // Handlers, called in the order they were added. Keep them while the manager lives.
  std::vector<std::function<void(ClientId)>> OnClientConnected;
  std::vector<std::function<void(ClientId)>> OnClientDisconnected;
  // A message a peer sent with SendMessage: the sender and the bytes.
  std::vector<std::function<void(ClientId, std::span<const std::uint8_t>)>> OnMessage;

  // Reliable and ordered: host to one client (or kServerClientId: delivered at
  // once, inside the call), client to the host. False when there is no such peer.
  bool SendMessage(ClientId to, std::span<const std::uint8_t> bytes);

  // The template registry. Add replaces nothing: adding an id again under the
  // same name is harmless (true), under another name refused (false). Changes
  // made while connected reach the check of the next connection only.
  bool AddNetworkPrefab(std::uint32_t globalId, std::string name);
  bool RemoveNetworkPrefab(std::uint32_t globalId);
  bool HasNetworkPrefab(std::uint32_t globalId) const { return prefabs_.contains(globalId); }
  const NetworkPrefab* FindNetworkPrefab(std::uint32_t globalId) const;
  std::vector<NetworkPrefab> NetworkPrefabs() const;  // by id
  // A digest of the registered ids: equal sets give equal digests.
  std::uint32_t PrefabsDigest() const;
  // With this on, the host admits only clients whose PrefabsDigest equals its own.
  bool forceSamePrefabs = false;

 private:
  enum class Role { kNone, kHost, kClient };
  struct Session;
  std::unique_ptr<Session> OpenSession(std::size_t peers) const;
  void Raise(std::vector<std::function<void(ClientId)>>& handlers, ClientId id);

  Role role_ = Role::kNone;
  ClientId localClientId_ = kServerClientId;
  Refusal refusal_ = Refusal::kNone;
  std::optional<RelayServerData> relay_;
  std::map<std::uint32_t, NetworkPrefab> prefabs_;
  std::unique_ptr<Session> session_;
};

}  // namespace net
