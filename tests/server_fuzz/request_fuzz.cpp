// libFuzzer target for the service's request path: any bytes as the body of
// any operation, from a signed-in player who hosts a lobby. Every reply must
// be the protocol's envelope and nothing may throw; a stored lobby must read
// back.
//
// Build (needs clang; the service's core is compiled in with coverage and sanitizers):
//   CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLMORA_FUZZ=ON \
//       -DVELLMORA_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target server_request_fuzz
//   build/fuzz/tests/server_fuzz/server_request_fuzz -max_len=4096 -max_total_time=300
// The first byte picks the operation, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "online/lobby.h"
#include "online/memory_store.h"
#include "online/service.h"

namespace {

constexpr std::string_view kOps[] = {
    "auth.signIn",     "lobby.create", "lobby.query",  "lobby.quickJoin",    "lobby.joinByCode",  "lobby.joinById",
    "lobby.get",       "lobby.update", "lobby.heartbeat", "lobby.updatePlayer", "lobby.removePlayer", "lobby.delete"};

struct World {
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};
  std::string token;

  static online::ServiceConfig Config() {
    online::ServiceConfig config;
    config.key = "the fuzzing key, long enough";
    return config;
  }
  World() {
    const online::Json r = service.Call(
        "auth.signIn", "", online::Json{{"installSecret", std::string(43, 'f')}, {"profileName", "Fuzz"}});
    token = r["result"]["token"];
  }
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  const std::string_view op = kOps[data[0] % std::size(kOps)];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const online::Reply reply = world.service.Handle(op, world.token, body);
  const online::Json envelope = online::Json::parse(reply.body, nullptr, false);
  if (!envelope.is_object() || !envelope.contains("ok") || !envelope["ok"].is_boolean()) {
    Fail("not an envelope", reply.body);
  }
  if (envelope["ok"].get<bool>() != (reply.status == 200)) Fail("status does not match", reply.body);
  if (!envelope["ok"].get<bool>() && envelope["error"]["reason"] == 16500) Fail("internal error", reply.body);
  world.clock.Advance(997);
  for (const std::string& id : world.store.SetMembers(online::kLiveLobbies)) {
    if (auto v = world.store.Get(online::LobbyKey(id))) online::DecodeLobby(v->value);  // throws if damaged
  }
  return 0;
}
