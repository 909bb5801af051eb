// The games service: sign-in and the score reports with their events, the
// local leaderboard file (round trip, ranks, broken and hostile files), and
// the analytics service's start-up and its log of today.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <eng/core.h>
#include <nlohmann/json.hpp>

#include "Managers/EstadoJuego.h"
#include "Services/Analytics.h"
#include "Services/AnalyticsInitializer.h"
#include "Services/GPGService.h"
#include "support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so an absent log shows up
// later as zero lines or a failed parse.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a reset engine, a data folder of its own and a player named Ariadna, and
// collects warnings and errors in vectors the tests can inspect.
class GamesServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    Analytics::Clear();
    // The sink captures `this`, so it must not outlive the fixture; the one it replaces is kept
    // for TearDown to put back.
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view m) {
      if (level == eng::LogLevel::Warning) warnings.emplace_back(m);
      if (level == eng::LogLevel::Error) errors.emplace_back(m);
    });
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    // Set before the component is created, so the path already points at the test's own folder
    // when the component comes up.
    EstadoJuego::persistentDataPath = folder.path().string();
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    // The sign-in uses this name for the player's profile on the local board.
    state->equipment.playerName = "Ariadna";
  }
  void TearDown() override {
    // Runs while the test's sink is still installed, so messages from tearing down the engine also
    // land in the vectors.
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    eng::Debug::SetSink(previousSink_);
  }
  std::filesystem::path File() const { return folder.path() / "games_service.json"; }
  // The component started, as the first scene makes it.
  GPGService* StartService() {
    GPGService* s = GPGService::Create();
    // By the end of this frame the service has been activated and the silent sign-in answered, so
    // callers can look at the outcome at once.
    eng::Engine::RunFrames(1);
    return s;
  }
  // Turns each event into its name and score, such as "report_score 120". An event without a score
  // gets "-", so it still shows up in a comparison.
  std::vector<std::string> EventsWithScores() const {
    std::vector<std::string> out;
    for (const AnalyticsEvent& e : Analytics::events()) out.push_back(e.name + " " + e.Parameter("score").value_or("-"));
    return out;
  }

  testsupport::OwnDataFolder folder{"vellmora-games"};
  EstadoJuego* state = nullptr;
  std::vector<std::string> warnings, errors;

 private:
  eng::Debug::Sink previousSink_;
};

TEST_F(GamesServiceTest, SignedInReportsAreKeptAndLogged) {
  GPGService* s = StartService();
  EXPECT_EQ(s->leaderboardTotalScoresID, "total_scores");
  // With no makeService set by the test, the component uses the service that keeps its board in a
  // local file. The cast is needed because signedIn is asked of that class.
  auto* local = dynamic_cast<LocalGamesService*>(s->service());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->signedIn());

  state->equipment.AddExp(120);  // Equipment.AddExp reports the new total
  state->equipment.AddExp(30);
  // The events carry the running total, 120 and then 120 + 30 = 150, not the points just gained.
  EXPECT_EQ(EventsWithScores(), (std::vector<std::string>{"report_score 120", "report_score 150"}));
  // Read from disk instead of asking the service, which proves that the report reached the file.
  const LocalLeaderboard board = LocalLeaderboard::Read(File());
  const LocalProfile* me = board.Find(board.localPlayerId);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->totalScore, 150);
  EXPECT_EQ(me->name, "Ariadna");
  // A lower total (a new game) is accepted; the board keeps the best.
  s->ReportTotalScore(40);
  EXPECT_EQ(Analytics::events().back().name, "report_score");
  EXPECT_EQ(LocalLeaderboard::Read(File()).Find(board.localPlayerId)->totalScore, 150);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(GamesServiceTest, SignedOutReportsAreSentAndLoggedAsErrors) {
  // The data folder cannot take the profile: the sign-in fails, silently.
  std::filesystem::remove_all(folder.path());
  // With a plain file at the folder's path, nothing can be created beneath it.
  std::ofstream(folder.path()) << "a file where the folder should be";
  GPGService* s = StartService();
  EXPECT_FALSE(dynamic_cast<LocalGamesService*>(s->service())->signedIn());
  // A failed sign-in leaves neither an event nor an error behind; only the later report does.
  EXPECT_TRUE(Analytics::events().empty());
  EXPECT_TRUE(errors.empty());

  state->equipment.AddExp(75);
  // The report goes out even though nobody is signed in. Its refusal changes the event's name,
  // while the score is logged as usual.
  EXPECT_EQ(EventsWithScores(), (std::vector<std::string>{"report_score_error 75"}));
  // Takes away the file put at the folder's path, before the fixture cleans up.
  std::filesystem::remove(folder.path());
}

// A service of the test's own: what was asked of it, and its answers.
struct ScriptedService : GamesService {
  // Both answers are read at the moment of the call, so a test can change them while the service
  // is in use.
  bool signIn = true;
  bool accept = true;
  // Belongs to the test, which reads the calls from it in the order they were made.
  std::vector<std::string>* asked;
  explicit ScriptedService(std::vector<std::string>* a) : asked(a) {}
  void Activate() override { asked->push_back("activate"); }
  // Calls `done` before returning, so a test sees the outcome without running more frames.
  void Authenticate(std::function<void(bool)> done) override {
    asked->push_back("sign in");
    done(signIn);
  }
  void ReportScore(std::int64_t score, const std::string& id, std::function<void(bool)> done) override {
    asked->push_back("report " + std::to_string(score) + " to " + id);
    done(accept);
  }
  void ShowLeaderboard(const std::string& id) override { asked->push_back("show " + id); }
};

TEST_F(GamesServiceTest, SignInFromTheLeaderboardButtonOpensTheBoard) {
  struct Case {
    bool signIn;
    bool fromButton;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {true, false, {"sign in"}},
      {true, true, {"sign in", "show total_scores"}},
      {false, true, {"sign in"}},  // a failed sign-in shows nothing
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    // Must be set before StartService, since the component obtains its service from this factory.
    GPGService::makeService = [&] {
      auto service = std::make_unique<ScriptedService>(&asked);
      service->signIn = c.signIn;
      return service;
    };
    GPGService* s = StartService();
    EXPECT_EQ(asked, (std::vector<std::string>{"activate", "sign in"}));  // the silent sign-in at start
    // Forgets the calls made at start, so the comparison below covers only SingInSocial.
    asked.clear();
    s->SingInSocial(c.fromButton);
    EXPECT_EQ(asked, c.asked);
    // Only one GPGService is kept at a time, so this one has to go at once. Otherwise the next
    // pass would hold on to it, and to its old answers, instead of using the new factory.
    eng::DestroyImmediate(s->gameObject());
  }
  // Neither signing in nor showing the board counts as an analytics event.
  EXPECT_TRUE(Analytics::events().empty());
}

TEST_F(GamesServiceTest, TheServiceAnswerPicksTheEvent) {
  std::vector<std::string> asked;
  ScriptedService* scripted = nullptr;
  GPGService::makeService = [&] {
    auto service = std::make_unique<ScriptedService>(&asked);
    // Taken before ownership leaves with the return value. The test keeps this plain pointer only
    // to change the answer later.
    scripted = service.get();
    return service;
  };
  GPGService* s = StartService();
  // This score is above 4294967295, the largest unsigned 32-bit value; squeezed into 32 bits it
  // would arrive as 705032704.
  s->ReportTotalScore(5000000000LL);  // 64-bit scores travel whole
  scripted->accept = false;
  s->ReportTotalScore(5000000001LL);
  EXPECT_EQ(asked.back(), "report 5000000001 to total_scores");
  EXPECT_EQ(EventsWithScores(), (std::vector<std::string>{"report_score 5000000000", "report_score_error 5000000001"}));
}

TEST_F(GamesServiceTest, OneInstanceKeptAcrossScenes) {
  GPGService* first = GPGService::Create();
  // The second creation must give way to the first: the static handle stays on the first instance,
  // and a search finds just one.
  GPGService::Create();
  EXPECT_EQ(GPGService::gpgService.get(), first);
  EXPECT_EQ(eng::FindObjectsOfType<GPGService>().size(), 1u);
  eng::Engine::Quit();
  // After Quit the static handle must test as empty instead of still naming the old instance.
  EXPECT_FALSE(GPGService::gpgService);
}

TEST_F(GamesServiceTest, TheFileRoundTripsAndRanks) {
  LocalLeaderboard board;
  // Has to name one of the profiles below, because Read refuses a file whose player is not among
  // them.
  board.localPlayerId = "p00000000000000b2";
  // The list mixes a name beyond ASCII, a tie at 1500 and an empty name with a score of 0, all of
  // which must survive the trip.
  board.profiles = {{"p00000000000000a1", "Bruno", 900},
                    {"p00000000000000b2", "Ñandú ✌", 1500},
                    {"p00000000000000c3", "Carla", 1500},
                    {"p00000000000000d4", "", 0}};
  // Write returns an error text, so an empty string means success.
  ASSERT_EQ(board.Write(File()), "");
  const LocalLeaderboard back = LocalLeaderboard::Read(File());
  EXPECT_EQ(back.localPlayerId, board.localPlayerId);
  ASSERT_EQ(back.profiles.size(), 4u);
  // Compared position by position: the file keeps the stored order, which is not the order of
  // rank.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.profiles[i].id, board.profiles[i].id);
    EXPECT_EQ(back.profiles[i].name, board.profiles[i].name);
    EXPECT_EQ(back.profiles[i].totalScore, board.profiles[i].totalScore);
  }
  // Best first; a tie goes by name.
  EXPECT_EQ(back.RankOf("p00000000000000c3"), 1);
  // Carla and Ñandú both have 1500, and C sorts before Ñ, so they take ranks 1 and 2 instead of
  // sharing one. Bruno's 900 comes third, which puts the empty name at 4.
  EXPECT_EQ(back.RankOf("p00000000000000b2"), 2);
  EXPECT_EQ(back.RankOf("p00000000000000d4"), 4);
  // Ranks start at 1, which leaves 0 to say that the id is not on the board.
  EXPECT_EQ(back.RankOf("p0000000000000000"), 0);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(GamesServiceTest, BrokenOrHostileFilesStartOverWithAWarning) {
  // A sound file. Its first 40 characters make the "cut short" case, where nothing but the missing
  // end is wrong.
  const std::string good = R"({"localPlayerId":"p00000000000000a1","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":5}]})";
  struct Case {
    const char* name;
    std::string text;
  };
  // Some cases sit right at a limit: 18446744073709551615 is 2^64 - 1, which fits an unsigned
  // 64-bit number but not a signed one, and the last text is a single byte over kMaxFileBytes.
  // Others are valid JSON that breaks a rule of the board, such as an id used twice.
  const Case cases[] = {
      {"cut short", good.substr(0, 40)},
      {"a list", "[1,2,3]"},
      {"no profiles", R"({"localPlayerId":""})"},
      {"a negative score", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":-5}]})"},
      {"a score past 64 bits", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":18446744073709551615}]})"},
      {"a fractional score", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":1.5}]})"},
      {"a name too long", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":")" + std::string(65, 'x') + R"(","totalScore":1}]})"},
      {"an id of another shape", R"({"localPlayerId":"","profiles":[{"id":"../../etc","name":"A","totalScore":1}]})"},
      {"an unknown field", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":1,"x":0}]})"},
      {"the same profile twice", R"({"localPlayerId":"","profiles":[{"id":"p00000000000000a1","name":"A","totalScore":1},{"id":"p00000000000000a1","name":"B","totalScore":2}]})"},
      {"the player names no profile", R"({"localPlayerId":"p00000000000000ff","profiles":[]})"},
      {"too large", std::string(LocalLeaderboard::kMaxFileBytes + 1, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the pass before set aside; otherwise the count of damaged files below would grow
    // with each case.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry);
    warnings.clear();
    // The unnamed stream closes at the end of this statement, so the text is on disk before Read
    // opens the file.
    std::ofstream(File()) << c.text;
    const LocalLeaderboard board = LocalLeaderboard::Read(File());
    EXPECT_TRUE(board.profiles.empty());
    EXPECT_TRUE(board.localPlayerId.empty());
    // Must stop the test on a mismatch, because the next line reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("starts over"), std::string::npos) << warnings[0];
    // The broken file is kept aside, not lost.
    EXPECT_FALSE(std::filesystem::exists(File()));
    int aside = 0;
    // rfind with position 0 tests only whether the name starts with the prefix, so the rest of the
    // name is left open. Each match adds 1.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      aside += entry.path().filename().string().rfind("games_service.json.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
  }
  // Signing in over a broken file makes a fresh profile.
  std::ofstream(File()) << "{nonsense";
  GPGService* s = StartService();
  EXPECT_TRUE(dynamic_cast<LocalGamesService*>(s->service())->signedIn());
  const LocalLeaderboard fresh = LocalLeaderboard::Read(File());
  ASSERT_EQ(fresh.profiles.size(), 1u);
  EXPECT_EQ(fresh.profiles[0].name, "Ariadna");
}

TEST_F(GamesServiceTest, AFifoIsRefusedWithoutBlocking) {
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a plain open in Read would hang the test.
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  const LocalLeaderboard board = LocalLeaderboard::Read(File());
  EXPECT_TRUE(board.profiles.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_fifo(File()));  // left where it is
}

// ---- analytics start-up ----

TEST_F(GamesServiceTest, AnalyticsStartsTheLogOfToday) {
  Analytics::LogEvent("before_start");  // kept, but there is no log yet
  eng::GameObject::Create("Init")->AddComponent<AnalyticsInitializer>();
  // The initializer does its work in this frame; the log folder exists and `app` is set once it
  // ends.
  eng::Engine::RunFrames(1);
  ASSERT_TRUE(Analytics::app);
  const std::filesystem::path logs = folder.path() / "analytics";
  EXPECT_TRUE(std::filesystem::is_directory(logs));

  // 2026-03-02 23:59:59 and 2026-03-03 00:00:01 local time: two days, two files.
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026.
  day.tm_year = 126;
  day.tm_mon = 2;
  day.tm_mday = 2;
  day.tm_hour = 23;
  day.tm_min = 59;
  day.tm_sec = 59;
  // Lets mktime work out whether daylight saving applies. A wrong fixed value could shift the time
  // by an hour and, this close to midnight, the date as well.
  day.tm_isdst = -1;
  const auto lateEvening = std::chrono::system_clock::from_time_t(std::mktime(&day));
  Analytics::clock = [&] { return lateEvening; };
  Analytics::LogEvent("report_score", {{"score", 1200}});
  // The quote and the line break must be escaped in the log, or this event would spill over two
  // lines and the parse below would fail.
  Analytics::LogEvent("share_action", {{"share_result", "Shared"}, {"share_target", "a\"b\nc"}});
  // Two seconds after 23:59:59 is 00:00:01 of the next day, which moves the event to another file.
  Analytics::clock = [&] { return lateEvening + std::chrono::seconds(2); };
  Analytics::LogEvent("leaderboard_clicked");

  const std::string first = Slurp(logs / "2026-03-02.jsonl");
  const std::string second = Slurp(logs / "2026-03-03.jsonl");
  std::vector<nlohmann::json> lines;
  std::istringstream in(first);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);  // one event per line; nothing from before the start
  EXPECT_EQ(lines[0]["event"], "report_score");
  EXPECT_EQ(lines[0]["parameters"]["score"], 1200);  // a number stays a number
  EXPECT_EQ(lines[1]["parameters"]["share_target"], "a\"b\nc");
  // Only the length is checked, since the UTC hour depends on the machine's time zone: 10 for the
  // date, 8 for the time, plus T and Z make 20.
  EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 20u);  // 2026-03-02T22:59:59Z in UTC
  // Parsing the whole text at once also shows that the second file holds a single event, as a
  // second line would make the parse fail.
  EXPECT_EQ(nlohmann::json::parse(second)["event"], "leaderboard_clicked");
  // Four names: the three logged after the start and "before_start", which is kept in memory
  // though it is in neither file.
  EXPECT_EQ(Analytics::eventNames().size(), 4u);
}

TEST_F(GamesServiceTest, AnalyticsThatCannotStartLogsTheErrorLine) {
  // The override points at a path that the next line fills with a plain file, so the log folder
  // cannot be made there.
  AnalyticsInitializer::folderOverride = folder.path() / "taken";
  std::ofstream(folder.path() / "taken") << "a file where the folder goes";
  eng::GameObject::Create("Init")->AddComponent<AnalyticsInitializer>();
  eng::Engine::RunFrames(1);
  EXPECT_FALSE(Analytics::app);
  EXPECT_EQ(errors, (std::vector<std::string>{"Could not resolve all analytics dependencies: UnavailableMissing"}));
  Analytics::LogEvent("still_logged");
  // Events are still collected in memory when the start has failed, so callers of LogEvent need
  // not check `app` first.
  EXPECT_EQ(Analytics::eventNames(), std::vector<std::string>{"still_logged"});
}

}  // namespace
