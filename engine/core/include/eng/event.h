#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

// A multicast event. Handlers added during a call are not called by it; handlers
// removed during a call are not called after their removal.
template <class... Args>
class Event {
 public:
  using Token = std::uint64_t;
  Token Add(std::function<void(Args...)> fn) {
    handlers_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void Remove(Token t) {
    for (auto& h : handlers_)
      if (h.token == t) h.token = 0;
    if (depth_ == 0) Compact();
  }
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
      if (handlers_[i].token == 0) continue;
      auto fn = handlers_[i].fn;  // a handler may remove itself
      fn(args...);
    }
    if (--depth_ == 0) Compact();
  }
  size_t size() const {
    size_t n = 0;
    for (auto& h : handlers_) n += h.token != 0;
    return n;
  }
  void Clear() {
    for (auto& h : handlers_) h.token = 0;
    if (depth_ == 0) handlers_.clear();
  }

 private:
  struct Entry {
    Token token;
    std::function<void(Args...)> fn;
  };
  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return e.token == 0; });
  }
  std::vector<Entry> handlers_;
  Token next_ = 0;
  int depth_ = 0;
};

}  // namespace eng
