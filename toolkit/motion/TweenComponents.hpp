#pragma once
// Ready-made components that play one configured tween on their own object: a squash and
// stretch, a relative move, a spin. Each keeps the handle of its running tween, so playing again
// first finishes the previous run (its end state applied at once) and replays never stack.
// Play does nothing unless the game runs.
#include <cstdint>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/ease.hpp"
#include "motion/ScaleUtil.hpp"

class TweenStretch : public korrin::Component {
 public:
  enum class Type : int32_t { A_To_B = 0, A_By_B = 1, To_B = 2, By_B = 3 };
  enum class Axis3 : int32_t { X = 0, Y = 1, Z = 2 };
  enum class AxisLock : int32_t { NONE = 0, X = 1, Y = 2, Z = 3 };

  Axis3 stretchAxis = Axis3::X;
  AxisLock lockAxis = AxisLock::NONE;
  // Derived from the two above by the editing hooks and stored with the scene; used as stored.
  StretchTween::Axis tweenAxis = StretchTween::Axis::NONE;
  korrin::TweenEase easeType = korrin::TweenEase::OutElastic;
  float time = 1;
  float overshoot = 2;  // elastic easings only
  Type type = Type::By_B;
  float a = 3;  // start value of the primary axis (A_To_B, A_By_B)
  float b = 1;  // end value (A_To_B, To_B) or end factor (A_By_B, By_B)
  StretchTween stretchTween;
  TweenID mainTween;
  korrin::Vec3 orgScale = korrin::Vec3::one();  // the rest scale, captured when first active

  // From the rest scale: the start state (A_To_B, A_By_B), then the stretch tween to or by `b`.
  void Play();
  void Skip() { mainTween.SkipToEnd(); }
  // Stops the tween and puts the rest scale back.
  void Cancel();

  // Editing-time hooks (nothing while the game runs): keep the lock off the stretched axis, then
  // derive tweenAxis.
  void OnStretchAxisChanged();
  void OnLockAxisChanged();
  // The stretch mode of a stretched axis under a lock.
  static StretchTween::Axis UpdateTweenAxis(Axis3 stretch, AxisLock lock);

  bool hasLockAxis() const { return lockAxis != AxisLock::NONE; }
  bool hasStartValue() const { return type == Type::A_To_B || type == Type::A_By_B; }
  bool useToValue() const { return type == Type::A_To_B || type == Type::To_B; }
  bool useByValue() const { return type == Type::A_By_B || type == Type::By_B; }
  bool isEaseElastic() const;

  void OnStart() override { orgScale = transform().localScale(); }

 private:
  void ResetToRest();
};

class TweenPosition : public korrin::Component {
 public:
  korrin::Vec3 offset{0, 1, 0};
  float time = 1;
  bool local = false;
  korrin::TweenEase tweenType = korrin::TweenEase::Linear;
  bool loop = false;
  int32_t loopPingPong = 0;  // passed to the library's ping-pong count when `loop` (-1: without end)
  TweenID moveTween;

  // Finishes the running move, then moves by `offset` from where that left the object.
  void Play();
  void Reset() { moveTween.SkipToEnd(); }   // finish at once
  void Cancel() { moveTween.Cancel(); }     // stop where it is
  // The running loop ends after one more back-and-forth; nothing when none runs.
  void CancelLoop();

  void OnStart() override { Play(); }
};

class TweenRotation : public korrin::Component {
 public:
  enum class LoopType : int32_t { NONE = 0, Repeat = 1, PingPong = 2 };

  korrin::Vec3 axis;  // local axis, normalised in place on each play; zero rotates nothing
  float amount = 1;   // full turns
  float time = 1;
  korrin::TweenEase easeType = korrin::TweenEase::Linear;
  LoopType loopType = LoopType::NONE;
  int32_t loop = -1;  // repeat or ping-pong count, -1 without end
  TweenID spinTween;

  void Play();
  void OnStart() override { Play(); }
};
