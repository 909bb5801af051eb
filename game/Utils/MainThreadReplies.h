#pragma once
// Replies that may arrive from any thread or inside the call that asked for
// them (an ads service's callbacks, the bus messages they post), handed to
// the main loop: each runs on the main thread from its owner's Update, in the
// order they came, never inside Post.
#include <functional>
#include <mutex>
#include <vector>

class MainThreadReplies {
 public:
  // Safe from any thread.
  void Post(std::function<void()> reply) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(reply));
  }
  // Main thread only. A reply posted while these run waits for the next call.
  void RunPending() {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex_);
      due.swap(pending_);
    }
    for (auto& reply : due)
      if (reply) reply();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};
