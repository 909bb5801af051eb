/*
 * Checks how messages travel from a poster over the NotificationCenter to handlers registered on
 * components. A handler runs when its object has an observer for the posted name, so registering a
 * handler and observing on the bus are two separate steps. Listeners write each handled message
 * into a journal shared by the test, and a log sink collects what the bus reports; most
 * expectations compare these two lists exactly, order included. The fixture resets the engine
 * around each test, which also removes the bus.
 */
#include <gtest/gtest.h>

#include <eng/core.h>

#include <functional>
#include <string>
#include <vector>

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

namespace {

using Lines = std::vector<std::string>;

// Writes "tag.Message" into a shared journal for every message it handles, keeps
// the last notification, then runs the reaction given for that message.
class Listener : public eng::Component {
 public:
  using Reaction = std::function<void(const Notification&)>;
  // The journal is borrowed, not owned: it belongs to the fixture and must outlive the listener.
  Listener(Lines* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  // Registers the handler on this component only; without an observer on its object the bus does
  // not reach it. The reaction is captured by value, as the handler is kept after this call
  // returns.
  void Handle(const std::string& message, Reaction then = {}) {
    RegisterMessage(message, [this, message, then](const std::any& a) {
      const Notification& n = Notification::From(a);
      // Written before the reaction runs, so messages posted from inside the reaction appear after
      // this line in the journal.
      journal_->push_back(tag_ + "." + message);
      // A copy, so tests can look at sender and payload after the delivery is over.
      last = n;
      // Calling an empty std::function throws, and most listeners have no reaction.
      if (then) then(n);
    });
  }

  Notification last;

 private:
  Lines* journal_;
  std::string tag_;
};

// Has no handlers of its own; serves as a sender, as a silent observer or as a bare component to
// register handlers on.
class Plain : public eng::Component {};

class NotificationCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    // Installed after the reset, so lines logged by the reset do not end up in logs. The former
    // sink is kept for TearDown.
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel, std::string_view msg) { logs.emplace_back(msg); });
  }
  void TearDown() override {
    eng::Engine::Reset();
    // The sink captures this fixture and must be replaced before the fixture is gone.
    eng::Debug::SetSink(previousSink_);
  }

  // Creates the bus when there is none. Tests about a missing bus call DefaultCenter(false), since
  // this helper would bring it back.
  static NotificationCenter& Bus() { return *NotificationCenter::DefaultCenter(true); }

  // A listener on an object of its own, observing every given message.
  Listener* Observer(const std::string& tag, std::initializer_list<const char*> messages) {
    // The object is named after the tag, which lets a test find it by name later. With an empty
    // message list the listener neither handles nor observes anything yet.
    auto* l = eng::GameObject::Create(tag)->AddComponent<Listener>(&journal, tag);
    for (const char* m : messages) {
      l->Handle(m);
      Bus().AddObserver(l, m);
    }
    return l;
  }

  // Gives 0 both for an empty list and for no list; tests that care about the difference ask
  // Observers directly.
  size_t ObserverCount(const char* message) {
    const auto* list = Bus().Observers(message);
    return list ? list->size() : 0;
  }

  Lines journal;
  Lines logs;

 private:
  eng::Debug::Sink previousSink_;
};

// Compared with the log word for word, so a changed text in the bus must be changed here too.
constexpr const char* kNotFound = "Notify list not found in PostNotification.";
constexpr const char* kNullPost = "Null name sent to PostNotification.";
constexpr const char* kNullObserve = "Null name specified for notification in AddObserver.";

// ---------------------------------------------------------------------------
// The bus instance

TEST_F(NotificationCenterTest, DefaultCenterIsCreatedOnDemandAndKeptAcrossLoads) {
  // Must come first: the call with true below creates the bus for the rest of the test.
  EXPECT_EQ(NotificationCenter::DefaultCenter(false), nullptr);

  NotificationCenter* bus = NotificationCenter::DefaultCenter(true);
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->gameObject()->name, "Default Notification Center");
  EXPECT_EQ(NotificationCenter::DefaultCenter(false), bus);
  EXPECT_EQ(NotificationCenter::DefaultCenter(true), bus);
  EXPECT_EQ(eng::FindObjectsOfType<NotificationCenter>().size(), 1u);

  Listener* kept = Observer("Kept", {"Ping"});
  // The listener has to survive the scene load as well, or the post below would have nobody to
  // reach.
  eng::DontDestroyOnLoad(kept->gameObject());
  eng::SceneManager::Register("NotificationCenterTest.Empty", [](eng::Scene&) {});
  ASSERT_TRUE(eng::SceneManager::LoadScene("NotificationCenterTest.Empty"));
  eng::Engine::Step(1.0 / 60);

  ASSERT_EQ(NotificationCenter::DefaultCenter(false), bus);
  bus->PostNotification(nullptr, "Ping");
  EXPECT_EQ(journal, (Lines{"Kept.Ping"}));
}

TEST_F(NotificationCenterTest, DestroyedOrResetBusIsReplacedByAFreshOne) {
  Observer("A", {"Ping"});
  NotificationCenter* first = NotificationCenter::DefaultCenter(false);
  ASSERT_NE(first, nullptr);

  eng::DestroyImmediate(first->gameObject());
  EXPECT_EQ(NotificationCenter::DefaultCenter(false), nullptr);
  // The static handle turns false once its object is destroyed, so later calls do not get a stale
  // pointer.
  EXPECT_FALSE(NotificationCenter::defaultCenter);

  // Engine::Reset destroys the bus with everything else; the next use starts empty.
  Observer("B", {"Ping"});
  eng::Engine::Reset();
  EXPECT_EQ(NotificationCenter::DefaultCenter(false), nullptr);
  NotificationCenter* fresh = NotificationCenter::DefaultCenter(true);
  ASSERT_NE(fresh, nullptr);
  // A list left over from before the reset would show up here.
  EXPECT_EQ(fresh->Observers("Ping"), nullptr);
  fresh->PostNotification(nullptr, "Ping");
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(logs, (Lines{kNotFound}));
}

// ---------------------------------------------------------------------------
// Bad names and lost messages

TEST_F(NotificationCenterTest, BadNamesAndUnobservedPostsAreLoggedAndIgnored) {
  struct Case {
    const char* what;
    std::function<void(NotificationCenter&, eng::Component*)> act;
    const char* log;
  };
  const Case cases[] = {
      {"post nobody observes", [](auto& bus, auto* c) { bus.PostNotification(c, "NobodyListens"); }, kNotFound},
      {"post with payload nobody observes", [](auto& bus, auto* c) { bus.PostNotification(c, "NobodyListens", 5); },
       kNotFound},
      {"post empty name", [](auto& bus, auto* c) { bus.PostNotification(c, ""); }, kNullPost},
      {"post null name", [](auto& bus, auto* c) { bus.PostNotification(c, static_cast<const char*>(nullptr), 1); },
       kNullPost},
      {"post nameless notification", [](auto& bus, auto*) { bus.PostNotification(Notification()); }, kNullPost},
      {"observe empty name", [](auto& bus, auto* c) { bus.AddObserver(c, ""); }, kNullObserve},
      {"observe null name with sender",
       [](auto& bus, auto* c) { bus.AddObserver(c, static_cast<const char*>(nullptr), c); }, kNullObserve},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A reset per case gives each one a new bus, so a list made by one case cannot affect the
    // next.
    eng::Engine::Reset();
    logs.clear();
    auto* c = eng::GameObject::Create("Poster")->AddComponent<Listener>(&journal, "Poster");
    // The poster has a handler for the name but does not observe it, so an empty journal proves
    // that posting does not call handlers on the sender's object by itself.
    c->Handle("NobodyListens");
    k.act(Bus(), c);
    EXPECT_EQ(logs, (Lines{k.log}));
    EXPECT_TRUE(journal.empty());
    // Neither a rejected name nor a post without observers may leave a list behind.
    EXPECT_EQ(Bus().Observers(""), nullptr);
    EXPECT_EQ(Bus().Observers("NobodyListens"), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Delivery

TEST_F(NotificationCenterTest, NotificationCarriesSenderNameAndPayload) {
  Listener* l = Observer("L", {Msg::GameOver, Msg::GameSuccess, Msg::RewardRequest});
  auto* poster = eng::GameObject::Create("Poster")->AddComponent<Plain>();

  Bus().PostNotification(poster, Msg::GameOver, Msg::GAME_OVER_FORTRESS_DESTROYED);
  EXPECT_EQ(l->last.sender.get(), poster);
  EXPECT_EQ(l->last.name, "GameOver");
  // The fallback of -1 is not a valid reason here, so 1 can only come from the payload.
  EXPECT_EQ(l->last.DataOr(-1), 1);
  // Payloads are matched by exact type: an int asked for as bool gives null and is not converted.
  EXPECT_EQ(l->last.DataAs<bool>(), nullptr);

  Bus().PostNotification(poster, Msg::GameSuccess);
  EXPECT_EQ(l->last.name, "GameSuccess");
  EXPECT_FALSE(l->last.HasData());

  // A literal text payload arrives as std::string.
  Bus().PostNotification(nullptr, Msg::RewardRequest, Msg::ReviveReward);
  EXPECT_EQ(l->last.sender.get(), nullptr);
  ASSERT_NE(l->last.DataAs<std::string>(), nullptr);
  EXPECT_EQ(*l->last.DataAs<std::string>(), "ReviveReward");
  EXPECT_EQ(l->last.DataOr("none"), "ReviveReward");

  // A notification built beforehand takes the same way. Its payload is 0, which must arrive as
  // data and not be mistaken for a missing value.
  Bus().PostNotification(Notification(poster, Msg::GameOver, Msg::GAME_OVER_TIME_RAN_OUT));
  EXPECT_EQ(l->last.DataOr(-1), 0);

  EXPECT_EQ(journal, (Lines{"L.GameOver", "L.GameSuccess", "L.RewardRequest", "L.GameOver"}));
  EXPECT_TRUE(logs.empty());
}

TEST_F(NotificationCenterTest, ReachesEveryHandlerOfTheObserversObjectAndSkipsObjectsWithout) {
  Listener* a = Observer("A", {"Ping"});
  // Not an observer itself, but on the observer's object.
  auto* sibling = a->gameObject()->AddComponent<Listener>(&journal, "Sibling");
  sibling->Handle("Ping");
  a->gameObject()->AddComponent<Plain>();
  // The short form, for handlers that do not need the notification.
  int shortForm = 0;
  a->RegisterMessage("Ping2", [&shortForm] { ++shortForm; });
  Bus().AddObserver(a, "Ping2");
  // An observer whose object has no handler of that name.
  auto* deaf = eng::GameObject::Create("Deaf")->AddComponent<Plain>();
  // An observer without a matching handler is passed over without a log line, yet still counts in
  // the list.
  Bus().AddObserver(deaf, "Ping");
  Observer("B", {"Ping"});

  Bus().PostNotification(nullptr, "Ping");
  Bus().PostNotification(nullptr, "Ping2");
  EXPECT_EQ(journal, (Lines{"A.Ping", "Sibling.Ping", "B.Ping"}));
  EXPECT_EQ(shortForm, 1);
  EXPECT_TRUE(logs.empty());
  // A, Deaf and B; the sibling is reached through A and has no entry of its own.
  EXPECT_EQ(ObserverCount("Ping"), 3u);
}

TEST_F(NotificationCenterTest, SameObserverAddedTwiceGetsOneDelivery) {
  Listener* a = Observer("A", {"Ping"});
  Bus().AddObserver(a, "Ping");
  // Giving a sender does not make a second entry for the same observer.
  Bus().AddObserver(a, "Ping", a);
  EXPECT_EQ(ObserverCount("Ping"), 1u);
  Bus().PostNotification(nullptr, "Ping");
  EXPECT_EQ(journal, (Lines{"A.Ping"}));
}

TEST_F(NotificationCenterTest, TwoObserversOnOneObjectRunEachHandlerTwice) {
  Listener* a = Observer("A", {"Ping"});
  auto* b = a->gameObject()->AddComponent<Listener>(&journal, "B");
  b->Handle("Ping");
  Bus().AddObserver(b, "Ping");
  Bus().PostNotification(nullptr, "Ping");
  // Each observer entry sends the message to its whole object: 2 entries times 2 handlers make 4
  // calls. Observe with one component per object if handlers should run once.
  EXPECT_EQ(journal, (Lines{"A.Ping", "B.Ping", "A.Ping", "B.Ping"}));
}

TEST_F(NotificationCenterTest, RemovingTheLastObserverDropsTheName) {
  Listener* a = Observer("A", {"Ping"});
  Listener* b = Observer("B", {"Ping"});
  Listener* stranger = Observer("S", {"Other"});

  Bus().RemoveObserver(stranger, "Ping");  // not in the list
  Bus().RemoveObserver(a, "NeverUsed");    // no list
  Bus().RemoveObserver(a, "Ping");
  EXPECT_EQ(ObserverCount("Ping"), 1u);
  Bus().PostNotification(nullptr, "Ping");
  EXPECT_EQ(journal, (Lines{"B.Ping"}));

  Bus().RemoveObserver(b, "Ping");
  // The list itself is gone, not just empty, which is why the next post reports that no list was
  // found.
  EXPECT_EQ(Bus().Observers("Ping"), nullptr);
  EXPECT_NE(Bus().Observers("Other"), nullptr);
  logs.clear();
  Bus().PostNotification(nullptr, "Ping");
  EXPECT_EQ(logs, (Lines{kNotFound}));
  EXPECT_EQ(journal, (Lines{"B.Ping"}));
}

TEST_F(NotificationCenterTest, DestroyedObserverIsSkippedAndDropped) {
  Observer("A", {"Ping"});
  Listener* b = Observer("B", {"Ping"});
  Observer("C", {"Ping"});

  // Destroyed without removing itself.
  eng::Destroy(b->gameObject());
  eng::Engine::Step(1.0 / 60);
  // The bus is not told of the destruction, so the dead entry stays until a post of that name
  // meets it; the count then falls from 3 to 2.
  EXPECT_EQ(ObserverCount("Ping"), 3u);

  Bus().PostNotification(nullptr, "Ping");
  EXPECT_EQ(journal, (Lines{"A.Ping", "C.Ping"}));
  EXPECT_EQ(ObserverCount("Ping"), 2u);
  EXPECT_TRUE(logs.empty());
}

TEST_F(NotificationCenterTest, ObserversRemovingThemselvesOnDestroyLeaveCleanly) {
  // Removes its object's listener from the bus when destroyed, skipping the
  // removal when the bus is already gone.
  struct Leaver : eng::Component {
    void OnDestroy() override {
      // Asking with false matters: with true, an observer destroyed after the bus would create a
      // new one in the middle of the shutdown.
      if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(GetComponent<Listener>(), "Ping");
    }
  };
  Listener* a = Observer("A", {"Ping"});
  Listener* b = Observer("B", {"Ping"});
  a->gameObject()->AddComponent<Leaver>();
  b->gameObject()->AddComponent<Leaver>();

  eng::DestroyImmediate(b->gameObject());
  EXPECT_EQ(ObserverCount("Ping"), 1u);
  // At shutdown the bus goes down with everything else, before or after its observers.
  eng::DestroyImmediate(NotificationCenter::DefaultCenter(false)->gameObject());
  eng::Engine::Reset();
  EXPECT_EQ(NotificationCenter::DefaultCenter(false), nullptr);
  EXPECT_TRUE(logs.empty());
}

// ---------------------------------------------------------------------------
// Changes made by handlers while a message is being delivered

TEST_F(NotificationCenterTest, DeliveryUsesASnapshotOfTheObservers) {
  struct Case {
    const char* what;
    // Run by A's handler on the first post; B comes after A, D is not observing yet.
    std::function<void(NotificationCenter&, Listener* a, Listener* b, Listener* d)> duringFirst;
    // The journal expected after each post: the first shows who is served while the list changes,
    // the second shows the list that remains.
    Lines firstPost, secondPost;
  };
  const Case cases[] = {
      {"a handler removing itself does not stop later observers",
       [](auto& bus, auto* a, auto*, auto*) { bus.RemoveObserver(a, "Ping"); },
       {"A.Ping", "B.Ping", "C.Ping"},
       {"B.Ping", "C.Ping"}},
      {"an observer removed during delivery still gets this message",
       [](auto& bus, auto*, auto* b, auto*) { bus.RemoveObserver(b, "Ping"); },
       {"A.Ping", "B.Ping", "C.Ping"},
       {"A.Ping", "C.Ping"}},
      {"an observer added during delivery waits for the next message",
       [](auto& bus, auto*, auto*, auto* d) { bus.AddObserver(d, "Ping"); },
       {"A.Ping", "B.Ping", "C.Ping"},
       {"A.Ping", "B.Ping", "C.Ping", "D.Ping"}},
      {"an observer destroyed during delivery is skipped and dropped",
       [](auto&, auto*, auto* b, auto*) { eng::DestroyImmediate(b->gameObject()); },
       {"A.Ping", "C.Ping"},
       {"A.Ping", "C.Ping"}},
      {"removing every observer during delivery",
       [](auto& bus, auto* a, auto* b, auto*) {
         bus.RemoveObserver(a, "Ping");
         bus.RemoveObserver(b, "Ping");
         // C is not passed to the function, so it is found by the name Observer gave its object.
         // With the last observer removed, the second post reaches nobody.
         bus.RemoveObserver(eng::GameObject::FindByName("C")->GetComponent<Listener>(), "Ping");
       },
       {"A.Ping", "B.Ping", "C.Ping"},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    eng::Engine::Reset();
    journal.clear();
    bool first = true;
    auto* a = eng::GameObject::Create("A")->AddComponent<Listener>(&journal, "A");
    // B, C and D are made without messages so that the AddObserver loop below alone sets the order
    // of delivery. D is left out of that loop and joins only in the case that adds it.
    Listener* b = Observer("B", {});
    Listener* c = Observer("C", {});
    Listener* d = Observer("D", {});
    b->Handle("Ping");
    c->Handle("Ping");
    d->Handle("Ping");
    a->Handle("Ping", [&, a, b, d](const Notification&) {
      // The change is made during the first post only; the second post then runs undisturbed over
      // the resulting list.
      if (first) k.duringFirst(Bus(), a, b, d);
      first = false;
    });
    for (Listener* l : {a, b, c}) Bus().AddObserver(l, "Ping");

    Bus().PostNotification(nullptr, "Ping");
    EXPECT_EQ(journal, k.firstPost);
    journal.clear();
    Bus().PostNotification(nullptr, "Ping");
    EXPECT_EQ(journal, k.secondPost);
  }
}

TEST_F(NotificationCenterTest, PostFromAHandlerIsDeliveredDepthFirst) {
  bool again = true;
  auto* a = eng::GameObject::Create("A")->AddComponent<Listener>(&journal, "A");
  // This inner post is delivered in full before the outer one goes on, so C's Second comes before
  // B's First.
  a->Handle("First", [this](const Notification& n) { Bus().PostNotification(n.sender.get(), "Second"); });
  Bus().AddObserver(a, "First");
  Observer("B", {"First"});
  Observer("C", {"Second"});

  Bus().PostNotification(nullptr, "First");
  EXPECT_EQ(journal, (Lines{"A.First", "C.Second", "B.First"}));

  // The same name again, from inside its own delivery.
  journal.clear();
  // Registering the same name again on a component replaces its handler: Second is no longer
  // posted, and C is missing from the journal below.
  a->Handle("First", [&](const Notification&) {
    // The flag is cleared before the inner post, which stops the recursion after one level. The
    // inner delivery runs A and B, then the outer one continues with B, giving A, A, B, B.
    if (std::exchange(again, false)) Bus().PostNotification(nullptr, "First");
  });
  Bus().PostNotification(nullptr, "First");
  EXPECT_EQ(journal, (Lines{"A.First", "A.First", "B.First", "B.First"}));
}

// ---------------------------------------------------------------------------
// Handler helpers

TEST_F(NotificationCenterTest, HandlersCalledOutsideTheBusSeeAnEmptyNotification) {
  auto* go = eng::GameObject::Create("Target");
  auto* c = go->AddComponent<Plain>();
  std::vector<std::string> seen;
  // The wrapper hands the function a Notification whatever the argument was; a direct call yields
  // one with an empty name and no data.
  c->RegisterMessage("Ping", NotificationHandler([&](const Notification& n) {
                       seen.push_back(n.name + "/" + std::to_string(n.DataOr(-1)));
                     }));
  // Takes the raw argument and uses TryFrom, which gives null for something that is not a
  // notification, to tell a post from a direct call.
  c->RegisterMessage("Probe", [&](const std::any& a) { seen.push_back(Notification::TryFrom(a) ? "bus" : "direct"); });
  Bus().AddObserver(c, "Ping");
  Bus().AddObserver(c, "Probe");

  Bus().PostNotification(nullptr, "Ping", 7);
  // The 3 is not unpacked as a payload: the handler sees an empty name and the fallback, so "/-1"
  // is recorded where the post before gave "Ping/7".
  go->SendMessage("Ping", std::any(3));  // not a notification
  Bus().PostNotification(nullptr, "Probe");
  go->SendMessage("Probe");
  EXPECT_EQ(seen, (Lines{"Ping/7", "/-1", "bus", "direct"}));
}

}  // namespace
