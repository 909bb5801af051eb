// The relay's data plane: sealed datagrams forwarded from one leg to the other
// on loopback, on one thread (peer seals, relay opens and seals again, the other
// peer opens), so the figure is a floor for the relay alone.
//
//   build/debug/bench/bench_relay        items_per_second = datagrams forwarded per second
#include <benchmark/benchmark.h>

#include "net/relay_allocation.h"
#include "net/seal.h"
#include "net/udp_socket.h"
#include "online/memory_store.h"
#include "online/relay.h"
#include "online/service.h"

namespace {

using online::Json;

struct Leg {
  net::UdpSocket socket;
  net::SealedChannel channel;
  // The key and the allocation id are decoded and dereferenced unchecked, so the allocation must
  // hold valid text for both. The channel takes the peer's view: it seals towards the relay and
  // opens what the relay sends back.
  explicit Leg(const net::RelayAllocation& a)
      : channel(*net::DecodeSealKey(a.key), *net::DecodeAllocationId(a.allocationId), net::Direction::kPeerToRelay,
                net::Direction::kRelayToPeer) {
    // Port 0 lets the system pick a free port, so both legs can share the loopback address.
    socket.Bind({0x7f000001u, 0});
  }
};

void BM_RelayForwardsSealedDatagrams(benchmark::State& state) {
  const int payloadSize = static_cast<int>(state.range(0));
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::ServiceConfig config;
  config.key = "the bench key, sixteen bytes or more";
  online::Service service{store, clock, config};
  online::RelayServer relay{store, clock, {.host = "127.0.0.1", .port = 0, .relayId = "bench"}};
  std::string error;
  if (!relay.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The secret is one character repeated 43 times, so 'A' and 'B' sign in with different secrets.
  auto token = [&](char c) {
    return service.Call("auth.signIn", "", {{"installSecret", std::string(43, c)}, {"profileName", "B"}})["result"]
                       ["token"]
                           .get<std::string>();
  };
  const std::string ann = token('A'), bob = token('B');
  // The order matters: the join code needs the allocation's id, and the second peer can join only
  // with that code.
  const Json a = service.Call("relay.allocate", ann, {{"maxConnections", 1}})["result"];
  const Json code = service.Call("relay.joinCode", ann, {{"allocationId", a["allocationId"]}})["result"];
  const Json j = service.Call("relay.join", bob, {{"joinCode", code["joinCode"]}})["result"];
  Leg host(*net::RelayAllocation::FromJson(a)), client(*net::RelayAllocation::FromJson(j));
  const net::UdpAddress at{0x7f000001u, static_cast<std::uint16_t>(relay.port())};
  // Each leg binds before any data flows. The relay runs on this thread, so nothing is answered
  // unless Pump is called; the loop pumps until a reply is waiting, at most 100 times.
  for (Leg* leg : {&host, &client}) {
    leg->socket.SendTo(leg->channel.Seal(net::DatagramKind::kBind, {}), at);
    for (int i = 0; i < 100 && !leg->socket.Wait(0); ++i) {
      relay.Pump();
      leg->socket.Wait(1);
    }
    // Empties the queue so that bind replies are not left for the timed loop to read.
    while (leg->socket.Receive()) {
    }
  }

  const std::vector<std::uint8_t> payload(static_cast<std::size_t>(payloadSize), 0x5a);
  constexpr int kBatch = 64;
  std::int64_t received = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) host.socket.SendTo(host.channel.Seal(net::DatagramKind::kData, payload), at);
    int got = 0;
    // The cap of 1000 rounds keeps a lost datagram from hanging the loop: if 60 of 64 arrive, the
    // batch ends with got at 60.
    for (int rounds = 0; got < kBatch && rounds < 1000; ++rounds) {
      relay.Pump();
      while (auto d = client.socket.Receive())
        if (client.channel.Open(d->bytes)) ++got;
    }
    received += got;
  }
  // Counts datagrams the client opened, not those sent, so losses lower the reported rate.
  state.SetItemsProcessed(received);
  state.counters["dropped"] = static_cast<double>(relay.dropped());
}
BENCHMARK(BM_RelayForwardsSealedDatagrams)->Arg(64)->Arg(512)->Arg(1200)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
