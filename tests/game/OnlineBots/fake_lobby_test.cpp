// The bot pool and the fake lobbies on the engine's clock: the pool's start
// and rotation, a bot joining the player's lobby, the bot's chat, readiness
// and bookkeeping, and the rules that keep a bot lobby's bot in place.
#include <algorithm>
#include <map>
#include <optional>

#include "Online/CustomLobby/CustomFakeLobbyManager.h"
#include "bots_fixture.h"

namespace {

using D = BotPlayer::DifficultyLevel;
using MT = CustomFakeLobbyManager::MessageType;

// Runs the routines a lobby screen, a list row or the lobby manager would run.
class Runner : public eng::Component {};

class FakeLobbyTest : public BotsTest {
 protected:
  void SetUp() override {
    BotsTest::SetUp();
    SetWorld(4);
    manager = eng::GameObject::Create("CustomFakeLobbyManager")->AddComponent<CustomFakeLobbyManager>();
    runner = eng::GameObject::Create("LobbyScreen")->AddComponent<Runner>();
    manager->lobbySide.joinedLobbyCode = [this] { return joinedCode; };
    manager->lobbySide.joinFakeLobby = [this](const std::string& id) {
      joins.push_back({id, eng::Time::timeAsDouble()});
      manager->SetCurrentBot(id);
    };
    manager->lobbySide.botJoinGivenUp = [this] { ++givenUp; };
    manager->lobbySide.localPlayerNumWins = [this] { return playerWins; };
  }

  std::vector<std::shared_ptr<BotPlayer>>& Pool() { return state->botPlayers; }
  // The pool of a first lobby visit, every bot living long.
  void StartPool() {
    manager->InitBotPlayers();
    ExpireOnly({});
  }

  // Only `expired` (by pool index) are past their lifetime; the rest live long.
  void ExpireOnly(std::initializer_list<std::size_t> expired) {
    for (const auto& bot : Pool()) bot->minsOnSession = 1000;
    for (std::size_t i : expired) {
      Pool()[i]->minsOnSession = 2;
      Pool()[i]->creationDate = BotPlayer::Now() - TimeSpan::FromMinutes(3);
    }
  }
  bool InPool(const std::string& id) {
    return std::any_of(Pool().begin(), Pool().end(), [&](const auto& b) { return b->id == id; });
  }
  // The current bot's icon (the text before "-"), or "" for none.
  std::string ShownIcon() {
    const std::string message = Value(*manager->CurrentBotPlayer, "playerMessage");
    return message.substr(0, message.find('-'));
  }

  struct Join {
    std::string botId;
    double at;
  };
  CustomFakeLobbyManager* manager = nullptr;
  Runner* runner = nullptr;
  std::optional<std::string> joinedCode = "K7PQ2M";
  std::vector<Join> joins;
  int givenUp = 0;
  int playerWins = 0;
};

TEST_F(FakeLobbyTest, TheFirstLobbyVisitFillsThePoolAndLaterOnesKeepIt) {
  std::map<int, int> sizes;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    Pool().clear();
    eng::Random::InitState(seed);
    manager->InitBotPlayers();
    std::map<D, int> byDifficulty;
    for (const auto& bot : Pool()) ++byDifficulty[bot->difficulty];
    ASSERT_GE(byDifficulty[D::Easy], 2);
    ASSERT_LE(byDifficulty[D::Easy], 3);
    ASSERT_GE(byDifficulty[D::Normal], 2);
    ASSERT_LE(byDifficulty[D::Normal], 3);
    ASSERT_GE(byDifficulty[D::Hard], 1);
    ASSERT_LE(byDifficulty[D::Hard], 2);
    ++sizes[int(Pool().size())];
  }
  EXPECT_EQ(sizes.begin()->first, 5);
  EXPECT_EQ(sizes.rbegin()->first, 8);

  // Entering again keeps the same bots with fresh records.
  const std::vector<std::shared_ptr<BotPlayer>> before = Pool();
  before[0]->UpdateLobbyPlayerData("playerNumWins", "3");
  before[0]->UpdateLobbyPlayerData("playerState", "READY");
  const std::string ping = Value(*before[0], "playerPingCode");
  auto* again = eng::GameObject::Create("Again")->AddComponent<CustomFakeLobbyManager>();
  again->InitBotPlayers();
  EXPECT_EQ(Pool(), before);
  EXPECT_EQ(Value(*before[0], "playerNumWins"), "0");
  EXPECT_EQ(Value(*before[0], "playerState"), "IN_LOBBY");
  EXPECT_NE(Value(*before[0], "playerPingCode"), ping);
  EXPECT_EQ(CustomFakeLobbyManager::Instance.get(), again);

  // One fake lobby per pool bot, in pool order.
  const std::vector<FakeLobby> lobbies = again->InjectBotLobbies();
  ASSERT_EQ(lobbies.size(), Pool().size());
  for (std::size_t i = 0; i < lobbies.size(); ++i) EXPECT_EQ(lobbies[i].BotPlayer, Pool()[i]);
}

TEST_F(FakeLobbyTest, PoolOrderIsShuffled) {
  int easyFirst = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    Pool().clear();
    eng::Random::InitState(seed);
    manager->InitBotPlayers();
    easyFirst += Pool().front()->difficulty == D::Easy;
  }
  EXPECT_GT(easyFirst, 0);
  EXPECT_LT(easyFirst, 30);
}

TEST_F(FakeLobbyTest, AnExpiredBotIsReplacedAfterItsTickBySameDifficulty) {
  manager->InitBotPlayers();
  ExpireOnly({1});
  const std::size_t size = Pool().size();
  const std::shared_ptr<BotPlayer> old = Pool()[1];
  Step(29.5);
  EXPECT_TRUE(InPool(old->id));
  Step(1);  // the 30 s tick
  EXPECT_FALSE(InPool(old->id));
  EXPECT_EQ(Pool().size(), size - 1);
  EXPECT_EQ(manager->InjectBotLobbies().size(), size - 1);
  double waited = 0;
  while (Pool().size() < size && waited < 200) Step(0.1), waited += 0.1;
  EXPECT_GE(waited, 19.3);
  EXPECT_LE(waited, 119.2);
  ASSERT_EQ(Pool().size(), size);
  EXPECT_EQ(Pool().back()->difficulty, old->difficulty);
  EXPECT_NE(Pool().back()->id, old->id);
}

TEST_F(FakeLobbyTest, TwoExpiredBotsAreReplacedOneAfterTheOther) {
  manager->InitBotPlayers();
  ExpireOnly({0, 2});
  const std::string first = Pool()[0]->id, second = Pool()[2]->id;
  const std::size_t size = Pool().size();
  Step(30.5);
  EXPECT_FALSE(InPool(first));
  EXPECT_TRUE(InPool(second));  // waits for the first's replacement
  while (Pool().size() < size) Step(0.1);
  // The first's replacement and the second's removal come in the same frame.
  EXPECT_FALSE(InPool(second));
  EXPECT_EQ(Pool().size(), size);
  EXPECT_EQ(std::count_if(Pool().begin(), Pool().end(), [&](const auto& b) { return b->id == second; }), 0);
  Step(120);
  EXPECT_EQ(Pool().size(), size);
}

// A bot lobby keeps its bot: the current bot and the bot of a join under way
// are never rotated out, while every other expired bot is.
TEST_F(FakeLobbyTest, TheRotationSparesTheCurrentBotAndAJoinUnderWay) {
  manager->InitBotPlayers();
  ExpireOnly({0, 1, 2});
  const std::string current = Pool()[0]->id, joining = Pool()[1]->id, other = Pool()[2]->id;
  ASSERT_TRUE(manager->SetCurrentBot(current));
  Step(28.6);
  runner->StartCoroutine(manager->SimulateJoinFakeLobbyBehavior(joining, "K7PQ2M"));
  EXPECT_TRUE(manager->IsJoinUnderWay(joining));
  Step(1.6);  // the tick comes while the join waits (at least 2 s)
  EXPECT_TRUE(joins.empty());
  EXPECT_FALSE(InPool(other));  // the tick did run
  EXPECT_TRUE(InPool(current));
  EXPECT_TRUE(InPool(joining));
  Step(4);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].botId, joining);
  EXPECT_FALSE(manager->IsJoinUnderWay(joining));
  EXPECT_EQ(manager->CurrentBotPlayer->id, joining);
  // No longer current nor joining: the next ticks replace the first bot; the
  // joined one stays while it is current.
  Step(300);
  EXPECT_FALSE(InPool(current));
  EXPECT_TRUE(InPool(joining));
}

TEST_F(FakeLobbyTest, ABotJoinsTheSameLobbyTwoToFiveSecondsLater) {
  StartPool();
  std::vector<double> delays;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    eng::Random::InitState(seed);
    joins.clear();
    const double start = eng::Time::timeAsDouble();
    const std::string id = Pool()[seed % Pool().size()]->id;
    runner->StartCoroutine(manager->SimulateJoinFakeLobbyBehavior(id, "K7PQ2M"));
    Step(6);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].botId, id);
    delays.push_back(joins[0].at - start);
  }
  EXPECT_GE(*std::min_element(delays.begin(), delays.end()), 1.99);
  EXPECT_LE(*std::max_element(delays.begin(), delays.end()), 5.11);
  EXPECT_EQ(givenUp, 0);
}

TEST_F(FakeLobbyTest, ASimulatedJoinHappensOnlyInTheLobbyItWasStartedFor) {
  StartPool();
  const std::string id = Pool()[0]->id;
  const eng::Ref<CustomFakeLobbyManager> alive(manager);
  struct Case {
    const char* label;
    std::function<void(Runner& row)> meanwhile;
  };
  // The manager's own going comes last: nothing can run after it.
  const Case cases[] = {
      {"lobby left", [this](Runner&) { joinedCode.reset(); }},
      {"another lobby joined", [this](Runner&) { joinedCode = "ZZZZ22"; }},
      {"the row's object gone", [](Runner& row) { eng::DestroyImmediate(row.gameObject()); }},
      {"the manager gone", [this](Runner&) { eng::DestroyImmediate(manager->gameObject()); }},
  };
  for (const Case& c : cases) {
    joinedCode = "K7PQ2M";
    joins.clear();
    Runner* row = eng::GameObject::Create("Row")->AddComponent<Runner>();
    row->StartCoroutine(manager->SimulateJoinFakeLobbyBehavior(id, "K7PQ2M"));
    ASSERT_TRUE(manager->IsJoinUnderWay(id));
    Step(1);
    c.meanwhile(*row);
    Step(5);
    EXPECT_TRUE(joins.empty()) << c.label;
    EXPECT_EQ(givenUp, 0) << c.label;
    if (alive) {
      EXPECT_FALSE(alive->IsJoinUnderWay(id)) << c.label;
    }
  }
  EXPECT_FALSE(alive);
  EXPECT_FALSE(CustomFakeLobbyManager::Instance);
}

TEST_F(FakeLobbyTest, AJoinWhoseBotLeftThePoolTakesAnotherOrGivesUp) {
  StartPool();
  // The row was shown before the rotation took its bot.
  const std::vector<FakeLobby> rows = manager->InjectBotLobbies();
  const std::string gone = rows[0].BotPlayer->id;
  std::erase_if(Pool(), [&](const auto& b) { return b->id == gone; });
  EXPECT_EQ(rows[0].BotPlayer->id, gone);  // the row still shows its bot
  runner->StartCoroutine(manager->SimulateJoinFakeLobbyBehavior(gone, "K7PQ2M"));
  Step(6);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_NE(joins[0].botId, gone);
  EXPECT_TRUE(InPool(joins[0].botId));
  ASSERT_NE(manager->CurrentBotPlayer, nullptr);
  EXPECT_EQ(manager->CurrentBotPlayer->id, joins[0].botId);

  // An empty pool: no bot lobby, the lobby side hears the join gave up.
  joins.clear();
  Pool().clear();
  runner->StartCoroutine(manager->SimulateJoinFakeLobbyBehavior(gone, "K7PQ2M"));
  Step(6);
  EXPECT_TRUE(joins.empty());
  EXPECT_EQ(givenUp, 1);
}

TEST_F(FakeLobbyTest, QuickJoinPicksAPoolBotAndNoneFromAnEmptyPool) {
  EXPECT_EQ(CustomFakeLobbyManager::PickBotForQuickJoin(), nullptr);
  StartPool();
  std::set<std::string> picked;
  for (int i = 0; i < 100; ++i) {
    const std::shared_ptr<BotPlayer> bot = CustomFakeLobbyManager::PickBotForQuickJoin();
    ASSERT_NE(bot, nullptr);
    ASSERT_TRUE(InPool(bot->id));
    picked.insert(bot->id);
  }
  EXPECT_EQ(picked.size(), Pool().size());
}

TEST_F(FakeLobbyTest, SettingTheCurrentBotNeedsAPoolBot) {
  StartPool();
  manager->IsReady = true;
  EXPECT_FALSE(manager->SetCurrentBot("not-a-pool-bot"));
  EXPECT_EQ(manager->CurrentBotPlayer, nullptr);
  EXPECT_TRUE(manager->IsReady);
  EXPECT_TRUE(manager->SetCurrentBot(Pool()[2]->id));
  EXPECT_EQ(manager->CurrentBotPlayer, Pool()[2]);
  EXPECT_FALSE(manager->IsReady);
}

TEST_F(FakeLobbyTest, TheBotGetsReadyOncePerPairing) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  BotPlayer& bot = *manager->CurrentBotPlayer;
  runner->StartCoroutine(manager->SimulateBotLobbyBehavior());
  EXPECT_TRUE(manager->IsReady);
  EXPECT_EQ(Value(bot, "playerState"), "IN_LOBBY");
  Step(0.4);
  EXPECT_EQ(Value(bot, "playerState"), "IN_LOBBY");  // at least 0.5 s
  Step(12);
  EXPECT_EQ(Value(bot, "playerState"), "READY");

  // Another redraw of the same pairing does nothing.
  bot.UpdateLobbyPlayerData("playerState", "IN_LOBBY");
  runner->StartCoroutine(manager->SimulateBotLobbyBehavior());
  Step(12);
  EXPECT_EQ(Value(bot, "playerState"), "IN_LOBBY");

  // After a battle the bot is back in the lobby and gets ready again.
  manager->FinishGame(false);
  EXPECT_FALSE(manager->IsReady);
  runner->StartCoroutine(manager->SimulateBotLobbyBehavior());
  Step(12);
  EXPECT_EQ(Value(bot, "playerState"), "READY");
}

// The opening message: good luck or happy at a first meeting; after a battle
// (anyone has a win) revenge or good game. The second one is friendly.
TEST_F(FakeLobbyTest, OpeningMessagesFollowTheWins) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  struct Case {
    const char* label;
    const char* botWins;
    int playerWins;
    std::set<std::string> openings;
  };
  const Case cases[] = {{"first meeting", "0", 0, {"5", "7"}},
                        {"the bot won", "1", 0, {"0", "1"}},
                        {"the player won", "0", 2, {"0", "1"}}};
  const std::set<std::string> seconds{"1", "5", "7", "10", "11"};
  for (const Case& c : cases) {
    std::set<std::string> openings, followUps;
    int silent = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      eng::Random::InitState(seed);
      manager->FinishGame(false);
      manager->CurrentBotPlayer->UpdateLobbyPlayerData("playerNumWins", c.botWins);
      manager->CurrentBotPlayer->UpdateLobbyPlayerData("playerMessage", "");
      playerWins = c.playerWins;
      runner->StartCoroutine(manager->SimulateBotLobbyBehavior());
      std::vector<std::string> shown;
      std::string last;
      for (int f = 0; f < 120; ++f) {
        const std::string now = Value(*manager->CurrentBotPlayer, "playerMessage");
        if (now != last && !now.empty()) shown.push_back(ShownIcon());
        last = now;
        Step(0.1);
      }
      ASSERT_EQ(Value(*manager->CurrentBotPlayer, "playerState"), "READY");
      if (shown.empty()) ++silent;
      if (!shown.empty()) openings.insert(shown[0]);
      if (shown.size() > 1) followUps.insert(shown[1]);
      ASSERT_LE(shown.size(), 2u);
    }
    EXPECT_EQ(openings, c.openings) << c.label;
    for (const std::string& icon : followUps) EXPECT_TRUE(seconds.count(icon)) << c.label << " " << icon;
    EXPECT_GT(silent, 20) << c.label;  // 70 % send nothing
  }
}

TEST_F(FakeLobbyTest, OneBotMessageShowsAtATime) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  runner->StartCoroutine(manager->SendBotMessage("3"));
  const std::string shown = Value(*manager->CurrentBotPlayer, "playerMessage");
  ASSERT_EQ(shown.size(), 2u + 36u);
  EXPECT_EQ(shown.substr(0, 2), "3-");
  EXPECT_TRUE(manager->IsSpeaking);
  runner->StartCoroutine(manager->SendBotMessage("4"));  // dropped
  EXPECT_EQ(Value(*manager->CurrentBotPlayer, "playerMessage"), shown);
  Step(1.9);
  EXPECT_TRUE(manager->IsSpeaking);
  Step(0.2);
  EXPECT_FALSE(manager->IsSpeaking);
  // The same icon again is a new message; an empty one clears the key.
  runner->StartCoroutine(manager->SendBotMessage("3"));
  EXPECT_NE(Value(*manager->CurrentBotPlayer, "playerMessage"), shown);
  Step(2.1);
  runner->StartCoroutine(manager->SendBotMessage(""));
  EXPECT_EQ(Value(*manager->CurrentBotPlayer, "playerMessage"), "");
}

TEST_F(FakeLobbyTest, RepliesByThePlayersIcon) {
  struct Case {
    int icon;
    std::set<std::string> replies;  // every reply the table allows ("" none)
  };
  const std::set<std::string> random{"6", "7", "8", "9", "10", "11"};
  auto with = [](std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {int(MT::Revenge), {"", "10", "11", "0"}},       {int(MT::IconMock), {"", "10", "11", "0"}},
      {int(MT::GoodGame), with({"2"}, random)},        {int(MT::Thanks), with({"2"}, random)},
      {int(MT::WellPlayed), with({"2"}, random)},      {int(MT::GoodLuck), with({"2"}, random)},
      {int(MT::Sorry), with({"1"}, random)},           {int(MT::IconCrying), with({""}, random)},
      {int(MT::IconAngry), with({""}, random)},        {int(MT::IconHappy), {""}},
      {int(MT::IconTired), {""}},                      {int(MT::IconSurprise), {""}},
      {42, {""}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i) seen.insert(manager->GetBotResponse(MT(c.icon)));
    EXPECT_EQ(seen, c.replies) << c.icon;
  }
}

// The player's surprise passes the reply test one time in ten and then has no
// reply: only the friendly follow-up (good game, thanks, well played) comes.
TEST_F(FakeLobbyTest, ASurpriseGetsOnlyTheFriendlyFollowUp) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  std::set<std::string> shown;
  int answered = 0;
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    eng::Random::InitState(seed);
    manager->CurrentBotPlayer->UpdateLobbyPlayerData("playerMessage", "");
    runner->StartCoroutine(manager->SimulateBotLobbyResponsePlayerMessageBehavior(int(MT::IconSurprise)));
    Step(6);
    const std::string icon = ShownIcon();
    if (!icon.empty()) ++answered, shown.insert(icon);
  }
  EXPECT_GT(answered, 0);
  EXPECT_LT(answered, 40);
  for (const std::string& icon : shown) EXPECT_TRUE(icon == "1" || icon == "2" || icon == "3") << icon;
}

TEST_F(FakeLobbyTest, BookkeepingAfterABattleAndOnARealLobby) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  BotPlayer& bot = *manager->CurrentBotPlayer;
  bot.UpdateLobbyPlayerData("playerState", "READY");
  manager->IsReady = true;
  manager->FinishGame(true);  // the bot won
  EXPECT_EQ(Value(bot, "playerState"), "IN_LOBBY");
  EXPECT_EQ(Value(bot, "playerNumWins"), "1");
  EXPECT_FALSE(manager->IsReady);
  manager->FinishGame(false);
  EXPECT_EQ(Value(bot, "playerNumWins"), "1");
  bot.UpdateLobbyPlayerData("playerNumWins", "seven");  // not a number: counts as 0
  manager->FinishGame(true);
  EXPECT_EQ(Value(bot, "playerNumWins"), "1");

  const std::string ping = Value(bot, "playerPingCode");
  manager->OnUserJoinedNotFakeLobby();
  EXPECT_EQ(Value(bot, "playerNumWins"), "0");
  EXPECT_NE(Value(bot, "playerPingCode"), ping);
}

TEST_F(FakeLobbyTest, RoutinesOnOtherObjectsEndWhenTheManagerGoes) {
  StartPool();
  ASSERT_TRUE(manager->SetCurrentBot(Pool()[0]->id));
  const std::shared_ptr<BotPlayer> bot = manager->CurrentBotPlayer;
  const eng::Coroutine ready = runner->StartCoroutine(manager->SimulateBotLobbyBehavior());
  const eng::Coroutine reply =
      runner->StartCoroutine(manager->SimulateBotLobbyResponsePlayerMessageBehavior(int(MT::GoodGame)));
  eng::DestroyImmediate(manager->gameObject());
  EXPECT_FALSE(CustomFakeLobbyManager::Instance);
  Step(15);
  EXPECT_FALSE(ready.IsRunning());
  EXPECT_FALSE(reply.IsRunning());
  EXPECT_EQ(Value(*bot, "playerState"), "IN_LOBBY");
}

}  // namespace
