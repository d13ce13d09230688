#pragma once
// Moves its object along a spline at a speed in world units per second.
//
// Each update (or fixed step, by `updateMode`) while `follow` is on and the component is
// enabled, the follower travels `followSpeed * deltaTime` along the path in `direction`
// (a negative speed travels the other way), fires the triggers it passes, and places its
// transform on the path (position, and rotation along the path when `applyRotation`).
//
// Reaching an end: `onEndReached` (moving forward, at percent 1) or `onBeginReached` (moving
// backward, at 0) fires with the percent, once per arrival. Then, by `wrap`:
//   Clamp     stay at the end until the percent is set again or the direction turns;
//   Loop      go on from the other end with the distance left over;
//   PingPong  turn round (`direction` flips) and go back with the distance left over.
// A path of no length (a single point) counts as reached on the first move: the end event
// fires at once, whatever the speed.
//
// With no spline set the follower stays where it is.
#include "korrin/spline/spline_event.hpp"
#include "korrin/spline/spline_tracer.hpp"

namespace korrin {

enum class FollowWrap : uint8_t { Clamp, Loop, PingPong };
enum class FollowUpdate : uint8_t { Update, FixedUpdate };

class SplineFollower : public SplineTracer {
 public:
  SplineFollower() : SplineTracer(Ticks::Yes) {}

  float followSpeed = 1.0f;  // world units per second
  bool follow = true;
  FollowWrap wrap = FollowWrap::Clamp;
  FollowUpdate updateMode = FollowUpdate::Update;
  bool applyPosition = true;
  bool applyRotation = true;

  SplineEvent<double> onEndReached;
  SplineEvent<double> onBeginReached;

  // Sets the spline and refreshes sample() at the current percent. The object is not moved
  // here (SetPercent, Move and the updates move it), so a caller can still read where the
  // object is, for example to project it onto the new path.
  void SetSpline(Spline* s);
  // Current position along the path, in the tracer's percents.
  double percent() const { return percent_; }
  // Moves to `percent` at once and places the object. Triggers between the old and the new
  // percent fire only when asked; end events never fire from here.
  void SetPercent(double percent, bool fireTriggers = false);
  // Travels `distance` world units now (negative: against `direction`), with triggers and
  // end handling as in a frame.
  void Move(double distance);
  // Re-reads the spline (after its points changed) into sample(); like SetSpline it leaves the
  // object where it is.
  void Rebuild();
  // The path at the current percent, as last applied or rebuilt.
  const SplineSample& sample() const { return sample_; }

  void OnUpdate() override;
  void OnFixedUpdate() override;

 private:
  void Apply();
  void FireTriggers(double fromClip, double toClip);
  void Arrive(bool atEnd);

  double percent_ = 0.0;
  SplineSample sample_;
  bool arrived_ = false;  // the end event for the current stay at an end has fired
};

}  // namespace korrin
