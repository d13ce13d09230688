#pragma once
// Smoothing steps: move a value one frame towards a target. Follow tweens run these every update;
// they are usable on their own too (a follower's own update, a point that springs between two
// others). Each call advances by one delta time; the velocity passed by reference carries the
// motion between calls and must be kept by the caller.
//
// Conventions shared by every step:
//   maxSpeed  < 0: no speed limit (units per second).
//   deltaTime < 0: this frame's scaled delta time (Time::deltaTime()).
//   A delta time that is not positive changes nothing.
#include "korrin/core/math.hpp"

namespace korrin {

struct TweenSmooth {
  // Critically damped approach that never overshoots; smoothTime is roughly the time to arrive.
  static float damp(float current, float target, float& velocity, float smoothTime, float maxSpeed = -1,
                    float deltaTime = -1);
  static Vec3 damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed = -1,
                   float deltaTime = -1);

  // Constant speed: moves by at most moveSpeed * deltaTime and stops on the target.
  static float linear(float current, float target, float moveSpeed, float deltaTime = -1);
  static Vec3 linear(const Vec3& current, const Vec3& target, float moveSpeed, float deltaTime = -1);

  // A damped spring pulled towards the target. Stiffness is 8 * accelRate / smoothTime^2 and
  // damping friction / smoothTime (per second), so the defaults (friction 2, accelRate 0.5) give a
  // damping ratio of 0.5: it overshoots a little and settles within a few smooth times. More
  // friction settles without overshoot; a larger accelRate pulls harder.
  static float spring(float current, float target, float& velocity, float smoothTime, float maxSpeed = -1,
                      float deltaTime = -1, float friction = 2, float accelRate = 0.5f);
  static Vec3 spring(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed = -1,
                     float deltaTime = -1, float friction = 2, float accelRate = 0.5f);

  // The spring above, but the target is a wall: on reaching it the value stops on the target and
  // its velocity turns back, scaled by hitDamping (0..1), so it bounces off and settles there.
  static float bounceOut(float current, float target, float& velocity, float smoothTime, float maxSpeed = -1,
                         float deltaTime = -1, float friction = 2, float accelRate = 0.5f, float hitDamping = 0.9f);
  static Vec3 bounceOut(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                        float maxSpeed = -1, float deltaTime = -1, float friction = 2, float accelRate = 0.5f,
                        float hitDamping = 0.9f);
};

}  // namespace korrin
