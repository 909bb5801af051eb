#include <nlohmann/json.hpp>

#include "online/lobby.h"

namespace online {

namespace {

std::string_view VisibilityName(Visibility v) { return v == Visibility::Member ? "member" : "public"; }

Json ToJson(const DataValue& d) {
  Json j{{"value", d.value}, {"visibility", VisibilityName(d.visibility)}};
  if (!d.index.empty()) j["index"] = d.index;
  return j;
}

// `outsider`: only public values.
Json ToJson(const Data& data, bool outsider) {
  Json j = Json::object();
  for (const auto& [key, value] : data) {
    if (outsider && value.visibility != Visibility::Public) continue;
    j[key] = ToJson(value);
  }
  return j;
}

Json ToJson(const LobbyPlayer& p, bool outsider) { return Json{{"id", p.id}, {"data", ToJson(p.data, outsider)}}; }

// Writes each field of the description into a JSON object.
struct Writer {
  Json& out;
  bool outsider;
  void operator()(const char* name, const std::string& v) { out[name] = v; }
  void operator()(const char* name, const std::int64_t& v) { out[name] = v; }
  void operator()(const char* name, const int& v) { out[name] = v; }
  void operator()(const char* name, const bool& v) { out[name] = v; }
  void operator()(const char* name, const Data& v) { out[name] = ToJson(v, outsider); }
  void operator()(const char* name, const std::vector<LobbyPlayer>& v) {
    Json players = Json::array();
    for (const LobbyPlayer& p : v) players.push_back(ToJson(p, outsider));
    out[name] = std::move(players);
  }
};

DataValue DataFromStored(const Json& j) {
  DataValue d;
  d.value = j.at("value").get<std::string>();
  d.visibility = j.at("visibility").get<std::string>() == "member" ? Visibility::Member : Visibility::Public;
  if (auto it = j.find("index"); it != j.end()) d.index = it->get<std::string>();
  return d;
}

Data DataFromStored(const Json& j, int) {
  Data data;
  for (const auto& [key, value] : j.items()) data.emplace(key, DataFromStored(value));
  return data;
}

// Reads each field of the description back from the stored document.
struct Reader {
  const Json& in;
  template <class T>
  void operator()(const char* name, T& v) {
    if constexpr (std::is_same_v<T, Data>) {
      v = DataFromStored(in.at(name), 0);
    } else if constexpr (std::is_same_v<T, std::vector<LobbyPlayer>>) {
      v.clear();
      for (const Json& p : in.at(name)) v.push_back({p.at("id").get<std::string>(), DataFromStored(p.at("data"), 0)});
    } else {
      v = in.at(name).get<T>();
    }
  }
};

}  // namespace

const LobbyPlayer* Lobby::Member(std::string_view playerId) const {
  for (const LobbyPlayer& p : players) {
    if (p.id == playerId) return &p;
  }
  return nullptr;
}

std::string EncodeLobby(const Lobby& lobby) {
  Json out = Json::object();
  WalkLobby(lobby, Writer{out, false});
  return out.dump();
}

Lobby DecodeLobby(std::string_view stored) {
  Lobby lobby;
  try {
    const Json in = Json::parse(stored);
    WalkLobby(lobby, Reader{in});
  } catch (const Json::exception& e) {
    throw StoreError(std::string("damaged lobby record: ") + e.what());
  }
  return lobby;
}

Json ViewOf(const Lobby& lobby, std::string_view caller) {
  const bool outsider = lobby.Member(caller) == nullptr;
  Json out = Json::object();
  WalkLobby(lobby, Writer{out, outsider});
  out.erase("heartbeat");
  out["availableSlots"] = lobby.AvailableSlots();
  if (outsider) out["lobbyCode"] = "";
  return out;
}

}  // namespace online
