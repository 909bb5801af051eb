// The online asset preloading: network ids from catalog ids, which templates
// a battle loads and registers, the frozen sprites, and Clear leaving nothing
// behind (late loads included).
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/render.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/CustomFakeLobbyManager.h"
#include "Online/CustomLobby/ManageAddressablesOnline.h"
#include "Online/DisplayUnitOnline.h"
#include "Online/OnlineNetwork.h"
#include "Scriptables/Units.h"
#include "Services/AssetLoader.h"
#include "support/content.h"

namespace {

using MAO = ManageAddressablesOnline;

// The four bytes are read with the lowest first. The MD5 of "0" starts cf cd 20 84, which gives
// 0x8420cdcf, or 2216742351. Reading them in the other order would give every template a different
// network id.
TEST(OnlineNetworkIds, FirstFourBytesOfTheMd5OfTheDecimalId) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"0", 2216742351u}, {"998", 2228793498u}, {"999", 1568868023u},
      {"7", 1608782991u}, {"63", 3604721411u},  {"66", 1791464754u},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(MAO::GenerateHash(text), id) << text;
}

TEST(OnlineNetworkIds, MinionsTakeTheirOwnNumbers) {
  struct Case {
    OnlineUnitTemplates::Info onlineTemplate;
    std::uint32_t id;
  };
  // An ordinary unit gets the hash of its id, so Knight with 7 gets the value listed for "7"
  // above. A name that contains MinionOne gets the value of "998" and one with MinionTwo that of
  // "999", wherever the word stands in the name. The id is then ignored: 63 would have given
  // 3604721411.
  const Case cases[] = {
      {{"Swordsman", 0}, 2216742351u},
      {{"Knight", 7}, 1608782991u},
      {{"MinionOne", 63}, 2228793498u},
      {{"MinionTwo", 63}, 1568868023u},
      {{"MinionTwoMinionOne", 63}, 2228793498u},  // both: MinionOne wins
      {{"Big_MinionTwo_B", 5}, 1568868023u},
  };
  for (const Case& c : cases) EXPECT_EQ(MAO::ChangeGlobalObjectIdHash(c.onlineTemplate), c.id) << c.onlineTemplate.name;
}

// A lobby scene's preloading with the authored catalogs and art.
class PreloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::UseAuthoredContent();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([](eng::LogLevel, std::string_view) {});
    // These hooks are static and outlive an engine reset, so they are emptied before the component
    // that could use them is created.
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    // The helpers below dereference the catalog without checking, so a test must not go on without
    // it.
    ASSERT_NE(state->units, nullptr);
    network = eng::GameObject::Create("NetworkManager")->AddComponent<OnlineNetwork>();
    preloader = eng::GameObject::Create("ManageAddressablesOnline")->AddComponent<MAO>();
    // The callbacks read the fixture's fields when they are called, so a test can change the
    // players between two preloads without wiring anything again.
    preloader->lobbyPlayers.localPlayer = [this] { return local; };
    preloader->lobbyPlayers.remotePlayer = [this] { return remote; };
    preloader->lobbyPlayers.isBotLobby = [this] { return botLobby; };
  }
  void TearDown() override {
    // The preloader holds callbacks into this fixture, so it is destroyed while the fields they
    // read still exist.
    eng::Engine::Reset();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
  }

  // The army is text with one unit id per slot, separated by commas, and -1 for an empty slot. It
  // is stored unchecked, so tests can also build malformed armies.
  static net::PlayerRecord Player(const std::string& id, const std::string& army) {
    net::PlayerRecord p;
    p.id = id;
    p.data["playerWarriors"] = {army, net::Visibility::Member};
    return p;
  }
  // The id must be in the catalog, as the result is dereferenced straight away.
  const Unit& UnitOf(int id) const { return *state->units->GetUnitById(id); }
  std::string Online(int id) const { return UnitOf(id).unitPrefabOnlineRef; }
  std::string Frozen(int id) const { return UnitOf(id).frozenImageRef; }
  const Unit& MinionOne() const { return *state->units->unitMinionOne; }
  const Unit& MinionTwo() const { return *state->units->unitMinionTwo; }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::Engine::Step(1.0 / 60);
  }
  // Preloads and waits for it.
  std::shared_ptr<OnlinePreload> PreloadNow() {
    auto op = preloader->PreloadDynamicPlayerPrefab();
    // The wait is capped at 200 frames, so a preload that never ends comes back unfinished and
    // fails the caller's checks instead of hanging the run.
    for (int i = 0; i < 200 && !op->isDone(); ++i) Frames(1);
    return op;
  }

  // What the networking layer holds: template key -> network id.
  std::map<std::string, std::uint32_t> Registered() const {
    std::map<std::string, std::uint32_t> out;
    // With no networking layer the map is simply empty. Since it is keyed by name, two
    // registrations under one name would show as one entry.
    if (net::NetworkManager* nm = OnlineNetwork::Manager())
      for (const net::NetworkPrefab& p : nm->NetworkPrefabs()) out[p.name] = p.globalId;
    return out;
  }
  // Also false when there is no networking layer.
  static bool SameTemplatesCheck() { return OnlineNetwork::Manager() && OnlineNetwork::Manager()->forceSamePrefabs; }

  EstadoJuego* state = nullptr;
  OnlineNetwork* network = nullptr;
  MAO* preloader = nullptr;
  // An empty optional means that the lobby has no such player.
  std::optional<net::PlayerRecord> local, remote;
  bool botLobby = false;

 private:
  eng::Debug::Sink previousSink_;
};

TEST_F(PreloadTest, BothArmiesAndTheMinionsAreLoadedAndRegisteredOnce) {
  // The local army is read first, then the remote one, then the minions, and an id already seen is
  // skipped. 0,12,3 followed by 12,5,3 leaves 0, 12, 3, 5, so six templates with the two minions.
  local = Player("me", "0,12,-1,3");
  remote = Player("them", "12,5,3,-1");  // 12 and 3 stand in both armies
  std::vector<std::pair<std::string, std::size_t>> objectLoads;  // key, templates registered by then
  // Sprite loads pass through the same hook and are left out, as they don't wait for one another.
  AssetLoader::onLoadStarting = [&](const std::string& key, AssetKind kind) {
    if (kind == AssetKind::Object) objectLoads.push_back({key, Registered().size()});
  };
  auto op = preloader->PreloadDynamicPlayerPrefab();
  EXPECT_FALSE(op->isDone());
  // The layer's same-prefabs check stays off while the set is still growing and is on only once
  // the whole set is registered.
  EXPECT_FALSE(SameTemplatesCheck());
  for (int i = 0; i < 200 && !op->isDone(); ++i) Frames(1);
  ASSERT_TRUE(op->Succeeded()) << op->error();

  const std::vector<std::string> order{Online(0), Online(12), Online(3), Online(5), MinionOne().unitPrefabOnlineRef,
                                       MinionTwo().unitPrefabOnlineRef};
  EXPECT_EQ(preloader->unitsPrefabsRef, order);
  EXPECT_EQ(preloader->frozenSpritesRef,
            (std::vector<std::string>{Frozen(0), Frozen(12), Frozen(3), Frozen(5), MinionOne().frozenImageRef,
                                      MinionTwo().frozenImageRef}));
  // One after another: each load starts once the one before is registered.
  ASSERT_EQ(objectLoads.size(), order.size());
  // Load number i must find exactly i templates registered: none for the first, five for the
  // sixth.
  for (std::size_t i = 0; i < objectLoads.size(); ++i) {
    EXPECT_EQ(objectLoads[i].first, order[i]);
    EXPECT_EQ(objectLoads[i].second, i);
  }
  const std::map<std::string, std::uint32_t> ids{{Online(0), MAO::GenerateHash("0")},
                                                 {Online(12), MAO::GenerateHash("12")},
                                                 {Online(3), MAO::GenerateHash("3")},
                                                 {Online(5), MAO::GenerateHash("5")},
                                                 {MinionOne().unitPrefabOnlineRef, 2228793498u},
                                                 {MinionTwo().unitPrefabOnlineRef, 1568868023u}};
  EXPECT_EQ(Registered(), ids);
  EXPECT_EQ(preloader->GlobalObjectIds(), ids);
  EXPECT_TRUE(SameTemplatesCheck());
  // The frozen sprites arrive in the background.
  Frames(10);
  for (const std::string& ref : preloader->frozenSpritesRef) EXPECT_TRUE(preloader->loadedFrozenSprites.count(ref)) << ref;
  // The addresses are compared because the getter hands out the member itself, not a copy.
  EXPECT_EQ(&preloader->GetFrozenSprites(), &preloader->loadedFrozenSprites);
}

TEST_F(PreloadTest, WhatEachLobbyAdds) {
  struct Case {
    const char* label;
    std::optional<std::string> localArmy, remoteArmy;
    bool botLobby;
    // Ids in the order in which they are first met, without repeats.
    std::vector<int> units;  // before the two minions
  };
  // In the third case 400 has no unit and -7 is negative, so both are skipped and 4 and 9 remain;
  // the other army only repeats them. In the bot case 2 stands in both armies and is listed once,
  // at its place in the local one.
  const Case cases[] = {
      {"alone in the lobby", "4,-1,9,-1", std::nullopt, false, {4, 9}},
      {"four empty slots", "-1,-1,-1,-1", std::nullopt, false, {}},
      {"an id no unit has", "4,400,-7,9", "9,4,4,4", false, {4, 9}},
      {"a bot lobby: the bot's army twice, loaded once", "1,2,-1,-1", "2,30,31,-1", true, {1, 2, 30, 31}},
  };
  // All cases share one preloader with no Clear() between them, so the counts hold only if each
  // preload first drops what the one before registered.
  for (const Case& c : cases) {
    local = c.localArmy ? std::optional(Player("me", *c.localArmy)) : std::nullopt;
    remote = std::nullopt;
    botLobby = c.botLobby;
    std::optional<CustomFakeLobbyManager*> fake;
    if (c.botLobby) {
      auto* manager = eng::GameObject::Create("Fake")->AddComponent<CustomFakeLobbyManager>();
      manager->CurrentBotPlayer = std::make_shared<BotPlayer>(BotPlayer::DifficultyLevel::Normal);
      manager->CurrentBotPlayer->UpdateLobbyPlayerData("playerWarriors", *c.remoteArmy);
      // Read after the army has been written, because remote keeps its own copy of the record.
      remote = manager->CurrentBotPlayer->lobbyPlayer;  // what the lobby reads as the other member
    } else if (c.remoteArmy) {
      remote = Player("them", *c.remoteArmy);
    }
    auto op = PreloadNow();
    ASSERT_TRUE(op->Succeeded()) << c.label << ": " << op->error();
    std::vector<std::string> expected;
    for (int id : c.units) expected.push_back(Online(id));
    // The minions come last in every lobby; with four empty slots they are the whole list.
    expected.push_back(MinionOne().unitPrefabOnlineRef);
    expected.push_back(MinionTwo().unitPrefabOnlineRef);
    EXPECT_EQ(preloader->unitsPrefabsRef, expected) << c.label;
    EXPECT_EQ(Registered().size(), expected.size()) << c.label;
  }
}

TEST_F(PreloadTest, UnusableArmiesAndFailedLoadsEndThePreloadWithAnError) {
  struct Case {
    const char* label;
    std::optional<net::PlayerRecord> remote;
    bool thirdLoadRefused;   // the store refuses the third template's load
    std::size_t registered;  // templates registered before the failure
  };
  // A record without any army entry, as opposed to one whose text can't be read.
  net::PlayerRecord noArmy;
  noArmy.id = "them";
  // Armies that can't be read fail before anything is registered, even though the local army is
  // fine. In the last case the templates are those of units 0, 1 and 6, so refusing the third
  // leaves two registered.
  const Case cases[] = {
      {"three ids", Player("them", "1,2,3"), false, 0},
      {"a part that is no number", Player("them", "1,x,3,4"), false, 0},
      {"an empty part", Player("them", "1,,3,4"), false, 0},
      {"no army key", noArmy, false, 0},
      {"a template fails to load", Player("them", "6,-1,-1,-1"), true, 2},
  };
  for (const Case& c : cases) {
    local = Player("me", "0,1,-1,-1");
    remote = c.remote;
    int objectLoads = 0;
    AssetLoader::onLoadStarting = [&](const std::string& key, AssetKind kind) {
      if (kind != AssetKind::Object) return;
      // The count goes up only in the case that refuses a load, as the first condition cuts the
      // expression short. The exception must end up as the preload's error and not escape from the
      // frame that starts the load.
      if (c.thirdLoadRefused && ++objectLoads == 3) throw std::runtime_error("the store has no " + key);
    };
    auto op = PreloadNow();
    // PreloadNow also returns when it runs out of frames, so this tells a preload that ended with
    // an error from one that hung.
    ASSERT_TRUE(op->isDone()) << c.label;
    EXPECT_FALSE(op->Succeeded()) << c.label;
    EXPECT_FALSE(op->error().empty()) << c.label;
    // A failure doesn't take back the templates registered before it.
    EXPECT_EQ(Registered().size(), c.registered) << c.label;
    EXPECT_FALSE(SameTemplatesCheck()) << c.label;
    // The hook refers to this iteration's locals and must be gone before they are.
    AssetLoader::onLoadStarting = nullptr;
  }
}

TEST_F(PreloadTest, ClearLeavesNothingBehind) {
  local = Player("me", "0,12,-1,3");
  remote = Player("them", "5,-1,-1,-1");
  ASSERT_TRUE(PreloadNow()->Succeeded());
  // The preload is done without waiting for the sprites, so these frames let them arrive and give
  // Clear() something to release.
  Frames(10);
  ASSERT_FALSE(preloader->loadedFrozenSprites.empty());
  // Online units in the scene, one of them inactive.
  const eng::Ref<eng::GameObject> unit(eng::Instantiate(Online(12)));
  const eng::Ref<eng::GameObject> hidden(eng::Instantiate(MinionOne().unitPrefabOnlineRef));
  ASSERT_TRUE(unit && hidden);
  ASSERT_NE(unit->GetComponent<DisplayUnitOnline>(), nullptr);
  EXPECT_EQ(unit->GetComponent<DisplayUnitOnline>()->unit.id, 12);
  // Clear() has to find inactive units as well as active ones.
  hidden->SetActive(false);
  // Copied because Clear() empties both lists, and the names are needed afterwards to ask the
  // loader about each.
  const std::vector<std::string> templates = preloader->unitsPrefabsRef, sprites = preloader->frozenSpritesRef;

  preloader->Clear();
  EXPECT_FALSE(unit);
  EXPECT_FALSE(hidden);
  EXPECT_TRUE(Registered().empty());
  EXPECT_FALSE(SameTemplatesCheck());
  for (const std::string& ref : templates) EXPECT_FALSE(AssetLoader::IsLoaded(ref)) << ref;
  for (const std::string& ref : sprites) EXPECT_FALSE(AssetLoader::IsLoaded(ref)) << ref;
  EXPECT_TRUE(preloader->unitsPrefabsRef.empty());
  EXPECT_TRUE(preloader->frozenSpritesRef.empty());
  EXPECT_TRUE(preloader->loadedFrozenSprites.empty());
}

// Loads that finish after Clear() are dropped (and released): a frozen
// sprite and a template under way both.
TEST_F(PreloadTest, LoadsFinishedAfterClearAreDropped) {
  local = Player("me", "0,12,-1,3");
  auto op = preloader->PreloadDynamicPlayerPrefab();
  // Makes sure that Clear() really comes in the middle of a load; otherwise the rest of the test
  // would prove nothing.
  ASSERT_GT(AssetLoader::PendingLoads(), 0);
  const std::vector<std::string> sprites = preloader->frozenSpritesRef;
  const std::string firstTemplate = preloader->unitsPrefabsRef.front();
  preloader->Clear();
  // Clear() ends the operation at once as failed, without waiting for the loads still under way.
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->Succeeded());
  Frames(20);
  EXPECT_EQ(AssetLoader::PendingLoads(), 0);  // the loads did finish
  for (const std::string& ref : sprites) {
    // The load was started, so finding it not loaded below means that its result was let go, not
    // that it was never asked for.
    EXPECT_NE(std::find(AssetLoader::StartedLoads().begin(), AssetLoader::StartedLoads().end(), ref),
              AssetLoader::StartedLoads().end());
    EXPECT_FALSE(AssetLoader::IsLoaded(ref)) << ref;
  }
  EXPECT_TRUE(preloader->loadedFrozenSprites.empty());
  EXPECT_FALSE(AssetLoader::IsLoaded(firstTemplate));
  EXPECT_TRUE(Registered().empty());
  // Nothing further was loaded for the cleared battle.
  EXPECT_EQ(std::count(AssetLoader::StartedLoads().begin(), AssetLoader::StartedLoads().end(), Online(12)), 0);
}

TEST_F(PreloadTest, TheNextBattleStartsFromNothing) {
  local = Player("me", "0,12,-1,3");
  ASSERT_TRUE(PreloadNow()->Succeeded());
  Frames(10);
  // Clear() isn't called here: the second preload itself must drop the first battle's templates
  // and sprites, so nothing of unit 12 may remain.
  local = Player("me", "7,-1,-1,-1");
  remote = Player("them", "8,-1,-1,-1");
  ASSERT_TRUE(PreloadNow()->Succeeded());
  Frames(10);
  const std::vector<std::string> expected{Online(7), Online(8), MinionOne().unitPrefabOnlineRef,
                                          MinionTwo().unitPrefabOnlineRef};
  EXPECT_EQ(preloader->unitsPrefabsRef, expected);
  EXPECT_EQ(Registered().size(), expected.size());
  EXPECT_FALSE(Registered().count(Online(12)));
  EXPECT_FALSE(preloader->loadedFrozenSprites.count(Frozen(12)));
  EXPECT_TRUE(preloader->loadedFrozenSprites.count(Frozen(7)));
}

// The relay manager awaits the preload of the lobby's Instance.
TEST_F(PreloadTest, TheRelayAwaitsThePreloadAndHearsItsError) {
  // Serves only as a component to run the coroutines on.
  struct Await : eng::Component {};
  auto* relay = eng::GameObject::Create("Relay")->AddComponent<Await>();
  local = Player("me", "0,-1,-1,-1");
  // An empty string means success, so a different start value shows whether the routine wrote its
  // result at all.
  std::string error = "unset";
  relay->StartCoroutine(MAO::PreloadTemplates(&error));
  Frames(40);
  EXPECT_EQ(error, "");
  // Unit 0 and the two minions.
  EXPECT_EQ(Registered().size(), 3u);

  // Two parts instead of four, so the army is refused.
  local = Player("me", "0,-1");
  error = "unset";
  relay->StartCoroutine(MAO::PreloadTemplates(&error));
  Frames(5);
  EXPECT_NE(error, "");
  EXPECT_NE(error, "unset");

  // Without a networking layer nothing can be registered.
  eng::DestroyImmediate(network->gameObject());
  // The army is valid again, so the missing layer is the only reason left for the failure.
  local = Player("me", "0,-1,-1,-1");
  auto op = PreloadNow();
  EXPECT_FALSE(op->Succeeded());
  EXPECT_NE(op->error().find("networking layer"), std::string::npos) << op->error();

  eng::DestroyImmediate(preloader->gameObject());
  error = "unset";
  // With no preloading in the scene the error is already set when StartCoroutine returns; no frame
  // is run before the checks.
  relay->StartCoroutine(MAO::PreloadTemplates(&error));
  EXPECT_NE(error, "unset");
  EXPECT_NE(error, "");
}

// The relay awaits the preload: it never waits forever, even when the
// preloading goes away in the middle.
TEST_F(PreloadTest, APreloadEndsWhenItsComponentGoes) {
  local = Player("me", "0,12,-1,3");
  auto op = preloader->PreloadDynamicPlayerPrefab();
  // One frame isn't enough for four templates loaded in turn, so the component goes while the
  // preload is under way.
  Frames(1);
  ASSERT_FALSE(op->isDone());
  eng::DestroyImmediate(preloader->gameObject());
  // The test shares ownership of the operation, so it can still be read after the component is
  // gone. It must already be ended here, before another frame runs.
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->Succeeded());
  EXPECT_FALSE(MAO::Instance);
  // Gives the load that was under way time to finish; its template must not be registered any
  // more.
  Frames(20);
  EXPECT_TRUE(Registered().empty());
}

}  // namespace
