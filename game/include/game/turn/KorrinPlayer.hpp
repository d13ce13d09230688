#pragma once
// KorrinPlayer: aims, computes the preview path into a spline, launches and catches the
// projectile, and reacts to being hurt.
//
// The preview is a chain of sphere sweeps from the probe along the player's forward direction,
// reflected off "Obstacle" and "Enemy" surfaces. Every hit adds two points at the hit position:
// one carrying the incoming direction, one the mirrored direction (as the point's tangent). The
// chain stops at the first surface of another tag, at a sweep that finds nothing, or after
// kMaxReflections reflections, so geometry that traps the sweep between two surfaces cannot hang
// a frame. The longest path therefore has kMaxPoints points: the point list and the spline's
// buffers are sized for it when the player is created, so previewing never allocates.
#include <vector>

#include "events/TweenID.hpp"
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/spline/spline.hpp"

class PlayerBullet;
class SphereCast;
class Vibrator;

class KorrinPlayer : public korrin::Component {
 public:
  KorrinPlayer() : korrin::Component(Ticks::No) {}

  static constexpr int kMaxReflections = 64;
  static constexpr int kMaxPoints = 1 + 2 * (kMaxReflections + 1);
  static constexpr float kCatchTime = 0.4f;
  static constexpr float kRockAngle = 20.0f;
  static constexpr float kRockTime = 0.2f;

  korrin::Ref<korrin::SceneObject> lines;  // the aim line's visual, shown while aiming
  korrin::Ref<PlayerBullet> bullet;
  korrin::Ref<SphereCast> sphereCast;       // start of the path; its settings decide what it hits
  korrin::Ref<korrin::Spline> spline;       // receives the preview path
  korrin::Ref<Vibrator> vibrator;           // shakes the player when hurt
  TweenID pushBackTween;

  // Turns the player to look at `target`.
  void UpdateAim(korrin::Transform& target);
  // Shows the aim line and puts the projectile back at its rest pose.
  void ShowAim();
  // Computes the preview path and writes it into `spline`, rebuilt at once.
  void Preview();
  // Hides the aim line and starts the flight.
  void Launch();
  // Slides the player sideways to where the projectile ended, at most one unit, and rocks it.
  void CatchBullet(korrin::Transform& bulletTF);
  // Pushes the player one unit back and rocks it.
  void TweenPushBack();

  // Reflections of the last preview (at most kMaxReflections).
  int lastReflections() const { return lastReflections_; }

  void OnCreate() override;

 private:
  void Rock(float degrees);
  void SizeBuffers();

  std::vector<korrin::SplinePoint> points_;
  int lastReflections_ = 0;
};
