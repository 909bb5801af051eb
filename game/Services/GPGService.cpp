/*
 * Keeps a leaderboard in a JSON file and links it to the game. Score reports and leaderboard
 * requests arrive through two static hooks that Awake sets, and go on to the service that Start
 * makes; before Start there is no service and they do nothing. The local service keeps no board in
 * memory: each sign-in and each report it takes up reads the file, changes the board and writes it
 * back whole. Between calls it remembers the file's path, whether the sign-in worked and the
 * player's id, so a report is refused until Authenticate has succeeded.
 */
#include "Services/GPGService.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <limits>
#include <random>
#include <variant>

#include <nlohmann/json.hpp>

#include <eng/platform.h>

#include "Domain/Equipment.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"
#include "Services/Analytics.h"
#include "UI/ManageMainScene.h"

namespace {

using nlohmann::json;

// The fields of a profile, as the file holds them: read and written from this one table.
struct ProfileField {
  const char* key;
  // The alternative held here also fixes the JSON type: a string member must be a JSON string, a
  // number member a whole number.
  std::variant<std::string LocalProfile::*, std::int64_t LocalProfile::*> member;
  std::size_t maxBytes;  // texts only
};
// ReadProfile wants exactly these keys, so adding, removing or renaming a row makes it refuse
// files already written, and their boards start over. The 17 is the "p" and 16 hex digits of an
// id.
const ProfileField kProfileFields[] = {
    {"id", &LocalProfile::id, 17},
    {"name", &LocalProfile::name, LocalLeaderboard::kMaxNameBytes},
    {"totalScore", &LocalProfile::totalScore, 0},
};

// The size is tested first, so id[0] and begin() + 1 exist. Only lower-case hex passes, which is
// what NewProfileId makes.
bool ValidId(const std::string& id) {
  return id.size() == 17 && id[0] == 'p' &&
         std::all_of(id.begin() + 1, id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The profile of `j`, or none when any field is missing or out of bounds.
std::optional<LocalProfile> ReadProfile(const json& j) {
  // With the count equal to the table's and each key found below, no unknown key can be present.
  if (!j.is_object() || j.size() != std::size(kProfileFields)) return std::nullopt;
  LocalProfile p;
  for (const ProfileField& f : kProfileFields) {
    const auto it = j.find(f.key);
    if (it == j.end()) return std::nullopt;
    if (auto* text = std::get_if<std::string LocalProfile::*>(&f.member)) {
      if (!it->is_string() || it->get_ref<const std::string&>().size() > f.maxBytes) return std::nullopt;
      p.*(*text) = it->get<std::string>();
    } else {
      // A parsed number above the signed maximum is held as unsigned, and reading it as int64
      // would wrap: 9223372036854775808 would turn negative. A number such as 5.0 is a float to
      // the parser and is refused too.
      if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() >
                                                                        std::uint64_t(std::numeric_limits<std::int64_t>::max())))
        return std::nullopt;
      const std::int64_t v = it->get<std::int64_t>();
      if (v < 0) return std::nullopt;
      p.*std::get<std::int64_t LocalProfile::*>(f.member) = v;
    }
  }
  // The loop has only limited the id's length; its form is checked here.
  if (!ValidId(p.id)) return std::nullopt;
  return p;
}

json WriteProfile(const LocalProfile& p) {
  json j = json::object();
  for (const ProfileField& f : kProfileFields) {
    if (auto* text = std::get_if<std::string LocalProfile::*>(&f.member))
      j[f.key] = p.*(*text);
    else
      j[f.key] = p.*std::get<std::int64_t LocalProfile::*>(f.member);
  }
  return j;
}

// The board of `j`, or none (with the reason) when it is not one Write makes.
std::optional<LocalLeaderboard> ReadBoard(const json& j, std::string& why) {
  auto refuse = [&why](const char* reason) -> std::optional<LocalLeaderboard> {
    why = reason;
    return std::nullopt;
  };
  if (!j.is_object()) return refuse("not a JSON object");
  const auto player = j.find("localPlayerId");
  const auto profiles = j.find("profiles");
  // The order matters: each iterator is compared with end() before it is used.
  if (j.size() != 2 || player == j.end() || !player->is_string() || profiles == j.end() || !profiles->is_array())
    return refuse("not localPlayerId and profiles");
  // Tested before the loop, so the search for duplicates, which compares each profile with those
  // before it, stays within 200 entries.
  if (profiles->size() > LocalLeaderboard::kMaxProfiles) return refuse("too many profiles");
  LocalLeaderboard board;
  board.localPlayerId = player->get<std::string>();
  for (const json& p : *profiles) {
    std::optional<LocalProfile> profile = ReadProfile(p);
    if (!profile) return refuse("a profile that is not id, name and totalScore");
    // Ids must be unique because Find returns the first match, which would hide a second profile
    // with the same id.
    if (board.Find(profile->id)) return refuse("a profile listed twice");
    board.profiles.push_back(std::move(*profile));
  }
  // An empty localPlayerId is valid: it means no player has been made yet, and Authenticate then
  // makes one.
  if (!board.localPlayerId.empty() && !board.Find(board.localPlayerId)) return refuse("localPlayerId names no profile");
  return board;
}

std::string NewProfileId() {
  std::random_device device;
  std::uniform_int_distribution<std::uint64_t> draw;
  static const char* const kHex = "0123456789abcdef";
  std::uint64_t v = (std::uint64_t(device()) << 32) ^ device() ^ draw(device);
  std::string id = "p";
  // Goes from the top four bits (shift 60) down to the lowest (shift 0), so leading zeros are kept
  // and the id is 17 characters long whatever was drawn.
  for (int i = 15; i >= 0; --i) id += kHex[(v >> (4 * i)) & 0xF];
  return id;
}

// Gives "" when there is no game state. The result fits kMaxNameBytes, as ReadProfile would refuse
// a longer name and with it the whole board.
std::string PlayerName() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  std::string name = state ? state->equipment.playerName : "";
  if (name.size() > LocalLeaderboard::kMaxNameBytes) {
    // Cut at a character boundary.
    std::size_t end = LocalLeaderboard::kMaxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    // With 65 bytes whose last two form one character, name[64] is a continuation byte, so the cut
    // moves from 64 to 63 and drops that character whole. Half a character would be invalid UTF-8,
    // on which the JSON dump throws.
    name.resize(end);
  }
  return name;
}

}  // namespace

// ---- the local leaderboard file ----

LocalLeaderboard LocalLeaderboard::Read(const std::filesystem::path& file) {
  const eng::FileRead read = eng::ReadRegularFile(file, kMaxFileBytes);
  // No file yet is the normal first start, so there is no warning.
  if (read.failure == eng::FileReadFailure::Missing) return {};
  std::string why;
  std::optional<LocalLeaderboard> board;
  if (read.bytes) {
    // The false turns parse exceptions off; bad text gives a discarded value instead.
    const json j = json::parse(*read.bytes, nullptr, false);
    if (j.is_discarded())
      why = "not JSON";
    else
      board = ReadBoard(j, why);
  } else {
    why = read.error;
  }
  if (board) return *board;
  std::string error;
  std::string kept = "left where it is";
  // None here means that the bytes were read but their content was refused. After a failure other
  // than TooLarge, the file is not moved.
  if (read.failure == eng::FileReadFailure::None || read.failure == eng::FileReadFailure::TooLarge) {
    if (auto aside = eng::SetAsideDamagedFile(file, error))
      kept = "kept as " + aside->filename().string();
    else
      kept = error;
  }
  eng::Debug::LogWarning("games service: " + file.string() + ": " + why + "; the leaderboard starts over (" + kept +
                         ")");
  return {};
}

std::string LocalLeaderboard::Write(const std::filesystem::path& file) const {
  // Made an array explicitly, so that a board without profiles is written as [] and not null,
  // which ReadBoard would refuse.
  json profilesJson = json::array();
  for (const LocalProfile& p : profiles) profilesJson.push_back(WriteProfile(p));
  const std::string text = json{{"localPlayerId", localPlayerId}, {"profiles", profilesJson}}.dump(1) + "\n";
  return SaveFile::WriteAtomically(file.string(),
                                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The pointer leads into `profiles`, so adding or erasing a profile can invalidate it.
LocalProfile* LocalLeaderboard::Find(const std::string& id) {
  for (LocalProfile& p : profiles)
    if (p.id == id) return &p;
  return nullptr;
}
const LocalProfile* LocalLeaderboard::Find(const std::string& id) const {
  return const_cast<LocalLeaderboard*>(this)->Find(id);
}

// Sorts a copy: the order in the file must stay, since a full board drops its first profile.
std::vector<LocalProfile> LocalLeaderboard::Ranked() const {
  std::vector<LocalProfile> out = profiles;
  std::sort(out.begin(), out.end(), [](const LocalProfile& a, const LocalProfile& b) {
    if (a.totalScore != b.totalScore) return a.totalScore > b.totalScore;
    if (a.name != b.name) return a.name < b.name;
    // Ids are unique, so no two profiles compare equal and the order is the same each time, though
    // std::sort is not stable.
    return a.id < b.id;
  });
  return out;
}

// Equal totals still get different ranks: Ana and Bea, both with 80, are 1 and 2.
int LocalLeaderboard::RankOf(const std::string& id) const {
  const std::vector<LocalProfile> ranked = Ranked();
  for (std::size_t i = 0; i < ranked.size(); ++i)
    if (ranked[i].id == id) return int(i) + 1;
  return 0;
}

// ---- the local games service ----

LocalGamesService::LocalGamesService(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path LocalGamesService::DefaultFile() {
  return std::filesystem::path(EstadoJuego::DataFolder()) / kFileName;
}

void LocalGamesService::Authenticate(std::function<void(bool)> done) {
  LocalLeaderboard board = LocalLeaderboard::Read(file_);
  if (board.localPlayerId.empty()) {
    // A full board loses its first profile, so 200 becomes 199 and then 200 again; with 201 the
    // next ReadBoard would refuse the file.
    if (board.profiles.size() >= LocalLeaderboard::kMaxProfiles) board.profiles.erase(board.profiles.begin());
    board.localPlayerId = NewProfileId();
    board.profiles.push_back({board.localPlayerId, PlayerName(), 0});
  }
  // Written even when the profile already existed, because the result of this write decides the
  // sign-in.
  const std::string error = board.Write(file_);
  if (!error.empty()) eng::Debug::Log("games service: cannot sign in: " + error);
  signedIn_ = error.empty();
  playerId_ = signedIn_ ? board.localPlayerId : "";
  if (done) done(signedIn_);
}

void LocalGamesService::ReportScore(std::int64_t score, const std::string&, std::function<void(bool)> done) {
  bool accepted = false;
  if (signedIn_ && score >= 0) {
    LocalLeaderboard board = LocalLeaderboard::Read(file_);
    LocalProfile* me = board.Find(playerId_);
    if (!me) {
      // The file was replaced or reset since the sign-in: this player comes back.
      board.localPlayerId = playerId_;
      if (board.profiles.size() >= LocalLeaderboard::kMaxProfiles) board.profiles.erase(board.profiles.begin());
      board.profiles.push_back({playerId_, "", 0});
      // Taken only after push_back, which may move the profiles in memory. The empty name and zero
      // total are filled in just below.
      me = &board.profiles.back();
    }
    // A lower report leaves the total alone: 500 kept and 300 reported stays 500. The name is
    // renewed either way.
    me->totalScore = std::max(me->totalScore, score);
    me->name = PlayerName();
    const std::string error = board.Write(file_);
    if (!error.empty()) eng::Debug::Log("games service: the score was not kept: " + error);
    accepted = error.empty();
  }
  if (done) done(accepted);
}

void LocalGamesService::ShowLeaderboard(const std::string&) {
  // Without this check, a second request would stack another copy of the screen.
  if (!eng::SceneManager::IsSceneLoaded(kLeaderboardScene))
    eng::SceneManager::LoadScene(kLeaderboardScene, eng::LoadSceneMode::Additive);
}

// ---- the component ----

GPGService* GPGService::Create() {
  eng::GameObject* go = eng::GameObject::Create("GPGService");
  // Tells whether the object still exists after AddComponent; if it does not, `service` would
  // dangle, so the caller gets null.
  const eng::Ref<eng::GameObject> alive(go);
  auto* service = go->AddComponent<GPGService>();
  return alive ? service : nullptr;
}

void GPGService::Awake() {
  if (!eng::ClaimSingleInstance(gpgService, this)) return;
  // The hooks look the instance up at each call instead of capturing `this`, so a call after it
  // has gone does nothing.
  Equipment::onReportTotalScore = [](std::int64_t score) {
    if (GPGService* s = gpgService.get()) s->ReportTotalScore(score);
  };
  ManageMainScene::onShowLeaderboard = [] {
    if (GPGService* s = gpgService.get()) s->GetFullLeaderboardData();
  };
}

void GPGService::Start() {
  if (gpgService.get() != this) return;
  leaderboardTotalScoresID = kTotalScoresLeaderboard;
  service_ = makeService ? makeService() : std::make_unique<LocalGamesService>(LocalGamesService::DefaultFile());
  service_->Activate();
  // Comes after service_ is set, since SingInSocial does nothing without one; false keeps the
  // leaderboard from opening at start.
  SingInSocial(false);
}

void GPGService::OnDestroy() {
  // An instance that is not the registered one must not clear the hooks of the one that is.
  if (gpgService.get() != this) return;
  gpgService.reset();
  Equipment::onReportTotalScore = nullptr;
  ManageMainScene::onShowLeaderboard = nullptr;
}

void GPGService::OnApplicationQuit() {
  if (gpgService.get() == this) gpgService.reset();
}

void GPGService::SingInSocial(bool fromLeaderboardButton) {
  if (!service_) return;
  // The answer may come after this component is destroyed, so the callback tests this reference
  // before using it.
  const eng::Ref<GPGService> self(this);
  service_->Authenticate([self, fromLeaderboardButton](bool success) {
    if (success && fromLeaderboardButton && self) self->GetFullLeaderboardData();
  });
}

void GPGService::ReportTotalScore(std::int64_t score) {
  if (!service_) return;
  // The callback captures only the score, so it does not depend on this component still existing.
  service_->ReportScore(score, leaderboardTotalScoresID, [score](bool success) {
    Analytics::LogEvent(success ? "report_score" : "report_score_error", {{"score", static_cast<long long>(score)}});
  });
}

void GPGService::GetFullLeaderboardData() {
  if (service_) service_->ShowLeaderboard(leaderboardTotalScoresID);
}
