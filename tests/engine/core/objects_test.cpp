/*
 * Tests how game objects and components live, die, nest and are looked up. A test builds a small
 * tree with GameObject::Create and AddComponent, destroys or rearranges part of it, and steps time
 * with Frame or Engine::RunFrames where the effect is deferred. Results are read through Ref
 * handles, through the callback lines that Recorder writes to j, and through the messages gathered
 * in errors. A raw pointer is not cleared when its object dies, so survival is judged by a Ref.
 */
#include <algorithm>

#include "fixture.h"

using namespace eng;

class ObjectsTest : public EngineTest {};

TEST_F(ObjectsTest, HandleReadsNullOnlyOnceTheObjectIsReallyDestroyed) {
  GameObject* go = GameObject::Create("Unit");
  auto* c = go->AddComponent<Component>();
  Ref<GameObject> h(go);
  Ref<Component> hc(c);
  Destroy(go);
  EXPECT_TRUE(h) << "destroy is deferred to the end of the frame";
  Frame();
  EXPECT_FALSE(h);
  EXPECT_FALSE(hc) << "components go with their object";
  EXPECT_EQ(h.get(), nullptr);
}

TEST_F(ObjectsTest, DestroyedObjectStillUpdatesInTheFrameItWasDestroyed) {
  struct Killer : Component {
    Ref<GameObject> victim;
    // On the second frame the victim is already gone, so get() gives null and Destroy has to
    // accept that.
    void Update() override { Destroy(victim.get()); }
  };
  // K is created before A so that its Destroy call comes ahead of a's Update in the same frame;
  // the other way round, the count below would prove nothing.
  auto* killer = GameObject::Create("K")->AddComponent<Killer>();
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Recorder>(&j, "a");
  killer->victim = a;
  Frame();
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a.Update"), 1) << "later in the same frame it still updates";
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a.OnDestroy"), 1);
  j.lines.clear();
  Frame();
  EXPECT_TRUE(j.lines.empty());
}

TEST_F(ObjectsTest, DelayedDestroyWaitsForScaledTime) {
  Ref<GameObject> h(GameObject::Create("Corpse"));
  Destroy(h.get(), 3.0f);
  // 179 frames of 1/60 s make about 2.98 s, just short of the delay, and the next frame completes
  // the 3 s.
  Engine::RunFrames(179, 1.0 / 60.0);
  EXPECT_TRUE(h);
  Frame();
  EXPECT_FALSE(h);
}

TEST_F(ObjectsTest, DelayedDestroysComeDueInTheOrderTheyWereAskedForAndTheRestKeepWaiting) {
  const std::vector<std::pair<const char*, float>> asked = {
      {"a", 0.1f}, {"b", 0.5f}, {"c", 0.1f}, {"d", 0.5f}, {"e", 0.1f}, {"f", 0.3f}};
  for (const auto& [name, delay] : asked) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Recorder>(&j, name);
    Destroy(go, delay);
  }
  // Reads the order of destruction from the journal, so "a.OnDestroy" yields "a". The journal is
  // not cleared between calls, so the expected lists below grow.
  auto destroyed = [&] {
    std::vector<std::string> out;
    for (const std::string& line : j.lines)
      if (line.ends_with(".OnDestroy")) out.push_back(line.substr(0, line.find('.')));
    return out;
  };
  Engine::RunFrames(12, 1.0 / 60.0);  // 0.2 s
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"a", "c", "e"}));
  Engine::RunFrames(12, 1.0 / 60.0);  // 0.4 s
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"a", "c", "e", "f"}));
  Engine::RunFrames(12, 1.0 / 60.0);  // 0.6 s
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"a", "c", "e", "f", "b", "d"}));
}

TEST_F(ObjectsTest, AComponentAddedToADestroyedObjectIsBornDestroyedAndLeavesNothingBehind) {
  struct Marker : Component {};
  GameObject* go = GameObject::Create("Gone");
  DestroyImmediate(go);
  // go can still be used here because DestroyImmediate ends the object's life but leaves its
  // memory until the next Frame. Moving this call below that Frame would touch freed memory.
  Marker* late = go->AddComponent<Marker>();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("destroyed object 'Gone'"), std::string::npos) << errors[0];
  EXPECT_FALSE(Ref<Marker>(late));
  EXPECT_TRUE(FindObjectsOfType<Marker>(true).empty());
  Frame();  // frees the object and the component with it
  GameObject::Create("Next")->AddComponent<Marker>();
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 1u) << "the world no longer lists the freed one";
}

TEST_F(ObjectsTest, DestroyImmediateRunsCallbacksAtOnce) {
  GameObject* go = GameObject::Create("X");
  go->AddComponent<Recorder>(&j, "x");
  Ref<GameObject> h(go);
  DestroyImmediate(go);
  EXPECT_FALSE(h);
  // AddComponent runs the first two callbacks at once, and DestroyImmediate the last two, with
  // OnDisable ahead of OnDestroy. No frame has run yet, so there is no Update line.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
  Frame();
}

TEST_F(ObjectsTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("X");
  auto* c = go->AddComponent<Component>();
  Ref<Component> hc(c);
  Destroy(c);
  Frame();
  EXPECT_FALSE(hc);
  EXPECT_TRUE(Ref<GameObject>(go));
  EXPECT_EQ(go->GetComponent<Component>(), nullptr);
}

TEST_F(ObjectsTest, DestroyingAParentDestroysItsChildren) {
  GameObject* p = GameObject::Create("P");
  Ref<GameObject> child(GameObject::Create("C", p));
  Destroy(p);
  Frame();
  EXPECT_FALSE(child);
}

TEST_F(ObjectsTest, HierarchyLookups) {
  GameObject* root = GameObject::Create("Root");
  GameObject* a = GameObject::Create("UnitSlot_0", root);
  GameObject* b = GameObject::Create("UnitSlot_1", root);
  GameObject* deep = GameObject::Create("Health", a);
  // Done before UnitSlot_2 is created under b, which makes that child inactive through its parent.
  // An active-only prefix search therefore finds just UnitSlot_0, while the full one finds all
  // three.
  b->SetActive(false);
  GameObject::Create("UnitSlot_2", b);

  EXPECT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->GetChild(1), b);
  EXPECT_EQ(root->GetChild(5), nullptr);
  EXPECT_FALSE(errors.empty()) << "an out-of-range child index is logged";
  EXPECT_EQ(root->FindChild("UnitSlot_0"), a);
  EXPECT_EQ(root->FindChild("Health"), nullptr) << "direct children only";
  EXPECT_EQ(root->Find("UnitSlot_0/Health"), deep);
  EXPECT_EQ(root->FindInDescendants("Health"), deep);
  EXPECT_EQ(root->FindAllWithPrefix("UnitSlot").size(), 3u) << "inactive included";
  EXPECT_EQ(root->FindAllWithPrefix("UnitSlot", false).size(), 1u);
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(1), a);
}

TEST_F(ObjectsTest, ComponentLookupsInParentsAndChildren) {
  struct Marker : Component {};
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid", root);
  GameObject* leaf = GameObject::Create("Leaf", mid);
  auto* onRoot = root->AddComponent<Marker>();
  auto* onLeaf = leaf->AddComponent<Marker>();
  mid->SetActive(false);
  // The upward search starts at the object itself, so leaf finds its own Marker, while mid has
  // none and goes on to the root.
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), onLeaf);
  EXPECT_EQ(mid->GetComponentInParent<Marker>(true), onRoot);
  EXPECT_EQ(mid->GetComponentInParent<Marker>(false), onRoot) << "inactive objects are skipped";
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(false), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), onLeaf);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(FindObjectsOfType<Marker>(false).size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST_F(ObjectsTest, TagsAndWorldTransforms) {
  GameObject* fort = GameObject::Create("Fortress");
  fort->tag = "Finish";
  EXPECT_EQ(GameObject::FindWithTag("Finish"), fort);
  EXPECT_EQ(GameObject::FindWithTag("Respawn"), nullptr);

  fort->transform().SetLocalPosition({10, 0, 0});
  fort->transform().SetLocalScale({-1, 1, 1});
  GameObject* bar = GameObject::Create("HealthBar", fort);
  bar->transform().SetLocalPosition({2, 3, 0});
  // World x is 10 + (-1 * 2) = 8. Setting a world position solves the same sum for the local
  // value: world x 0 needs local x 10, as 10 + (-1 * 10) = 0.
  EXPECT_EQ(bar->transform().position(), Vector3(8, 3, 0)) << "a negative x scale mirrors children";
  bar->transform().SetPosition({0, 0, 0});
  EXPECT_EQ(bar->transform().localPosition(), Vector3(10, 0, 0));
  bar->SetParent(nullptr, true);
  EXPECT_EQ(bar->transform().position(), Vector3(0, 0, 0)) << "world position stays";
  bar->transform().SetLocalEulerZ(-90);
  EXPECT_FLOAT_EQ(bar->transform().eulerZ(), 270);
}

TEST_F(ObjectsTest, SetParentRefusesCycles) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B", a);
  // Two ways to close a loop: an object under itself, then a root under its own child. Each
  // refusal logs one error, and a stays without a parent.
  b->SetParent(b);
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ObjectsTest, SendMessageReachesEveryComponentIncludingDisabledOnes) {
  struct Hit : Component {
    int* n;
    explicit Hit(int* c) : n(c) {
      // The payload must hold exactly an int: std::any_cast throws std::bad_any_cast for any other
      // type, even one that would convert, such as a float or a short.
      RegisterMessage("DoDamage", [this](const std::any& a) { *n += std::any_cast<int>(a); });
    }
  };
  int total = 0;
  GameObject* go = GameObject::Create("Unit");
  go->AddComponent<Hit>(&total);
  go->AddComponent<Hit>(&total)->SetEnabled(false);
  go->AddComponent<Component>();
  // The result counts the components that handled the message. The plain Component registered no
  // handler, so it is 2, and adding 5 twice gives 10.
  EXPECT_EQ(go->SendMessage("DoDamage", 5), 2);
  EXPECT_EQ(total, 10);
  EXPECT_EQ(go->SendMessage("Unknown"), 0);
}

// Templates and instantiation --------------------------------------------------

TEST_F(ObjectsTest, InstantiateNamesTheCopyAfterTheTemplateAndAwakesAfterBuilding) {
  struct Needs : Component {
    bool sawChild = false;
    void Awake() override { sawChild = gameObject()->FindChild("Arrow") != nullptr; }
  };
  Templates::Register("units/BillySorcerer", "BillySorcerer", [](GameObject& root) {
    // Needs is added before Arrow exists on purpose. If Awake ran straight from AddComponent, as
    // it does outside a template, sawChild would stay false.
    root.AddComponent<Needs>();
    GameObject::Create("Arrow", &root)->transform().SetLocalPosition({1, 2, 0});
    root.transform().SetLocalPosition({5, 5, 0});
  });
  GameObject* parent = GameObject::Create("Lane");
  parent->transform().SetLocalPosition({100, 0, 0});
  GameObject* a = Instantiate("units/BillySorcerer", parent);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->name.starts_with("BillySorcerer"));
  EXPECT_TRUE(a->GetComponent<Needs>()->sawChild) << "Awake runs once the whole copy exists";
  EXPECT_EQ(a->transform().localPosition(), Vector3(5, 5, 0)) << "local position is kept under the parent";

  GameObject* b = Instantiate("units/BillySorcerer", Vector3{-3, 1, 0}, 90.f);
  EXPECT_EQ(b->transform().position(), Vector3(-3, 1, 0));
  EXPECT_FLOAT_EQ(b->transform().eulerZ(), 90);
  Templates::Clear();
}

TEST_F(ObjectsTest, InstantiatingAnUnknownTemplateIsALoggedNull) {
  EXPECT_EQ(Instantiate("nope"), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("nope"), std::string::npos);
}

namespace {
// Declared at namespace scope because a local class cannot have static data members. The first
// Keeper to awake claims instance; a later one finds it taken and is destroyed.
struct Keeper : Component {
  static inline Ref<Keeper> instance;
  int data = 0;
  void Awake() override { ClaimSingleInstance(instance, this); }
};
}  // namespace

TEST_F(ObjectsTest, LaterSingleInstanceCopiesDestroyThemselves) {
  Keeper::instance.reset();
  SceneManager::Register("WithKeeper", [](Scene&) { GameObject::Create("Keeper")->AddComponent<Keeper>(); });
  SceneManager::LoadScene("WithKeeper");
  // A new Keeper starts with data 0, so still reading 42 after two more loads shows that the first
  // one survived and was not replaced.
  Keeper::instance->data = 42;
  SceneManager::LoadScene("WithKeeper");
  SceneManager::LoadScene("WithKeeper");
  EXPECT_EQ(FindObjectsOfType<Keeper>().size(), 1u);
  EXPECT_EQ(Keeper::instance->data, 42);
  EXPECT_EQ(Keeper::instance->gameObject()->scene()->name(), "DontDestroyOnLoad");
}
