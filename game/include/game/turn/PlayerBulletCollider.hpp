#pragma once
// PlayerBulletCollider: the projectile's contact relay. Every start of a contact with a block
// tagged "Enemy" that has an Enemy component is one hit on that block.
//
// Active from TurnStart to AllBulletReturned. The projectile moves along its flight path by a
// frame's distance at a time, far enough to pass a block's corner between two physics steps, so
// the relay finds its contacts itself, along the path: after every physics step and every frame
// it takes the stretch of the flight path travelled since the last look, leg by leg (the legs are
// straight: the path is linear), and for each collider of `contactMask` finds where on the leg
// the ball's sphere (its SphereCollider's radius) touches it. A touch that starts inside the
// stretch, and does not carry on from the previous leg or look, is a contact begin: it is sent
// to the enabled components of both objects (OnContactBegin), as physics contacts are. Long
// stretches (fast balls, long frames) are measured in pieces, so no query overflows. A block
// touched on the way out and again on the way back is hit twice; a touch that lasts over many
// frames, or a bounce whose two legs both touch the block, once. The result does not depend on
// the frame rate or the speed.
//
// The ball's own collider is a trigger on a layer that makes no physics contacts; contacts the
// physics world reports anyway are ignored, so nothing is counted twice.
#include <array>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/physics/physics.hpp"

class PlayerBullet;

class PlayerBulletCollider : public korrin::Component {
 public:
  static constexpr int kMaxTouching = 32;
  static constexpr int kMaxCandidates = 64;
  static constexpr float kPiece = 1.0f;  // longest stretch measured with one overlap query

  korrin::Ref<PlayerBullet> playerBullet;  // on this object or the nearest ancestor, found when first active
  korrin::LayerMask contactMask = korrin::LayerBit(0) | korrin::LayerBit(3);

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnContactBegin(const korrin::Contact& contact) override;

  // Looks along the flight path up to the projectile's position on it now (or up to `percent`).
  void SweepToFollower();
  void SweepTo(double percent);

 private:
  void FindBullet();
  void SweepLeg(const korrin::Vec3& a, const korrin::Vec3& b);
  void SweepPiece(const korrin::Vec3& a, const korrin::Vec3& b);
  void Deliver(korrin::Collider& other, const korrin::Vec3& point, const korrin::Vec3& direction);
  float Radius() const;

  double swept_ = -1;  // percent of the flight path looked at so far (-1: nothing yet)
  std::array<korrin::ObjectId, kMaxTouching> touching_{};
  int touchingCount_ = 0;
  std::array<korrin::ObjectId, kMaxTouching> next_{};
  int nextCount_ = 0;
  std::array<korrin::Collider*, kMaxCandidates> candidates_{};
  bool delivering_ = false;
};
