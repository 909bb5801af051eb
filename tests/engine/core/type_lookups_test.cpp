// Look-ups by type: GetComponent<T> and its relatives answer from type ids and
// a per-world table of "is a" answers instead of a cast per component. These
// cases pin what they must still return: the first live match in the order
// components were added, derived types found by their base, interfaces found
// through a cross-cast (with the pointer adjusted), destroyed components
// skipped, and the same answers in a world started over; and the lineage
// stamps that tell when an answer up the parents may be kept.
#include <cstdint>
#include <functional>
#include <vector>

#include "fixture.h"

using namespace eng;

namespace {

struct Base : Component {};
struct Mid : Base {};
struct Leaf final : Mid {};
struct Other : Component {};
// An interface that is not a component, and a component whose Component part
// does not sit at the start of the object: both need the pointer adjusted.
struct Counter {
  virtual ~Counter() = default;
  virtual int Count() const = 0;
};
struct Padding {
  virtual ~Padding() = default;
  long long pad[3] = {};
};
struct Dual : Padding, Counter, Base {
  int Count() const override { return 7; }
};

// One object carrying, in this order: Other, Mid, Leaf, Dual.
enum Slot { kOther, kMid, kLeaf, kDual, kNone = -1 };

class TypeLookupsTest : public EngineTest {
 protected:
  void Build() {
    go = GameObject::Create("Carrier");
    added = {go->AddComponent<Other>(), go->AddComponent<Mid>(), go->AddComponent<Leaf>(), go->AddComponent<Dual>()};
  }
  GameObject* go = nullptr;
  std::vector<Component*> added;  // by Slot
};

struct FirstCase {
  const char* asked;
  std::function<const void*(GameObject*)> find;
  std::function<const void*(Component*)> expectAs;  // the found slot seen as the asked type
  Slot first;
};

const std::vector<FirstCase> kFirstCases = {
    {"Component", [](GameObject* g) { return g->GetComponent<Component>(); }, [](Component* c) { return c; }, kOther},
    {"Base", [](GameObject* g) { return g->GetComponent<Base>(); },
     [](Component* c) { return static_cast<Base*>(c); }, kMid},
    {"Mid", [](GameObject* g) { return g->GetComponent<Mid>(); }, [](Component* c) { return static_cast<Mid*>(c); },
     kMid},
    {"Leaf", [](GameObject* g) { return g->GetComponent<Leaf>(); },
     [](Component* c) { return static_cast<Leaf*>(c); }, kLeaf},
    {"const Leaf", [](GameObject* g) { return g->GetComponent<const Leaf>(); },
     [](Component* c) { return static_cast<Leaf*>(c); }, kLeaf},
    {"Dual", [](GameObject* g) { return g->GetComponent<Dual>(); },
     [](Component* c) { return static_cast<Dual*>(c); }, kDual},
    {"Counter", [](GameObject* g) { return g->GetComponent<Counter>(); },
     [](Component* c) { return static_cast<Counter*>(static_cast<Dual*>(c)); }, kDual},
    {"Padding", [](GameObject* g) { return g->GetComponent<Padding>(); },
     [](Component* c) { return static_cast<Padding*>(static_cast<Dual*>(c)); }, kDual},
};

TEST_F(TypeLookupsTest, FirstMatchInTheOrderComponentsWereAdded) {
  Build();
  // Twice: the first pass works the answers out, the second reads them back.
  for (int pass = 0; pass < 2; ++pass)
    for (const FirstCase& c : kFirstCases) {
      SCOPED_TRACE(std::string(c.asked) + ", pass " + std::to_string(pass));
      EXPECT_EQ(c.find(go), c.expectAs(added[size_t(c.first)]));
    }
  EXPECT_EQ(go->GetComponent<Counter>()->Count(), 7) << "the interface pointer is a usable one";
}

TEST_F(TypeLookupsTest, AnObjectWithoutTheTypeFindsNothingWhateverWasAskedBefore) {
  Build();
  ASSERT_NE(go->GetComponent<Base>(), nullptr);
  GameObject* plain = GameObject::Create("Plain");
  plain->AddComponent<Other>();
  EXPECT_EQ(plain->GetComponent<Base>(), nullptr);
  EXPECT_EQ(plain->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(plain->GetComponent<Leaf>(), nullptr);
  EXPECT_EQ(go->GetComponent<Other>(), added[kOther]) << "and the carrier still finds its own";
}

TEST_F(TypeLookupsTest, EveryMatchInOrderAcrossObjectsAndTheWorld) {
  Build();
  GameObject* child = GameObject::Create("Child", go);
  auto* childMid = child->AddComponent<Mid>();
  auto* childDual = child->AddComponent<Dual>();
  const std::vector<Base*> bases = {static_cast<Base*>(added[kMid]), static_cast<Base*>(added[kLeaf]),
                                    static_cast<Dual*>(added[kDual])};
  EXPECT_EQ(go->GetComponents<Base>(), bases);
  EXPECT_EQ(go->GetComponents<Counter>(), std::vector<Counter*>{static_cast<Dual*>(added[kDual])});
  std::vector<Base*> tree = bases;
  tree.push_back(childMid);
  tree.push_back(childDual);
  EXPECT_EQ(go->GetComponentsInChildren<Base>(), tree);
  EXPECT_EQ(FindObjectsOfType<Base>(), tree) << "creation order";
  EXPECT_EQ(FindObjectOfType<Leaf>(), added[kLeaf]);
  EXPECT_EQ(child->GetComponentInParent<Leaf>(), added[kLeaf]);
  EXPECT_EQ(child->GetComponentInParent<Mid>(), childMid) << "its own object first";
  EXPECT_EQ(go->GetComponentInChildren<Dual>(), added[kDual]);
}

TEST_F(TypeLookupsTest, DestroyedComponentsAreSkipped) {
  Build();
  ASSERT_EQ(go->GetComponent<Base>(), added[kMid]);
  DestroyImmediate(added[kMid]);
  EXPECT_EQ(go->GetComponent<Base>(), added[kLeaf]);
  EXPECT_EQ(go->GetComponent<Mid>(), added[kLeaf]);
  EXPECT_EQ(FindObjectsOfType<Mid>(), std::vector<Mid*>{static_cast<Mid*>(added[kLeaf])});

  GameObject* doomed = GameObject::Create("Doomed");
  auto* doomedLeaf = doomed->AddComponent<Leaf>();
  ASSERT_EQ(FindObjectsOfType<Leaf>().size(), 2u);
  ASSERT_EQ(FindObjectsOfType<Leaf>()[1], doomedLeaf);
  DestroyImmediate(doomed);
  EXPECT_EQ(FindObjectsOfType<Leaf>(true), std::vector<Leaf*>{static_cast<Leaf*>(added[kLeaf])})
      << "the destroyed object's components are gone at once, before the end of the frame";
  Frame();
  EXPECT_EQ(go->GetComponent<Leaf>(), added[kLeaf]);
}

// Lineage stamps: an answer of GetComponentInParent<T>(true) for a
// lineage-tracked T may be kept while the object's stamp is not later than
// the version it was asked at, and without a look at the object while no
// lineage change happened anywhere. Each change says whether it moves the
// leaf's stamp and the world's latest change; `done` proves that it happened.
struct Anchor final : Component {
  static constexpr bool kLineageTrackedInternal = true;
};

TEST_F(TypeLookupsTest, LineageStampsMoveOnlyForTrackedComponentsAndParentsOnTheWayUp) {
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid", root);
  GameObject* leaf = GameObject::Create("Leaf", mid);
  GameObject* sibling = GameObject::Create("Sibling", mid);
  GameObject* stranger = GameObject::Create("Stranger");
  Anchor* anchor = nullptr;
  Other* other = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply;
    std::function<bool()> done;
    bool leafMoves, worldMoves;
  };
  const std::vector<Change> changes = {
      {"an untracked component on the leaf", [&] { other = leaf->AddComponent<Other>(); },
       [&] { return leaf->GetComponent<Other>() == other; }, false, false},
      {"a tracked one on a stranger", [&] { stranger->AddComponent<Anchor>(); },
       [&] { return stranger->GetComponent<Anchor>() != nullptr; }, false, true},
      {"a tracked one on the sibling", [&] { sibling->AddComponent<Anchor>(); },
       [&] { return sibling->GetComponent<Anchor>() != nullptr; }, false, true},
      {"the sibling moved to the stranger", [&] { sibling->SetParent(stranger); },
       [&] { return sibling->parent() == stranger; }, false, true},
      {"the untracked one destroyed", [&] { DestroyImmediate(other); },
       [&] { return leaf->GetComponent<Other>() == nullptr; }, false, false},
      {"the stranger destroyed", [&] { DestroyImmediate(stranger); }, [&] { return stranger->IsDestroyed(); },
       false, true},
      {"a tracked one on the root", [&] { anchor = root->AddComponent<Anchor>(); },
       [&] { return root->GetComponent<Anchor>() == anchor; }, true, true},
      {"it destroyed", [&] { DestroyImmediate(anchor); }, [&] { return root->GetComponent<Anchor>() == nullptr; },
       true, true},
      {"a tracked one on the leaf itself", [&] { anchor = leaf->AddComponent<Anchor>(); },
       [&] { return leaf->GetComponent<Anchor>() == anchor; }, true, true},
      {"the middle moved to the root of the scene", [&] { mid->SetParent(nullptr); },
       [&] { return mid->parent() == nullptr; }, true, true},
      {"the leaf moved back under the root", [&] { leaf->SetParent(root); }, [&] { return leaf->parent() == root; },
       true, true},
      {"set to the parent it has", [&] { leaf->SetParent(root); }, [&] { return leaf->parent() == root; }, false,
       false},
  };
  for (const Change& c : changes) {
    const std::uint64_t stampBefore = leaf->lineageStampInternal();
    const std::uint64_t latestBefore = detail::LastLineageChange();
    const std::uint64_t asOf = detail::HierarchyVersion();
    c.apply();
    ASSERT_TRUE(c.done()) << c.what;
    EXPECT_EQ(leaf->lineageStampInternal() > asOf, c.leafMoves) << c.what;
    if (!c.leafMoves) {
      EXPECT_EQ(leaf->lineageStampInternal(), stampBefore) << c.what;
    }
    EXPECT_EQ(detail::LastLineageChange() > latestBefore, c.worldMoves) << c.what;
    EXPECT_GE(detail::LastLineageChange(), leaf->lineageStampInternal()) << c.what;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TypeLookupsTest, AWorldStartedOverGivesTheSameAnswers) {
  Build();
  for (const FirstCase& c : kFirstCases) ASSERT_EQ(c.find(go), c.expectAs(added[size_t(c.first)])) << c.asked;
  Engine::Reset();
  ASSERT_EQ(FindObjectsOfType<Component>(true).size(), 0u) << "the reset happened";
  Build();
  for (const FirstCase& c : kFirstCases) EXPECT_EQ(c.find(go), c.expectAs(added[size_t(c.first)])) << c.asked;
}

}  // namespace
