/*
 * Moves a float or a Vec3 one time step towards a target by damping, at constant speed, or with a
 * spring that may bounce off the target. The public methods first settle the time step through
 * FrameDelta; the spring forms then share one integrator, and the others use the math library.
 * Nothing is remembered here: where a velocity is taken, the caller owns it and must pass the same
 * variable on every call. A step of zero returns the current value and leaves the velocity as it
 * was.
 */
#include "korrin/tween/smooth.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/engine.hpp"

namespace korrin {

namespace {
// A negative deltaTime asks for the engine's frame time; without a running engine the step is 0
// and the value holds still.
float FrameDelta(float deltaTime) {
  if (deltaTime >= 0) return deltaTime;
  return Engine::TryCurrent() ? Time::deltaTime() : 0.0f;
}
// Only a negative speed means no limit; 0 is a real limit that allows no movement.
float SpeedLimit(float maxSpeed) { return maxSpeed < 0 ? mathf::kInfinity : maxSpeed; }

// Scalar and vector share one integrator; V is float or Vec3.
float Dot(float a, float b) { return a * b; }
float Dot(const Vec3& a, const Vec3& b) { return Vec3::Dot(a, b); }
float Length(float v) { return std::fabs(v); }
float Length(const Vec3& v) { return v.Magnitude(); }

// Advances the position x, which is returned, and the velocity v, which is changed in place. Each
// sub-step updates the velocity first and moves with the new one. Stiffness grows with the inverse
// square of smoothTime, damping with its inverse.
template <class V>
V SpringSteps(V x, const V& target, V& v, float smoothTime, float maxSpeed, float dt, float friction,
              float accelRate, bool bounce, float hitDamping) {
  if (!(dt > 0)) return x;
  // Keeps the divisions below finite when smoothTime is zero or negative.
  const float st = std::max(smoothTime, 1e-4f);
  const float stiffness = 8.0f * std::max(accelRate, 0.0f) / (st * st);
  const float damping = std::max(friction, 0.0f) / st;
  const float omega = std::sqrt(stiffness);
  // Sub-steps keep the semi-implicit integration stable and close to frame-rate independent.
  float h = 1.0f / 120.0f;
  // A stiffer or more strongly damped spring gets shorter sub-steps. With smoothTime 0.01,
  // accelRate 1 and friction 1, omega is about 283 and h about 0.00177, so a frame of 1/60 second
  // takes 10 steps.
  if (omega > 0) h = std::min(h, 0.5f / omega);
  if (damping > 0) h = std::min(h, 0.5f / damping);
  int steps = std::clamp(static_cast<int>(std::ceil(dt / h)), 1, 256);
  // Recomputed so that the whole number of steps adds up to exactly dt.
  h = dt / static_cast<float>(steps);
  const float limit = SpeedLimit(maxSpeed);
  for (int i = 0; i < steps; ++i) {
    V before = target - x;
    v = v + (before * stiffness - v * damping) * h;
    float speed = Length(v);
    // Scales the whole velocity, so a vector slows down without changing direction.
    if (speed > limit && speed > 0) v = v * (limit / speed);
    const V next = x + v * h;
    // The target was ahead along the motion and is now reached or passed: stop on it, turn back.
    if (bounce && Dot(before, v) > 0 && Dot(target - next, v) <= 0) {
      x = target;
      // The rest of this sub-step's travel is dropped and the velocity reversed. With hitDamping
      // 0.5 a speed of 4 becomes -2; 0 stops the motion on the target and 1 keeps the full speed.
      v = v * -std::clamp(hitDamping, 0.0f, 1.0f);
    } else {
      x = next;
    }
  }
  return x;
}
}  // namespace

float TweenSmooth::damp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  float dt = FrameDelta(deltaTime);
  if (!(dt > 0)) return current;
  return mathf::SmoothDamp(current, target, velocity, smoothTime, SpeedLimit(maxSpeed), dt);
}

Vec3 TweenSmooth::damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                       float deltaTime) {
  float dt = FrameDelta(deltaTime);
  if (!(dt > 0)) return current;
  return Vec3::SmoothDamp(current, target, velocity, smoothTime, SpeedLimit(maxSpeed), dt);
}

// moveSpeed is in units per second: 5 with a step of 0.02 moves at most 0.1. No velocity is
// carried between calls.
float TweenSmooth::linear(float current, float target, float moveSpeed, float deltaTime) {
  float dt = FrameDelta(deltaTime);
  if (!(dt > 0)) return current;
  return mathf::MoveTowards(current, target, moveSpeed * dt);
}

Vec3 TweenSmooth::linear(const Vec3& current, const Vec3& target, float moveSpeed, float deltaTime) {
  float dt = FrameDelta(deltaTime);
  if (!(dt > 0)) return current;
  return Vec3::MoveTowards(current, target, moveSpeed * dt);
}

// With bouncing off, the value may swing past the target and come back; the final 0 fills the hit
// damping, which is then not read.
float TweenSmooth::spring(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime, float friction, float accelRate) {
  return SpringSteps(current, target, velocity, smoothTime, maxSpeed, FrameDelta(deltaTime), friction, accelRate,
                     false, 0);
}

Vec3 TweenSmooth::spring(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                         float deltaTime, float friction, float accelRate) {
  return SpringSteps(current, target, velocity, smoothTime, maxSpeed, FrameDelta(deltaTime), friction, accelRate,
                     false, 0);
}

// Same spring as above, but reaching the target turns the motion back instead of letting it pass
// through.
float TweenSmooth::bounceOut(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime, float friction, float accelRate, float hitDamping) {
  return SpringSteps(current, target, velocity, smoothTime, maxSpeed, FrameDelta(deltaTime), friction, accelRate,
                     true, hitDamping);
}

Vec3 TweenSmooth::bounceOut(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime, float friction, float accelRate, float hitDamping) {
  return SpringSteps(current, target, velocity, smoothTime, maxSpeed, FrameDelta(deltaTime), friction, accelRate,
                     true, hitDamping);
}

}  // namespace korrin
