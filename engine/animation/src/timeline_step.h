#pragma once
// Advancing one clip by a span of time: the rule every animation component shares.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eng/animation.h"

namespace eng::detail {

struct StepOutcome {
  bool stopped = false;     // an event handler asked to stop: the cursor must not be touched
  bool reachedEnd = false;  // a non-looping clip is at its end (in its playing direction)
  double leftover = 0;      // seconds of the span not used once the end was reached
};

// Moves `c` by `seconds` at effective speed `eff` (clip seconds per second; negative
// plays backwards) and calls `fire(event)` for every event crossed, in the order they
// are met. `fire` returns false to stop at once; the cursor then holds the position of
// that event and is not written again. With seconds == 0 only a fresh cursor fires the
// events lying exactly at its position (used when a transition leaves no time over).
//
// Internally positions are measured as progress q in the playing direction, from the
// start of the current pass: q = time forwards, q = length - time backwards.
template <class Fire>
StepOutcome StepTimeline(const AnimationTimeline& tl, ClipCursor& c, double eff, double seconds, Fire&& fire) {
  StepOutcome out;
  if (!(seconds >= 0) || !std::isfinite(seconds) || !std::isfinite(eff) || eff == 0) return out;
  if (seconds == 0 && !c.fresh) return out;
  const double len = tl.length();
  const double eps = tl.epsilon();
  const bool fwd = eff > 0;
  const double rate = std::abs(eff);
  const bool fresh = c.fresh;
  const auto& events = tl.events();
  const auto& reverse = tl.reverseOrder();
  const size_t n = events.size();
  auto eventAt = [&](size_t j) -> const AnimationEvent& { return fwd ? events[j] : events[size_t(reverse[j])]; };
  auto progressOf = [&](const AnimationEvent& e) { return fwd ? double(e.time) : len - double(e.time); };
  // An event at progress qe lies in this step when it is after the start (or at it,
  // for a fresh cursor) and not after the end, both with the tolerance.
  auto afterStart = [&](double qe, double q0) { return fresh ? qe >= q0 : qe - eps > q0; };

  if (!tl.loop()) {
    const double t = std::clamp(c.time, 0.0, len);
    const double q0 = fwd ? t : len - t;
    const double q1 = q0 + seconds * rate;
    const bool ends = q1 >= len - eps;
    const double qEnd = ends ? len : q1;
    for (size_t j = 0; j < n; ++j) {
      const AnimationEvent& e = eventAt(j);
      const double qe = progressOf(e);
      if (!afterStart(qe, q0)) continue;
      if (qe - eps > qEnd) break;
      c.loops = 0;
      c.time = fwd ? qe : len - qe;
      c.fresh = false;
      if (!fire(e)) {
        out.stopped = true;
        return out;
      }
    }
    c.loops = 0;
    c.time = fwd ? qEnd : len - qEnd;
    c.fresh = false;
    if (ends) {
      out.reachedEnd = true;
      out.leftover = std::max(0.0, q1 - len) / rate;
    }
    return out;
  }

  // Looping: forwards the pass runs over time [0, length), backwards over (0, length].
  if (fwd && c.time >= len) {
    c.loops += 1;
    c.time -= len;
  } else if (!fwd && c.time <= 0) {
    c.loops -= 1;
    c.time += len;
  }
  const std::int64_t loops0 = c.loops;
  const double q0 = fwd ? c.time : len - c.time;
  const double q1 = q0 + seconds * rate;
  // Puts the cursor at progress q, which lies in pass number `passes` (counted
  // from the start of this step) as passOf(q) says.
  auto passOf = [&](double q) { return std::floor((q + eps) / len); };
  auto place = [&](double q, double passes) {
    const double rem = q - passes * len;
    const auto k = std::int64_t(passes);
    c.loops = fwd ? loops0 + k : loops0 - k;
    c.time = fwd ? rem : len - rem;
  };
  // The pass the step ends in: worked out once, for the event scan and the end.
  // A step that stays in the pass it began in (the usual frame) needs no
  // division: for 0 <= q1 + eps < len, passOf(q1) is 0 (a quotient of two
  // positive doubles, the first the smaller, rounds below 1).
  const double lastPass = q1 + eps >= 0 && q1 + eps < len ? 0.0 : passOf(q1);
  if (n > 0) {
    bool done = false;
    for (double k = 0; k <= lastPass && !done; k += 1) {
      for (size_t j = 0; j < n; ++j) {
        const AnimationEvent& e = eventAt(j);
        const double qe = k * len + progressOf(e);
        if (!afterStart(qe, q0)) continue;
        if (qe - eps > q1) {
          done = true;  // events are met in increasing progress: nothing later is in the step
          break;
        }
        place(qe, passOf(qe));
        c.fresh = false;
        if (!fire(e)) {
          out.stopped = true;
          return out;
        }
      }
    }
  }
  place(q1, lastPass);
  c.fresh = false;
  return out;
}

}  // namespace eng::detail
