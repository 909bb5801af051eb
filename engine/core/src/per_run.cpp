#include "eng/per_run.h"

namespace eng::detail {

namespace {
// The newest slot. Constant-initialised, so slots built during static
// initialisation, in any order, find it ready, and it outlives them all.
constinit PerRunSlot* newest = nullptr;
}  // namespace

PerRunSlot::PerRunSlot() : next_(newest) {
  if (newest) newest->prev_ = this;
  newest = this;
}

PerRunSlot::~PerRunSlot() {
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  if (newest == this) newest = next_;
}

void PerRunSlot::RestoreAll() {
  for (PerRunSlot* s = newest; s; s = s->next_) s->Restore();
}

}  // namespace eng::detail
