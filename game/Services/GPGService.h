#pragma once
// The games service: the player is signed in silently when the game starts,
// the player's total experience is reported as the score of one leaderboard
// whenever it grows, and the leaderboard screen opens on request.
//
// On the desktop the games service is LocalGamesService: a local profile and
// leaderboard kept in <data folder>/games_service.json, shown by the
// leaderboard screen (the scene "CanvasLeaderboardScene"). A test puts its own
// service in `makeService`.
//
// Guarantees:
// - every report is sent, signed in or not; the service's answer alone picks
//   the event: "report_score" or "report_score_error", each with "score";
// - a failed sign-in shows and logs nothing; the game plays on without it;
// - a rejected report is not retried (the next gain sends the new total).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

// The games-service operations the game uses.
class GamesService {
 public:
  virtual ~GamesService() = default;
  virtual void Activate() = 0;
  // Signs the local user in; `done(true)` when signed in.
  virtual void Authenticate(std::function<void(bool success)> done) = 0;
  // Reports `score` to the leaderboard `leaderboardId`; `done(true)` when accepted.
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId,
                           std::function<void(bool success)> done) = 0;
  // Shows the leaderboard screen of `leaderboardId`.
  virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;
};

// One player of the local leaderboard.
struct LocalProfile {
  std::string id;    // "p" and 16 hex digits
  std::string name;  // the player's name when last reported
  std::int64_t totalScore = 0;  // the best total reported
};

// The local leaderboard file: the profile of this desktop's player and every
// profile kept. Reading never throws: a file that is not one written by
// Write (damaged, hostile, too large) is set aside as <file>.damaged-<time>
// with a warning and the board starts empty.
struct LocalLeaderboard {
  static constexpr std::size_t kMaxProfiles = 200;
  static constexpr std::size_t kMaxNameBytes = 64;
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 10;

  std::string localPlayerId;
  std::vector<LocalProfile> profiles;

  static LocalLeaderboard Read(const std::filesystem::path& file);
  // Written whole to a temporary file, then renamed over `file`. "" or the reason it failed.
  std::string Write(const std::filesystem::path& file) const;

  LocalProfile* Find(const std::string& id);
  const LocalProfile* Find(const std::string& id) const;
  // The profiles best first (ties by name, then id).
  std::vector<LocalProfile> Ranked() const;
  // 1 for the best; 0 when there is no such profile.
  int RankOf(const std::string& id) const;
};

class LocalGamesService : public GamesService {
 public:
  static constexpr const char* kFileName = "games_service.json";
  static constexpr const char* kLeaderboardScene = "CanvasLeaderboardScene";

  explicit LocalGamesService(std::filesystem::path file);
  // <persistent data folder>/games_service.json
  static std::filesystem::path DefaultFile();

  void Activate() override {}
  // Reads the file, makes this player's profile when there is none and writes
  // it back: signed in when that write succeeds.
  void Authenticate(std::function<void(bool)> done) override;
  // Signed out: refused. Signed in: the profile keeps the better of its total
  // and `score`, takes the player's current name, and the file is written;
  // accepted when written.
  void ReportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
  // Opens the leaderboard screen over the scene in view.
  void ShowLeaderboard(const std::string& leaderboardId) override;

  bool signedIn() const { return signedIn_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  bool signedIn_ = false;
  std::string playerId_;
};

class GPGService : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<GPGService>> gpgService;
  // Makes the games service when the component starts (the local one by default).
  static inline eng::PerRun<std::function<std::unique_ptr<GamesService>()>> makeService;
  // The id of the total-score leaderboard of the maker's account.
  static constexpr const char* kTotalScoresLeaderboard = "total_scores";

  std::string leaderboardTotalScoresID;  // set when the component starts

  static GPGService* Create();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // Signs in; on success, with fromLeaderboardButton, opens the leaderboard.
  void SingInSocial(bool fromLeaderboardButton);
  void ReportTotalScore(std::int64_t score);
  void GetFullLeaderboardData();

  GamesService* service() const { return service_.get(); }

 private:
  std::unique_ptr<GamesService> service_;
};
