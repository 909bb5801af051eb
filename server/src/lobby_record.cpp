#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>

#include "online/lobby.h"

namespace online {

namespace {

std::string_view VisibilityName(Visibility v) { return v == Visibility::Member ? "member" : "public"; }

// Whether `text` is well-formed UTF-8: no stray, overlong or surrogate bytes
// (every string the service holds came through the JSON parser, which
// refuses those; this only keeps the writer exact whatever it is given).
bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (i + n > text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A JSON string literal, escaped exactly as nlohmann::json's dump escapes it.
void AppendString(std::string& out, std::string_view text) {
  if (!ValidUtf8(text)) {  // overlong or stray bytes: the library's own replacement
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendInteger(std::string& out, std::int64_t v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

// {"index":..,"value":..,"visibility":..}: keys in the order the library sorts them.
void AppendValue(std::string& out, const DataValue& d) {
  out += '{';
  if (!d.index.empty()) {
    out += "\"index\":";
    AppendString(out, d.index);
    out += ',';
  }
  out += "\"value\":";
  AppendString(out, d.value);
  out += ",\"visibility\":\"";
  out += VisibilityName(d.visibility);
  out += "\"}";
}

// `outsider`: only public values. Data is a sorted map, as JSON objects are.
void AppendData(std::string& out, const Data& data, bool outsider) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : data) {
    if (outsider && value.visibility != Visibility::Public) continue;
    if (!first) out += ',';
    first = false;
    AppendString(out, key);
    out += ':';
    AppendValue(out, value);
  }
  out += '}';
}

// Writes each field of the description as JSON text into one buffer, noting
// where each begins; Finish puts them out with their names in sorted order,
// so the text is the one nlohmann::json writes for the same object.
class TextWriter {
 public:
  explicit TextWriter(bool outsider) : outsider_(outsider) {}

  void operator()(const char* name, const std::string& v) { AppendString(Begin(name), v); }
  void operator()(const char* name, const std::int64_t& v) { AppendInteger(Begin(name), v); }
  void operator()(const char* name, const int& v) { AppendInteger(Begin(name), v); }
  void operator()(const char* name, const bool& v) { Begin(name) += v ? "true" : "false"; }
  void operator()(const char* name, const Data& v) { AppendData(Begin(name), v, outsider_); }
  void operator()(const char* name, const std::vector<LobbyPlayer>& v) {
    std::string& out = Begin(name);
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      out += "{\"data\":";
      AppendData(out, v[i].data, outsider_);
      out += ",\"id\":";
      AppendString(out, v[i].id);
      out += '}';
    }
    out += ']';
  }
  // Leaves a field out of the text.
  void Skip(std::string_view name) {
    for (Field& f : fields_) {
      if (f.name == name) f.skip = true;
    }
  }

  std::string Finish() {
    Close();
    std::sort(fields_.begin(), fields_.begin() + count_,
              [](const Field& a, const Field& b) { return a.name < b.name; });
    std::string out;
    out.reserve(buffer_.size() + 16 * count_);
    out += '{';
    bool first = true;
    for (std::size_t i = 0; i < count_; ++i) {
      const Field& f = fields_[i];
      if (f.skip) continue;
      if (!first) out += ',';
      first = false;
      out += '"';
      out += f.name;
      out += "\":";
      out.append(buffer_, f.begin, f.end - f.begin);
    }
    out += '}';
    return out;
  }

 private:
  struct Field {
    std::string_view name;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool skip = false;
  };
  std::string& Begin(const char* name) {
    Close();
    fields_[count_] = {name, buffer_.size(), buffer_.size(), false};
    ++count_;
    return buffer_;
  }
  void Close() {
    if (count_ > 0) fields_[count_ - 1].end = buffer_.size();
  }

  bool outsider_;
  std::string buffer_;
  std::array<Field, 16> fields_{};
  std::size_t count_ = 0;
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
  TextWriter writer(/*outsider=*/false);
  WalkLobby(lobby, writer);
  return writer.Finish();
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

std::string ViewText(const Lobby& lobby, bool outsider) {
  TextWriter writer(outsider);
  if (outsider) {
    static const std::string kNoCode;  // an outsider sees no join code
    WalkLobby(lobby, [&](const char* name, const auto& v) {
      if (std::string_view(name) == "lobbyCode") writer(name, kNoCode);
      else writer(name, v);
    });
  } else {
    WalkLobby(lobby, writer);
  }
  writer("availableSlots", lobby.AvailableSlots());
  writer.Skip("heartbeat");
  return writer.Finish();
}

}  // namespace online
