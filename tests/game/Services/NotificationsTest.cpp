// The reminders: when each is due, what pausing, resuming and quitting do,
// their texts, and the desktop's timers (argument vectors, the fallback).
#include <gtest/gtest.h>

#include <eng/core.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Services/Analytics.h"
#include "Services/NotifcationsService.h"
#include "content/NotificationTextsFile.h"
#include "support/content.h"

namespace {

// The local clock reads one hour ahead of the server clock. Fire times are measured from
// kLocalNow, so a delay added to the server's time would show up as an error of 3600 s.
const DateTime kNow = DateTime::Utc(2026, 3, 2, 12, 0, 0);
const DateTime kLocalNow = DateTime(DateTime::Utc(2026, 3, 2, 13, 0, 0).ticks, DateTimeKind::Local);

// Notes every operation asked of the platform.
struct FakeNotifications : LocalNotifications {
  // The record outlives the fake: the service owns its FakeNotifications and may drop it on quit,
  // while the test still reads the calls through its own shared pointer.
  struct Record {
    std::vector<std::string> calls;  // "cancel", "channel <id>", "schedule <n>"
    std::vector<NotificationRecord> scheduled;
    std::vector<std::string> channels;
    // Ids that would still fire. Cancelling empties this set but leaves scheduled alone, so
    // scheduled is the history since the record was last cleared and pending the state at the
    // moment.
    std::set<int> pending;
    bool opened = false;
    int nextId = 100;
  };
  std::shared_ptr<Record> r;
  explicit FakeNotifications(std::shared_ptr<Record> rec) : r(std::move(rec)) {}

  void CancelAll() override {
    r->calls.push_back("cancel");
    r->pending.clear();
  }
  void RegisterChannel(const NotificationChannel& c) override { r->calls.push_back("channel " + c.id); }
  int Schedule(const NotificationRecord& record, const std::string& channelId) override {
    r->calls.push_back("schedule");
    r->scheduled.push_back(record);
    r->channels.push_back(channelId);
    r->pending.insert(r->nextId);
    return r->nextId++;
  }
  bool IsScheduled(int id) override { return r->pending.count(id) != 0; }
  bool OpenedFromNotification() override { return r->opened; }
};

std::int64_t SecondsAfterNow(const NotificationRecord& n) {
  return std::int64_t((n.fireTime - kLocalNow).TotalSeconds());
}

class NotificationsTest : public ::testing::Test {
 protected:
  // The engine is reset first, so that the hooks and the game state set after it belong to this
  // test. The service is not created here: tests change the state beforehand, as its texts are
  // ready once Create returns.
  void SetUp() override {
    eng::Engine::Reset();
    testsupport::UseAuthoredContent();
    // Real time stands at 0, so together with realtimeSinceGetDate = 0 no time passes after the
    // server date was taken, and the expected delays are exact.
    eng::Time::SetRealtimeSource([] { return 0.0; });
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    NotifcationsService::localNow = [] { return kLocalNow; };
    NotifcationsService::makePlatform = [this] { return std::make_unique<FakeNotifications>(platform); };
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Time::SetRealtimeSource(nullptr);
    EstadoJuego::languageOverride.clear();
  }
  // Gives the state a server date. Tests that leave this out run without a clock, and the training
  // reminder then drops out of the set.
  void SetClock() {
    state->serverTime = kNow;
    state->realtimeSinceGetDate = 0;
  }
  // Creates the service and forgets the cancel and channel calls it made. Only calls is emptied;
  // anything in scheduled stays and counts in Sets.
  NotifcationsService* Start() {
    NotifcationsService* s = NotifcationsService::Create();
    platform->calls.clear();  // what starting does is a case of its own
    return s;
  }
  // Counts sets by their first record, the one that repeats and fires after exactly 24 h. The
  // other repeating record fires after 48 h and the chest reminder does not repeat, so a set adds
  // 1 whether it holds three or four records. Cancelled sets count as well.
  int Sets() const {
    int n = 0;
    for (const auto& rec : platform->scheduled) n += rec.repeatSeconds && SecondsAfterNow(rec) == 24 * 3600;
    return n;
  }

  std::shared_ptr<FakeNotifications::Record> platform = std::make_shared<FakeNotifications::Record>();
  EstadoJuego* state = nullptr;
};

TEST_F(NotificationsTest, DelaysOfTheChestAndTrainingReminders) {
  struct Case {
    const char* name;
    bool clockSet;
    int accumulated;                    // coins in a chest of capacity 1000, income 2 per tick
    std::vector<int> trainingSecondsLeft;  // one running room each
    int bankSeconds;
    int trainingSeconds;  // 0: no training reminder
  };
  // An empty chest needs 1000 / 2 = 500 ticks, and 2500 s means 5 s per tick. With 999 coins one
  // tick is left, yet the answer is 300 s, the same floor as for a full chest. Without a clock it
  // is 10800 s. A running training gives at least 600 s, so 300 s or 1 s left both become 600,
  // while 7200 stays; a finished one gives 0.
  const Case cases[] = {
      {"no clock", false, 0, {3600}, 10800, 0},
      {"full chest", true, 1000, {}, 300, 0},
      {"empty chest, capacity 1000 at income 2", true, 0, {}, 2500, 0},
      {"almost full chest", true, 999, {}, 300, 0},
      {"training with 5 min left", true, 0, {300}, 2500, 600},
      {"training with 2 h left", true, 0, {7200}, 2500, 7200},
      {"training with 1 s left", true, 0, {1}, 2500, 600},
      {"training over", true, 0, {-60}, 2500, 0},
      {"the longest training counts", true, 0, {300, 7200, -10}, 2500, 7200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->serverTime.reset();
    if (c.clockSet) SetClock();
    state->bank = Bank{};
    state->bank.partialCollectionDate = state->bank.lastCollectionDate = kNow;
    state->bank.partialAccumulated = c.accumulated;
    for (TrainingRoom& room : state->trainingRooms) room.FreeRoom();
    for (std::size_t i = 0; i < c.trainingSecondsLeft.size(); ++i) {
      state->trainingRooms[i].idUnit = 1;
      // Places the start so that a training of 3 h has the wanted time left. With 7200 the start
      // is 1 h before kNow and the end 2 h after it; with -60 it began 3 h 1 min ago and has been
      // over for a minute.
      state->trainingRooms[i].startTime = kNow.AddHours(-3).AddSeconds(c.trainingSecondsLeft[i]);
    }
    EXPECT_EQ(NotifcationsService::SecondsToFullBank(), c.bankSeconds);
    EXPECT_EQ(NotifcationsService::SecondsToFinishAllTrainings(), c.trainingSeconds);

    *platform = {};
    // The order and fire times of one set, as scheduled by a pause.
    NotifcationsService* live = Start();
    live->SendNotifications();
    // A training delay of 0 means no record at all, not one that fires at once.
    const std::size_t expected = c.trainingSeconds > 0 ? 4 : 3;
    ASSERT_EQ(platform->scheduled.size(), expected);
    EXPECT_EQ(SecondsAfterNow(platform->scheduled[0]), 24 * 3600);
    EXPECT_EQ(SecondsAfterNow(platform->scheduled[1]), 48 * 3600);
    EXPECT_EQ(SecondsAfterNow(platform->scheduled[2]), c.bankSeconds);
    if (expected == 4) {
      EXPECT_EQ(SecondsAfterNow(platform->scheduled[3]), c.trainingSeconds);
    }
    // Both repeat every 48 h but start 24 h apart, so they take turns: one fires at 24, 72 and 120
    // h, the other at 48, 96 and 144 h, which makes one a day.
    EXPECT_EQ(platform->scheduled[0].repeatSeconds, 48 * 3600);
    EXPECT_EQ(platform->scheduled[1].repeatSeconds, 48 * 3600);
    EXPECT_FALSE(platform->scheduled[2].repeatSeconds);
    for (const std::string& channel : platform->channels) EXPECT_EQ(channel, "default_channel");
    // The service must be gone before the next case, since a second instance removes itself and
    // would not schedule.
    eng::DestroyImmediate(live->gameObject());
  }
}

TEST_F(NotificationsTest, StartingCancelsWhatIsPendingAndRegistersTheChannel) {
  platform->pending = {7};
  NotifcationsService::Create();
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"cancel", "channel default_channel"}));
  EXPECT_TRUE(platform->pending.empty());
  EXPECT_TRUE(Analytics::events().empty());
  // A second copy removes itself and asks nothing of the platform.
  NotifcationsService* first = NotifcationsService::notificationsService.get();
  NotifcationsService::Create();
  EXPECT_EQ(NotifcationsService::notificationsService.get(), first);
  EXPECT_EQ(platform->calls.size(), 2u);
}

TEST_F(NotificationsTest, OpenedFromAReminderLogsNotificationOpen) {
  platform->opened = true;
  NotifcationsService::Create();
  ASSERT_EQ(Analytics::eventNames(), std::vector<std::string>{"notification_open"});
  EXPECT_TRUE(Analytics::events()[0].parameters.empty());
}

TEST_F(NotificationsTest, PauseResumeAndQuitLeaveAtMostOneSet) {
  struct Case {
    const char* name;
    bool enabled;
    std::vector<std::string> steps;  // "pause", "resume", "quit"
    std::vector<std::string> calls;
    int sets;
  };
  // Three records: no clock is set in this test, so there is no training reminder.
  const std::vector<std::string> set = {"schedule", "schedule", "schedule"};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The last number counts the sets ever scheduled, not those pending. Pause, resume, quit gives
  // 2, but the resume cancelled the first before the quit scheduled the second. After pause, quit
  // the ids of the pause are still pending, so the quit adds nothing.
  const Case cases[] = {
      {"pause schedules, resume cancels", true, {"pause", "resume"}, join({set, {"cancel"}}), 1},
      {"a quit right after a pause does not schedule again", true, {"pause", "quit"}, set, 1},
      {"a quit after coming back schedules", true, {"pause", "resume", "quit"}, join({set, {"cancel"}, set}), 2},
      {"a quit while playing schedules", true, {"quit"}, set, 1},
      {"switched off: nothing scheduled, nothing cancelled", false, {"pause", "resume", "quit"}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new engine and a new state, as a quit ends with both instances gone. The
    // hooks are assigned again after the reset, before anything is created.
    eng::Engine::Reset();
    *platform = {};
    NotifcationsService::localNow = [] { return kLocalNow; };
    NotifcationsService::makePlatform = [this] { return std::make_unique<FakeNotifications>(platform); };
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->notificationsEnabled = c.enabled;
    Start();
    for (const std::string& step : c.steps) {
      if (step == "pause") eng::Engine::SetApplicationPaused(true);
      if (step == "resume") eng::Engine::SetApplicationPaused(false);
      if (step == "quit") eng::Engine::Quit();
    }
    EXPECT_EQ(platform->calls, c.calls);
    EXPECT_EQ(Sets(), c.sets);
    if (c.steps.back() == "quit") {
      // The quit handler lets both instances go.
      EXPECT_FALSE(NotifcationsService::notificationsService);
      EXPECT_FALSE(EstadoJuego::estadoJuego);
    }
  }
}

TEST_F(NotificationsTest, TextsInBothLanguagesWithTheirEmoji) {
  // Must precede Start, because the coin count is written into the texts when the service is
  // created.
  state->bank.levelCapacity = 2;  // capacity 3000
  NotifcationsService* s = Start();
  // The emoji are these UTF-8 bytes.
  const NotifcationsService& bytes = *s;
  EXPECT_EQ(bytes.EMOJI_VICTORY_HAND, "\xE2\x9C\x8C");
  EXPECT_EQ(bytes.EMOJI_WRAPPED_GIFT, "\xF0\x9F\x8E\x81");
  EXPECT_EQ(bytes.EMOJI_SLOT_MACHINE, "\xF0\x9F\x8E\xB0");
  EXPECT_EQ(bytes.EMOJI_MONEY_MOUTH_FACE, "\xF0\x9F\xA4\x91");
  EXPECT_EQ(bytes.EMOJI_MONEY_BAG, "\xF0\x9F\x92\xB0");
  EXPECT_EQ(bytes.EMOJI_UP_ARROW, "\xE2\xAC\x86");
  EXPECT_EQ(bytes.EMOJI_FLEXED_BICEPS, "\xF0\x9F\x92\xAA");

  const std::string v = s->EMOJI_VICTORY_HAND, g = s->EMOJI_WRAPPED_GIFT, slot = s->EMOJI_SLOT_MACHINE,
                    face = s->EMOJI_MONEY_MOUTH_FACE, bag = s->EMOJI_MONEY_BAG, up = s->EMOJI_UP_ARROW,
                    arm = s->EMOJI_FLEXED_BICEPS;
  struct Case {
    const std::string& text;
    std::string expected;
  };
  // Compared byte for byte, including the space before the line break. NOTIF_TRAINING_TEXT_ES is
  // the one text here without that space.
  const Case cases[] = {
      {s->NOTIF_DAILYREWARDS_TEXT_ES, "¡Ey! es hora de jugar " + v + " \nRecoge tu recompensa diaria " + g},
      {s->NOTIF_DAILYREWARDS_TEXT_EN, "Hey! It's gaming time " + v + " \nClaim your daily reward " + g},
      {s->NOTIF_ORACLES_TEXT_ES, "Juega a los Oráculos! " + slot + " \nPuedes conseguir muchos premios. ¡Suerte! " + g},
      {s->NOTIF_ORACLES_TEXT_EN, "Play Oracles! " + slot + " \nYou can get many prizes. Good luck! " + g},
      {s->NOTIF_BANK_TEXT_ES, "¡Clin! El cofre está lleno " + bag + " \nRecoge tus 3000 monedas! " + face},
      {s->NOTIF_BANK_TEXT_EN, "Clink! The chest is full " + bag + " \nCollect your 3000 coins! " + face},
      {s->NOTIF_TRAINING_TEXT_ES, "Los guerreros han terminado el entrenamiento " + arm + "\nContinúa mejorando tu ejército! " + up},
      {s->NOTIF_TRAINING_TEXT_EN, "The warriors have finished their training " + arm + " \nKeep upgrading your army! " + up},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);

  // The records carry the detected language (English here), the title and icons.
  for (const NotificationRecord* n : {&s->notificationDailyRewards, &s->notificationOracles, &s->notificationBank,
                                      &s->notificationTraining}) {
    EXPECT_EQ(n->title, "Vellmora");
    EXPECT_EQ(n->smallIcon, "app_icon_small");
    EXPECT_EQ(n->largeIcon, "app_icon_large");
  }
  EXPECT_EQ(s->notificationDailyRewards.text, s->NOTIF_DAILYREWARDS_TEXT_EN);
  EXPECT_EQ(s->notificationTraining.text, s->NOTIF_TRAINING_TEXT_EN);
}

TEST_F(NotificationsTest, SpanishRecordsWhenTheDetectedLanguageIsSpanish) {
  // 0 is Spanish. It is set before Start, since the records take their text from the language
  // while the service is being created.
  state->languageDetected = 0;
  NotifcationsService* s = Start();
  EXPECT_EQ(s->notificationOracles.text, s->NOTIF_ORACLES_TEXT_ES);
  EXPECT_EQ(s->notificationBank.text, s->NOTIF_BANK_TEXT_ES);
}

// The texts must follow a capacity bought while the service is running, without creating it again,
// and the next pause must schedule the new text. One level takes the chest from 1000 to 2000
// coins.
TEST_F(NotificationsTest, BuyingChestCapacityChangesTheNextChestReminder) {
  SetClock();
  state->bank.CheckInitBank(kNow);
  NotifcationsService* s = Start();
  EXPECT_NE(s->notificationBank.text.find(" 1000 coins"), std::string::npos);
  int coins = 100000;
  ASSERT_TRUE(state->bank.CapacityLevelUp(state->GetCurrentTime(), coins, state->challenges));
  EXPECT_NE(s->notificationBank.text.find(" 2000 coins"), std::string::npos);
  EXPECT_NE(s->NOTIF_BANK_TEXT_ES.find(" 2000 monedas"), std::string::npos);
  eng::Engine::SetApplicationPaused(true);
  ASSERT_EQ(platform->scheduled.size(), 3u);
  EXPECT_NE(platform->scheduled[2].text.find(" 2000 coins"), std::string::npos);
}

// ---- the desktop ----

struct Spawned {
  std::vector<std::vector<std::string>> runs;
  int result = 0;
};

class DesktopNotificationsTest : public NotificationsTest {
 protected:
  void SetUp() override {
    NotificationsTest::SetUp();
    DesktopNotifications::runProgram = [this](const std::vector<std::string>& argv) {
      spawned.runs.push_back(argv);
      return spawned.result;
    };
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel, std::string_view m) { logs.emplace_back(m); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so the old one goes back in before the fixture is
    // torn down.
    eng::Debug::SetSink(previousSink_);
    NotificationsTest::TearDown();
  }
  NotificationRecord Reminder(std::string text, int inSeconds, std::optional<std::int64_t> repeat = {}) {
    return {"Vellmora", std::move(text), "app_icon_small", "app_icon_large", kLocalNow.AddSeconds(inSeconds), repeat};
  }
  Spawned spawned;
  std::vector<std::string> logs;
  eng::Debug::Sink previousSink_;
};

TEST_F(DesktopNotificationsTest, TimersAreArgumentVectorsNeverAShell) {
  DesktopNotifications desktop({true, true}, "/opt/vellmora/bin/vellmora", "/home/p/.local/share/vellmora");
  // Text that a shell would run is one argument, as it stands.
  const std::string hostile = "Hey! $(rm -rf ~) `id`; echo \"x\" | sh\n'";
  // Fire time minus local clock gives 86400 for --on-active, and the repeat of 172800 s gives
  // --on-unit-active. The timer of the same name is stopped first, because systemd-run refuses a
  // unit name that is still loaded. Everything after -- is the command the timer will run: the
  // game itself, asked to show this title and text.
  const int id = desktop.Schedule(Reminder(hostile, 86400, 172800), "default_channel");
  EXPECT_EQ(id, 1);
  ASSERT_EQ(spawned.runs.size(), 2u);
  EXPECT_EQ(spawned.runs[0], (std::vector<std::string>{"systemctl", "--user", "stop", "vellmora-reminder-1.timer"}));
  EXPECT_EQ(spawned.runs[1],
            (std::vector<std::string>{"systemd-run", "--user", "--unit=vellmora-reminder-1", "--on-active=86400",
                                      "--on-unit-active=172800", "--timer-property=AccuracySec=1s", "--",
                                      "/opt/vellmora/bin/vellmora", "--data-dir", "/home/p/.local/share/vellmora",
                                      "--show-reminder", "Vellmora", hostile}));
  // No repeat, no data folder: those arguments are left out.
  DesktopNotifications plain({true, true}, "/usr/bin/vellmora", "");
  EXPECT_EQ(plain.TimerCommand(3, 300, Reminder("x", 300)),
            (std::vector<std::string>{"systemd-run", "--user", "--unit=vellmora-reminder-3", "--on-active=300",
                                      "--timer-property=AccuracySec=1s", "--", "/usr/bin/vellmora", "--show-reminder",
                                      "Vellmora", "x"}));
}

TEST_F(DesktopNotificationsTest, UnitNamesAreFewAndSafe) {
  DesktopNotifications desktop({true, true}, "/usr/bin/vellmora", "");
  std::set<std::string> units;
  // Schedules three times as many reminders as there are ids, so ids have to be used again. The
  // set of names must then hold exactly kMaxIds, which is what lets CancelAll reach every timer by
  // going through the names.
  for (int i = 0; i < 3 * DesktopNotifications::kMaxIds; ++i) {
    const int id = desktop.Schedule(Reminder("x", 600), "default_channel");
    units.insert(DesktopNotifications::UnitName(id));
  }
  EXPECT_EQ(units.size(), std::size_t(DesktopNotifications::kMaxIds));
  for (const std::string& unit : units)
    for (char c : unit) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << unit;
}

TEST_F(DesktopNotificationsTest, CancelAndQueryGoByUnitName) {
  DesktopNotifications desktop({true, true}, "/usr/bin/vellmora", "");
  // This object has scheduled nothing, yet every possible name is stopped: timers belong to
  // systemd and may have been left by an earlier run of the game.
  desktop.CancelAll();
  ASSERT_EQ(spawned.runs.size(), std::size_t(DesktopNotifications::kMaxIds));
  for (int id = 1; id <= DesktopNotifications::kMaxIds; ++id)
    EXPECT_EQ(spawned.runs[std::size_t(id - 1)], DesktopNotifications::StopCommand(id));
  spawned.runs.clear();
  spawned.result = 0;  // systemctl is-active: 0 while the timer is waiting
  EXPECT_TRUE(desktop.IsScheduled(2));
  spawned.result = 3;  // inactive (fired or stopped)
  EXPECT_FALSE(desktop.IsScheduled(2));
  EXPECT_EQ(spawned.runs[0],
            (std::vector<std::string>{"systemctl", "--user", "is-active", "--quiet", "vellmora-reminder-2.timer"}));
  EXPECT_FALSE(desktop.IsScheduled(0));  // no id was ever given: nothing asked
  EXPECT_EQ(spawned.runs.size(), 2u);
}

TEST_F(DesktopNotificationsTest, WithoutSessionBusOrUserServicesTheScheduleIsLoggedAndSkipped) {
  struct Case {
    DesktopNotifications::Session session;
    const char* missing;
  };
  // The first flag is the session bus, the second the user services. When both are missing, the
  // bus is the one named.
  const Case cases[] = {
      {{false, false}, "session bus"},
      {{false, true}, "session bus"},
      {{true, false}, "systemd --user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    spawned.runs.clear();
    logs.clear();
    DesktopNotifications desktop(c.session, "/usr/bin/vellmora", "");
    desktop.CancelAll();
    const int id = desktop.Schedule(Reminder("x", 2500), "default_channel");
    // Schedule still returns an id here, and asking about it must answer false without running
    // systemctl.
    EXPECT_FALSE(desktop.IsScheduled(id));
    EXPECT_TRUE(spawned.runs.empty());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(c.missing), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("2500 s"), std::string::npos) << logs[0];
  }
}

// With no factory set, reminders end as log lines. There is no clock, so a set has three records,
// and pause and quit each log a set: 3 + 3 = 6.
TEST_F(DesktopNotificationsTest, TheGameUnwiredNeverStartsAProgram) {
  NotifcationsService::makePlatform = nullptr;  // as in every test and headless run
  NotifcationsService::Create();
  eng::Engine::SetApplicationPaused(true);
  eng::Engine::Quit();
  EXPECT_TRUE(spawned.runs.empty());
  int skipped = 0;
  for (const std::string& line : logs) skipped += line.find("is not scheduled") != std::string::npos;
  EXPECT_EQ(skipped, 6);  // the pause's set, and the quit's: nothing was left pending
}

// Loading and checking are separate steps: LoadNotificationTexts takes these faulty texts without
// a problem, and CheckNotificationTexts is what reports them. Each case but the first spoils one
// field of a good file, so exactly one problem may come back.
TEST(NotificationTextsFile, ChecksMarksAndLanguages) {
  const nlohmann::json good = {
      {"dailyRewards", {{"textES", "a {EMOJI_VICTORY_HAND}"}, {"textEN", "b"}}},
      {"oracles", {{"textES", "a"}, {"textEN", "b"}}},
      {"bank", {{"textES", "{capacity} a"}, {"textEN", "b {capacity}"}}},
      {"training", {{"textES", "a"}, {"textEN", "b"}}},
  };
  struct Case {
    const char* name;
    const char* entry;
    const char* field;
    const char* text;
    const char* problem;  // "" for none
  };
  const Case cases[] = {
      {"as written", "oracles", "textEN", "b", ""},
      {"an unknown mark", "oracles", "textEN", "b {EMOJI_CASTLE}", "a brace outside"},
      {"a stray brace", "training", "textES", "a }", "a brace outside"},
      {"capacity where there is none", "oracles", "textES", "{capacity}", "has no capacity"},
      {"chest without its capacity", "bank", "textEN", "b", "exactly once"},
      {"chest with it twice", "bank", "textES", "{capacity} {capacity}", "exactly once"},
      {"a blank language", "dailyRewards", "textEN", "", "textEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json j = good;
    j[c.entry][c.field] = c.text;
    Content::GameContent content;
    Content::Problems problems;
    Content::LoadNotificationTexts(j, content, problems);
    ASSERT_TRUE(problems.empty());
    Content::CheckNotificationTexts(content, problems);
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front().ToString();
    } else {
      // One fault must give one problem: {capacity} in the oracles text is reported as such and
      // not as a stray brace on top.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].ToString().find(c.problem), std::string::npos) << problems[0].ToString();
      EXPECT_NE(problems[0].ToString().find(c.entry), std::string::npos);
    }
  }
}

}  // namespace
