/*
 * Makes three relay requests through LobbyClient::Call and checks the shape of each reply before
 * the caller sees it. Converted does the shared work: it ties the JSON task to a typed one, so
 * each request only adds its method name, its parameters and a converter.
 */
#include "net/relay_client.h"

namespace net {
namespace {

// A task of T made from Call's task: the result converted by `convert`
// (nullopt: 17003), errors passed on, the caller's BoundTo honoured.
template <class T, class Convert>
Task<T> Converted(Task<nlohmann::json> call, Convert convert, const char* what) {
  // Both callbacks and the returned Task share this state. The callbacks look up onOk and onError
  // only when the reply arrives, so handlers set after the return still count.
  auto state = std::make_shared<detail::TaskState<T>>();
  call.Then(
      [state, convert, what](const nlohmann::json& result) {
        // Asked before anything else: once the bound owner is gone, neither handler is called.
        if (state->alive && !state->alive()) return;
        std::optional<T> value = convert(result);
        if (!value) {
          // `what` is kept as a bare pointer until the reply comes, so it must be a string literal
          // or live as long.
          if (state->onError) state->onError(LobbyServiceError(Reason::kBadReply, std::string("not ") + what));
          return;
        }
        if (state->onOk) state->onOk(*value);
      },
      [state](const LobbyServiceError& e) {
        if (state->alive && !state->alive()) return;
        if (state->onError) state->onError(e);
      });
  return Task<T>(state);
}

}  // namespace

Task<RelayAllocation> CreateRelayAllocationAsync(LobbyClient& client, int maxConnections) {
  return Converted<RelayAllocation>(client.Call("relay.allocate", {{"maxConnections", maxConnections}}),
                                    [](const nlohmann::json& j) { return RelayAllocation::FromJson(j); },
                                    "an allocation");
}

Task<std::string> GetRelayJoinCodeAsync(LobbyClient& client, std::string allocationId) {
  return Converted<std::string>(
      client.Call("relay.joinCode", {{"allocationId", std::move(allocationId)}}),
      [](const nlohmann::json& j) -> std::optional<std::string> {
        auto it = j.is_object() ? j.find("joinCode") : j.end();
        // An empty code is treated as a bad reply, like a missing one.
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
        return it->get<std::string>();
      },
      "a join code");
}

Task<RelayAllocation> JoinRelayAllocationAsync(LobbyClient& client, std::string joinCode) {
  return Converted<RelayAllocation>(client.Call("relay.join", {{"joinCode", std::move(joinCode)}}),
                                    [](const nlohmann::json& j) { return RelayAllocation::FromJson(j); },
                                    "an allocation");
}

}  // namespace net
