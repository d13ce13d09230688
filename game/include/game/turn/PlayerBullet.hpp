#pragma once
// PlayerBullet: flies along a copy of the player's preview path, speeding up in two phases, and
// at the end of the path is caught by the player, put back at rest and announces
// AllBulletReturned.
//
// The flight path is a copy of the preview spline's object, so later previews do not touch it;
// it is destroyed at the return. The first phase eases the follow speed in (cubic) from
// initSpeedRange.x to .y over initSpeedTime, the second runs linearly through accerateSpeedRange
// over accerateSpeedTime; the speed then stays at accerateSpeedRange.y. The component is enabled
// only during a flight, which is when it listens for the follower's end signal.
//
// Before the end steps run, the contact relay (PlayerBulletCollider) is given the rest of the
// path, so every block touched on the last stretch is hit before AllBulletReturned.
#include "events/TweenID.hpp"
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class ParticleEmitter;
class Spline;
class SplineFollower;
}  // namespace korrin
class KorrinPlayer;
class PlayerBulletCollider;

class PlayerBullet : public korrin::Component {
 public:
  PlayerBullet() : korrin::Component(Ticks::No) {}

  korrin::Ref<KorrinPlayer> player;
  korrin::Ref<korrin::SplineFollower> follower;
  korrin::Ref<korrin::Transform> restPos;
  korrin::Ref<korrin::ParticleEmitter> jetVFX;
  korrin::Vec2 initSpeedRange;
  float initSpeedTime = 0;
  korrin::Vec2 accerateSpeedRange;
  float accerateSpeedTime = 0;
  TweenID speedTween;

  // Puts the projectile at its rest pose.
  void Show();
  // Starts the flight along a snapshot of the player's preview spline.
  void StartMoving();

  // The flight path of the running flight (null at rest), and where on it the flight began (a
  // percent of the path).
  korrin::Spline* flightPath() const;
  double launchPercent() const { return launchPercent_; }
  // The relay registers itself here when it is created.
  korrin::Ref<PlayerBulletCollider> relay;

  void OnEnable() override;
  void OnDisable() override;

 private:
  korrin::Spline& TakeFlightPath(const korrin::Spline& preview);
  void InitSpeed();
  void AccerateSpeed();
  void onEndReached(double percent);
  void SetSpeed(float speed);

  korrin::Ref<korrin::SceneObject> flightPath_;
  double launchPercent_ = 0;
  int endToken_ = 0;
};
