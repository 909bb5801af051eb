/*
 * Loads, unloads and resets scenes through SceneManager and checks what survives, what is
 * destroyed and in which order the notices arrive. The fixture registers small scene builders and
 * subscribes to the loaded and unloaded events, which write into one shared list of lines. Tests
 * compare that list whole, so a change in the order of teardown, notice and load shows up as a
 * failure. Calls made outside a frame take effect before they return, while those made from a
 * component's Update wait for the end of the frame.
 */
#include "fixture.h"

using namespace eng;
using Lines = std::vector<std::string>;

class ScenesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Each builder makes one root named after its scene, such as "MainSceneRoot", so a test can
    // tell by name whether the scene's objects exist. The lambda copies `n` because it runs long
    // after the loop variable is gone.
    for (const char* n : {"MainScene", "CanvasWarriorsScene", "GameScene"})
      SceneManager::Register(n, [n](Scene&) { GameObject::Create(std::string(n) + "Root"); });
    SceneManager::sceneLoaded().Add([this](Scene& s, LoadSceneMode m) {
      notices.push_back("loaded " + s.name() + (m == LoadSceneMode::Additive ? " additive" : ""));
    });
    SceneManager::sceneUnloaded().Add([this](Scene& s) { notices.push_back("unloaded " + s.name()); });
  }
  // Tests may add their own lines here, which places an object's callbacks among the scene
  // notices.
  Lines notices;
};

TEST_F(ScenesTest, SingleLoadReplacesScenesButKeepsObjectsMarkedToStay) {
  SceneManager::LoadScene("MainScene");
  // A Ref turns false once its object is destroyed, so it can be tested after the load where a raw
  // pointer could not.
  Ref<GameObject> menuRoot(GameObject::FindByName("MainSceneRoot"));
  GameObject* keeper = GameObject::Create("Keeper");
  DontDestroyOnLoad(keeper);
  SceneManager::LoadScene("CanvasWarriorsScene", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  SceneManager::LoadScene("GameScene");
  EXPECT_FALSE(menuRoot);
  EXPECT_TRUE(Ref<GameObject>(keeper));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
  // The additive load unloads nothing; the single load first takes down both scenes, in the order
  // they were loaded, then announces its own.
  EXPECT_EQ(notices, (Lines{"loaded MainScene", "loaded CanvasWarriorsScene additive", "unloaded MainScene",
                            "unloaded CanvasWarriorsScene", "loaded GameScene"}));
}

TEST_F(ScenesTest, LoadAskedForDuringAFrameHappensAtItsEnd) {
  struct Loader : Component {
    Lines* notices;
    explicit Loader(Lines* n) : notices(n) {}
    void Update() override {
      // Asks on the first frame only, so a later frame cannot queue a second load.
      if (Time::frameCount() != 1) return;
      SceneManager::LoadScene("GameScene");
      notices->push_back("asked");
    }
    void OnDestroy() override { notices->push_back("loader destroyed"); }
  };
  SceneManager::LoadScene("MainScene");
  GameObject::Create("Loader")->AddComponent<Loader>(&notices);
  // Drops the notice of the set-up load, leaving what the frame itself causes.
  notices.clear();
  Frame();
  // "asked" comes first because LoadScene returned before anything was torn down. The loader goes
  // with MainScene, and its OnDestroy runs before that scene's unloaded notice.
  EXPECT_EQ(notices, (Lines{"asked", "loader destroyed", "unloaded MainScene", "loaded GameScene"}));
}

TEST_F(ScenesTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  SceneManager::SetAsyncLoadFrames(3);
  auto op = SceneManager::LoadSceneAsync("GameScene");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    Frame();
    progress.push_back(op->progress());
  }
  // Three load frames share the 0.9 that can be reached before activation, so each adds 0.3: 0.3
  // after the first, 0.9 after the third, and no more while activation is held back.
  EXPECT_FLOAT_EQ(progress[0], 0.3f);
  EXPECT_FLOAT_EQ(progress[2], 0.9f);
  // EXPECT_FLOAT_EQ accepts a value a few bits below 0.9f, which would fail a plain >= comparison,
  // so that is checked separately.
  EXPECT_GE(progress[2], 0.9f);  // the test every loading screen makes
  EXPECT_FLOAT_EQ(progress[4], 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(SceneManager::IsSceneLoaded("GameScene"));
  op->allowSceneActivation = true;
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_TRUE(SceneManager::IsSceneLoaded("GameScene"));
}

TEST_F(ScenesTest, ARoutineCanAwaitAnAsyncLoad) {
  struct Waiter : Component {};
  GameObject* keeper = GameObject::Create("K");
  DontDestroyOnLoad(keeper);
  auto* w = keeper->AddComponent<Waiter>();
  bool done = false;
  // The coroutine reaches `done` through the lambda object, not through a copy in its own frame,
  // so `r` must stay alive until the routine has finished.
  auto r = [&]() -> Routine {
    co_await SceneManager::LoadSceneAsync("CanvasWarriorsScene", LoadSceneMode::Additive);
    // Records whether the scene is loaded at the moment the routine resumes; resuming too early
    // would leave this false.
    done = SceneManager::IsSceneLoaded("CanvasWarriorsScene");
  };
  w->StartCoroutine(r());
  Engine::RunFrames(3);
  EXPECT_FALSE(done);
  Engine::RunFrames(2);
  EXPECT_TRUE(done);
}

TEST_F(ScenesTest, UnloadByNameSendsTheNoticeWithTheName) {
  SceneManager::LoadScene("MainScene");
  SceneManager::LoadScene("CanvasWarriorsScene", LoadSceneMode::Additive);
  Ref<GameObject> screen(GameObject::FindByName("CanvasWarriorsSceneRoot"));
  auto op = SceneManager::UnloadSceneAsync("CanvasWarriorsScene");
  ASSERT_TRUE(op);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(screen);
  EXPECT_EQ(notices.back(), "unloaded CanvasWarriorsScene");
  EXPECT_TRUE(SceneManager::IsSceneLoaded("MainScene"));
}

TEST_F(ScenesTest, UnknownScenesAreLoggedNotFatal) {
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(ScenesTest, ObjectsMadeByABuilderAwakeAfterTheWholeSceneExists) {
  struct FindsSibling : Component {
    bool found = false;
    // True only if Awake waits for the builder to finish, since "Later" is created after this
    // component is added.
    void Awake() override { found = GameObject::FindByName("Later") != nullptr; }
  };
  SceneManager::Register("Built", [](Scene&) {
    GameObject::Create("First")->AddComponent<FindsSibling>();
    GameObject::Create("Later");
  });
  SceneManager::LoadScene("Built");
  EXPECT_TRUE(FindObjectOfType<FindsSibling>()->found);
  EXPECT_EQ(SceneManager::GetSceneByName("Built")->GetRootGameObjects().size(), 2u);
}

// What a scene's objects do while it goes away (unload a scene, load one) is
// queued, not carried out inside the unload: no scene is torn down twice.
TEST_F(ScenesTest, ScenesAskedToUnloadWhileAnotherUnloadsGoAfterIt) {
  struct UnloadsOnDestroy : Component {
    std::string scene;
    explicit UnloadsOnDestroy(std::string s) : scene(std::move(s)) {}
    void OnDestroy() override { SceneManager::UnloadSceneAsync(scene); }
  };
  SceneManager::Register("Overlay", [](Scene&) {
    // Unloads its own scene, and the menu below, when it is torn down.
    GameObject::Create("OverlayRoot")->AddComponent<UnloadsOnDestroy>("Overlay");
    GameObject::Create("OverlayOther")->AddComponent<UnloadsOnDestroy>("CanvasWarriorsScene");
  });
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "replaced by a single load" : "unloaded by name");
    notices.clear();
    // A single load, so whatever the previous pass left loaded is replaced and both passes start
    // from the same three scenes.
    SceneManager::LoadScene("MainScene");
    SceneManager::LoadScene("CanvasWarriorsScene", LoadSceneMode::Additive);
    SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
    notices.clear();
    if (single) {
      SceneManager::LoadScene("GameScene");
      // Each scene is announced once, although the overlay's objects ask again for the unload of
      // two of them during the teardown.
      EXPECT_EQ(notices, (Lines{"unloaded MainScene", "unloaded CanvasWarriorsScene", "unloaded Overlay",
                                "loaded GameScene"}));
    } else {
      auto op = SceneManager::UnloadSceneAsync("Overlay");
      ASSERT_NE(op, nullptr);
      EXPECT_TRUE(op->isDone());
      // The menu's unload, asked for in the middle of the overlay's, follows it but still
      // completes before the outer call returns.
      EXPECT_EQ(notices, (Lines{"unloaded Overlay", "unloaded CanvasWarriorsScene"}));
      EXPECT_EQ(SceneManager::sceneCount(), 1);
    }
  }
}

TEST_F(ScenesTest, AResetIgnoresTheUnloadsAndLoadsItsObjectsAskFor) {
  struct AsksOnDestroy : Component {
    void OnDestroy() override {
      SceneManager::UnloadSceneAsync("Overlay");
      SceneManager::LoadScene("GameScene");
    }
  };
  SceneManager::Register("Overlay", [](Scene&) { GameObject::Create("OverlayRoot")->AddComponent<AsksOnDestroy>(); });
  SceneManager::LoadScene("MainScene");
  SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
  Engine::Reset();
  EXPECT_EQ(SceneManager::sceneCount(), 0);
  // Gives a load left in the queue the chance to run; without this step the check below would pass
  // even if the request had outlived the reset.
  Engine::Step(1.0 / 60);
  EXPECT_EQ(GameObject::FindByName("GameSceneRoot"), nullptr);
}
