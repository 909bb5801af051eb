#pragma once
// The message bus. A component observes a message name; posting that name
// delivers a Notification at once, inside the post, to the object of every
// observer: each component of that object with a handler of the message's name
// (Component::RegisterMessage) gets it. Nothing is queued or kept.
//
// Observing and handling, in a component:
//
//   void Start() override {
//     RegisterMessage(Msg::GameOver, [this](const std::any& a) {
//       const Notification& n = Notification::From(a);
//       OnGameOver(n.DataOr(0));
//     });
//     RegisterMessage(Msg::RefreshCoins, [this] { Refresh(); });  // payload not needed
//     NotificationCenter::DefaultCenter()->AddObserver(this, Msg::GameOver);
//     NotificationCenter::DefaultCenter()->AddObserver(this, Msg::RefreshCoins);
//   }
//   void OnDestroy() override {
//     if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::GameOver);
//   }
//
// Posting: NotificationCenter::DefaultCenter()->PostNotification(this, Msg::GameOver, 1);
#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

// A message name as the bus takes it: a literal, a std::string or a string_view.
// A null C string reads as the empty (missing) name.
struct MessageName {
  std::string_view value;
  MessageName(const char* s) : value(s ? std::string_view(s) : std::string_view()) {}
  MessageName(std::string_view s) : value(s) {}
  MessageName(const std::string& s) : value(s) {}
};

// One posted message: who posted it, its name (also the name of the handler
// that receives it) and an optional payload (an empty std::any when none).
// Text payloads are always held as std::string, also when posted as a literal.
class Notification {
 public:
  eng::Ref<eng::Component> sender;
  std::string name;
  std::any data;

  Notification() = default;
  Notification(eng::Component* sender, MessageName name);
  Notification(eng::Component* sender, MessageName name, std::any data);

  bool HasData() const { return data.has_value(); }
  // The payload as T, or null when there is none or it is of another type.
  template <class T>
  const T* DataAs() const {
    return std::any_cast<T>(&data);
  }
  // The payload as T, or `fallback` when there is none or it is of another type.
  template <class T>
  T DataOr(T fallback) const {
    const T* p = DataAs<T>();
    return p ? *p : std::move(fallback);
  }
  std::string DataOr(const char* fallback) const { return DataOr<std::string>(fallback ? fallback : ""); }

  // The notification a handler was called with, or null when the handler was
  // called some other way (a plain SendMessage, an animation event).
  static const Notification* TryFrom(const std::any& arg);
  // As TryFrom, but an empty notification (no sender, no name, no data) in
  // place of null, so a handler can always read it.
  static const Notification& From(const std::any& arg);
};

// Wraps a handler that takes the Notification into the engine's handler form:
//   RegisterMessage(Msg::GameOver, NotificationHandler([this](const Notification& n) { ... }));
template <class F>
  requires std::is_invocable_v<F&, const Notification&>
eng::MessageHandler NotificationHandler(F fn) {
  return [fn = std::move(fn)](const std::any& a) mutable { fn(Notification::From(a)); };
}

class NotificationCenter : public eng::Component {
 public:
  using ObserverList = std::vector<eng::Ref<eng::Component>>;

  // The one bus. When none is alive: with createIfNull a new object "Default
  // Notification Center" is made, kept across scene loads, and its bus returned;
  // without it, null. Register and post with true; remove with false and skip
  // the removal on null (the bus is gone while everything shuts down).
  static NotificationCenter* DefaultCenter(bool createIfNull = true);

  // Adds `observer` to the list of `name` unless it is already in it. An empty
  // name is logged and ignored; so is a null or destroyed observer. The sender
  // argument is accepted and not used.
  void AddObserver(eng::Component* observer, MessageName name);
  void AddObserver(eng::Component* observer, MessageName name, eng::Component* sender);
  // Removes `observer` from the list of `name`; a list left empty is dropped, so
  // the next post of that name finds none. Unknown names and observers are ignored.
  void RemoveObserver(eng::Component* observer, MessageName name);

  void PostNotification(eng::Component* sender, MessageName name);
  void PostNotification(eng::Component* sender, MessageName name, std::any data);
  // Delivers to a snapshot of the observers of its name, in registration order;
  // observers destroyed meanwhile are skipped and then dropped from the list.
  void PostNotification(const Notification& notification);

  // The observers registered for `name`, or null when the name has no list.
  const ObserverList* Observers(MessageName name) const;

  void OnDestroy() override;

  static inline eng::PerRun<eng::Ref<NotificationCenter>> defaultCenter;

 private:
  std::map<std::string, ObserverList, std::less<>> notifications;
};
