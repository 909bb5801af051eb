// The relay's data plane: sealed datagrams forwarded from one leg to the other
// on loopback. The relay serves on its own thread as in vellmora-online; one
// peer seals and sends (at most kWindow datagrams ahead of what arrived), the
// other receives and opens on a third thread.
//
//   bench_relay        items_per_second = datagrams forwarded and opened per second
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <thread>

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
  explicit Leg(const net::RelayAllocation& a)
      : channel(*net::DecodeSealKey(a.key), *net::DecodeAllocationId(a.allocationId), net::Direction::kPeerToRelay,
                net::Direction::kRelayToPeer) {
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
  auto token = [&](char c) {
    return service.Call("auth.signIn", "", {{"installSecret", std::string(43, c)}, {"profileName", "B"}})["result"]
                       ["token"]
                           .get<std::string>();
  };
  const std::string ann = token('A'), bob = token('B');
  const Json a = service.Call("relay.allocate", ann, {{"maxConnections", 1}})["result"];
  const Json code = service.Call("relay.joinCode", ann, {{"allocationId", a["allocationId"]}})["result"];
  const Json j = service.Call("relay.join", bob, {{"joinCode", code["joinCode"]}})["result"];
  Leg host(*net::RelayAllocation::FromJson(a)), client(*net::RelayAllocation::FromJson(j));
  const net::UdpAddress at{0x7f000001u, static_cast<std::uint16_t>(relay.port())};
  for (Leg* leg : {&host, &client}) {
    leg->socket.SendTo(leg->channel.Seal(net::DatagramKind::kBind, {}), at);
    for (int i = 0; i < 100 && !leg->socket.Wait(0); ++i) {
      relay.Pump();
      leg->socket.Wait(1);
    }
    while (leg->socket.Receive()) {
    }
  }

  relay.RunInThread();
  std::atomic<std::int64_t> received{0};
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    while (!stop) {
      if (!client.socket.Wait(10)) continue;
      while (auto d = client.socket.Receive())
        if (client.channel.Open(d->bytes)) ++received;
    }
  });

  const std::vector<std::uint8_t> payload(static_cast<std::size_t>(payloadSize), 0x5a);
  constexpr int kBatch = 64;
  constexpr std::int64_t kWindow = 1024;
  std::int64_t sent = 0;
  const std::int64_t before = received;
  const std::clock_t cpuBefore = std::clock();  // every thread of the process
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) host.socket.SendTo(host.channel.Seal(net::DatagramKind::kData, payload), at);
    sent += kBatch;
    // Stay within the window; a datagram lost on the way ends the wait after a while.
    for (int spins = 0; sent - received > kWindow && spins < 100000; ++spins) std::this_thread::yield();
  }
  for (int spins = 0; received - before < sent && spins < 100000; ++spins) std::this_thread::yield();
  stop = true;
  receiver.join();
  relay.Stop();
  state.SetItemsProcessed(received - before);
  state.counters["lost"] = static_cast<double>(sent - (received - before));
  state.counters["dropped"] = static_cast<double>(relay.dropped());
  // Sender, relay and receiver together, per datagram: a ceiling of the relay's own cost.
  const double cpuUs = 1e6 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  state.counters["cpu_us_per_datagram"] = received > before ? cpuUs / static_cast<double>(received - before) : 0;
}
// One seal and one open of a datagram: what the relay does twice per forward.
void BM_SealAndOpen(benchmark::State& state) {
  net::SealKey key{};
  net::AllocationId id{};
  net::SealedChannel peer(key, id, net::Direction::kPeerToRelay, net::Direction::kRelayToPeer);
  net::SealedChannel relay(key, id, net::Direction::kRelayToPeer, net::Direction::kPeerToRelay);
  const std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) benchmark::DoNotOptimize(relay.Open(peer.Seal(net::DatagramKind::kData, payload)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealAndOpen)->Arg(64)->Arg(1200);

BENCHMARK(BM_RelayForwardsSealedDatagrams)->Arg(64)->Arg(512)->Arg(1200)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
