/*
 * Maps each message name to a list of observing components and delivers posts synchronously. The
 * list chooses which objects are reached, and SendMessage then finds their handlers by the same
 * name, so observing without a registered handler has no effect. Observers are held as references
 * that read null once destroyed; removal leaves such entries alone and posting clears them. Since
 * handlers run inside the post, they may change the very lists being walked.
 */
#include "Managers/NotificationCenter.h"

#include <algorithm>

namespace {

// Literal text payloads become std::string, so a handler reads every text one way.
std::any NormalizePayload(std::any data) {
  // The pointer form of any_cast gives null on another type instead of throwing. A null C string
  // becomes empty text, and a view is copied so that the payload owns its characters.
  if (const auto* s = std::any_cast<const char*>(&data)) return std::string(*s ? *s : "");
  if (const auto* s = std::any_cast<char*>(&data)) return std::string(*s ? *s : "");
  if (const auto* s = std::any_cast<std::string_view>(&data)) return std::string(*s);
  return data;
}

}  // namespace

// ---------------------------------------------------------------------------
// Notification

Notification::Notification(eng::Component* sender_, MessageName name_)
    : sender(sender_), name(name_.value) {}

Notification::Notification(eng::Component* sender_, MessageName name_, std::any data_)
    : sender(sender_), name(name_.value), data(NormalizePayload(std::move(data_))) {}

// The result points into arg and is valid only as long as arg is.
const Notification* Notification::TryFrom(const std::any& arg) { return std::any_cast<Notification>(&arg); }

const Notification& Notification::From(const std::any& arg) {
  // Static, so the returned reference stays valid after the call.
  static const Notification empty;
  const Notification* n = TryFrom(arg);
  return n ? *n : empty;
}

// ---------------------------------------------------------------------------
// NotificationCenter

NotificationCenter* NotificationCenter::DefaultCenter(bool createIfNull) {
  if (NotificationCenter* live = defaultCenter.get()) return live;
  if (!createIfNull) return nullptr;
  eng::GameObject* go = eng::GameObject::Create("Default Notification Center");
  auto* bus = go->AddComponent<NotificationCenter>();
  defaultCenter = bus;
  eng::DontDestroyOnLoad(go);
  return bus;
}

void NotificationCenter::OnDestroy() {
  // Another bus being destroyed must not unhook the one in use.
  if (defaultCenter == this) defaultCenter.reset();
}

void NotificationCenter::AddObserver(eng::Component* observer, MessageName name) {
  if (name.value.empty()) {
    eng::Debug::Log("Null name specified for notification in AddObserver.");
    return;
  }
  if (!observer || observer->IsDestroyed()) return;
  auto it = notifications.find(name.value);
  // The lookup works on the view; a std::string key is built only for a new name.
  if (it == notifications.end()) it = notifications.emplace(std::string(name.value), ObserverList{}).first;
  ObserverList& list = it->second;
  if (std::find(list.begin(), list.end(), observer) == list.end()) list.emplace_back(observer);
}

void NotificationCenter::AddObserver(eng::Component* observer, MessageName name, eng::Component* /*sender*/) {
  AddObserver(observer, name);
}

void NotificationCenter::RemoveObserver(eng::Component* observer, MessageName name) {
  auto it = notifications.find(name.value);
  if (it == notifications.end()) return;
  ObserverList& list = it->second;
  // A null or destroyed observer matches nothing: destroyed entries read as
  // null and are left for the next post to drop.
  if (observer && !observer->IsDestroyed()) {
    auto pos = std::find(list.begin(), list.end(), observer);
    if (pos != list.end()) list.erase(pos);
  }
  // Entries of destroyed observers still count here, so they keep the list alive until a post
  // clears them.
  if (list.empty()) notifications.erase(it);
}

void NotificationCenter::PostNotification(eng::Component* sender, MessageName name) {
  PostNotification(Notification(sender, name));
}

void NotificationCenter::PostNotification(eng::Component* sender, MessageName name, std::any data) {
  PostNotification(Notification(sender, name, std::move(data)));
}

void NotificationCenter::PostNotification(const Notification& notification) {
  if (notification.name.empty()) {
    eng::Debug::Log("Null name sent to PostNotification.");
    return;
  }
  auto it = notifications.find(notification.name);
  if (it == notifications.end()) {
    eng::Debug::Log("Notify list not found in PostNotification.");
    return;
  }
  // Handlers may add, remove or destroy observers and post again: walk a copy.
  const ObserverList snapshot = it->second;
  const std::string name = notification.name;  // the notification may belong to a handler
  const std::any arg(notification);
  // The message goes to the observer's object, so an object with two observers of this name
  // receives it twice.
  for (const auto& observer : snapshot)
    if (eng::Component* c = observer.get()) c->gameObject()->SendMessage(name, arg);
  // A handler may have destroyed this bus; its map is then left alone.
  if (IsDestroyed()) return;
  // Observers destroyed before their turn read as null, as do any destroyed
  // while the handlers ran: drop them all.
  auto now = notifications.find(name);
  // The list is looked up again because a handler may have removed it, which would make the first
  // iterator invalid. A list emptied here stays in the map.
  if (now != notifications.end()) std::erase_if(now->second, [](const eng::Ref<eng::Component>& r) { return !r; });
}

// The pointer holds until the name's list is dropped, and the list can contain null entries.
const NotificationCenter::ObserverList* NotificationCenter::Observers(MessageName name) const {
  auto it = notifications.find(name.value);
  return it == notifications.end() ? nullptr : &it->second;
}
