#include "korrin/spline/spline_follower.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/time.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

namespace {
double Clamp01d(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : (v == v ? v : 0.0)); }
TravelDirection Flip(TravelDirection d) {
  return d == TravelDirection::Forward ? TravelDirection::Backward : TravelDirection::Forward;
}
// More laps than this in one move would be a speed no one means; the rest is dropped.
constexpr int kMaxWrapsPerMove = 16;
}  // namespace

void SplineFollower::SetSpline(Spline* s) {
  spline = s;
  arrived_ = false;
  Rebuild();
}

void SplineFollower::SetPercent(double p, bool fireTriggers) {
  p = Clamp01d(p);
  if (fireTriggers && spline) FireTriggers(percent_, p);
  percent_ = p;
  arrived_ = false;
  Apply();
}

void SplineFollower::Rebuild() {
  if (spline) Evaluate(percent_, sample_);
}

void SplineFollower::Apply() {
  if (!spline) return;
  Evaluate(percent_, sample_);
  if (applyPosition) transform().SetPosition(sample_.position);
  if (applyRotation) transform().SetRotation(sample_.rotation);
}

void SplineFollower::FireTriggers(double fromClip, double toClip) {
  if (fromClip == toClip) return;
  Spline& s = *spline;
  const double a = ClipToSpline(fromClip), b = ClipToSpline(toClip);
  const bool forward = b > a;
  // Index loop, re-reading the size: an action may add or remove triggers.
  for (size_t i = 0; i < s.triggers().size(); ++i) {
    const SplineTrigger& t = s.triggers()[i];
    if (!t.action) continue;
    if (forward ? t.direction == TriggerDirection::Backward : t.direction == TriggerDirection::Forward) continue;
    const bool crossed = forward ? (t.percent > a && t.percent <= b) : (t.percent < a && t.percent >= b);
    if (!crossed) continue;
    auto action = t.action;  // the list may change inside the call
    Engine::Guard(this, "SplineTrigger", [&] { action(*this); });
    if (!spline) return;
  }
}

void SplineFollower::Arrive(bool atEnd) {
  arrived_ = true;
  if (atEnd) onEndReached.Invoke(this, "onEndReached", percent_);
  else onBeginReached.Invoke(this, "onBeginReached", percent_);
}

void SplineFollower::Move(double distance) {
  if (!spline) return;
  TravelDirection dir = direction;
  if (distance < 0.0) {
    distance = -distance;
    dir = Flip(dir);
  }
  const double total = CalculateLength(0.0, 1.0);
  if (total <= 1e-12) {
    // Nowhere to go: the path has ended as soon as it is followed.
    percent_ = dir == TravelDirection::Forward ? 1.0 : 0.0;
    Apply();
    if (!arrived_) Arrive(dir == TravelDirection::Forward);
    return;
  }
  double remaining = distance;
  for (int wraps = 0;; ++wraps) {
    const double from = percent_;
    const double to = Travel(from, remaining, dir);
    remaining -= std::fabs(to - from) * total;
    FireTriggers(from, to);
    if (!spline) return;
    percent_ = to;
    const bool atEnd = dir == TravelDirection::Forward ? to >= 1.0 : to <= 0.0;
    if (!atEnd) {
      arrived_ = false;
      break;
    }
    if (arrived_) break;  // already resting here
    Apply();
    Arrive(dir == TravelDirection::Forward);
    // A listener may have stopped us, moved us, or swapped the path: its word is final.
    if (wrap == FollowWrap::Clamp || !spline || percent_ != to || !isActiveAndEnabled()) return;
    if (wrap == FollowWrap::Loop) {
      percent_ = dir == TravelDirection::Forward ? 0.0 : 1.0;
    } else {
      dir = Flip(dir);
      direction = Flip(direction);
    }
    arrived_ = false;
    if (remaining <= 1e-12 || wraps >= kMaxWrapsPerMove) break;
  }
  Apply();
}

void SplineFollower::OnUpdate() {
  if (updateMode == FollowUpdate::Update && follow) Move(double(followSpeed) * Time::deltaTime());
}

void SplineFollower::OnFixedUpdate() {
  if (updateMode == FollowUpdate::FixedUpdate && follow) Move(double(followSpeed) * Time::deltaTime());
}

}  // namespace korrin
