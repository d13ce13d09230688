#pragma once
// Followers and transform memory: components that keep an object following another, turn it to
// face where it goes, or remember and restore its placement. Each works on its own object; the
// per-frame ones (FollowRotation, LastPos, LookForward) allocate nothing.
#include <cstdint>
#include <limits>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/tweens.hpp"
#include "motion/GameUtil.hpp"

// Follows a target's position on chosen axes with one of the tweening library's four follows.
// Every enable restarts the follows (the earlier ones are cancelled first); disabling does not
// stop them. The target is read live.
class FollowPosition : public korrin::Component {
 public:
  enum class Property : int32_t { None = 0, PositionX = 2, PositionY = 4, PositionZ = 8 };
  enum class Type : int32_t { Damp = 0, Linear = 1, Spring = 2, BounceOut = 3 };

  korrin::Ref<korrin::Transform> target;
  Property properties = Property::None;  // flags, combine with |
  Type followType = Type::Damp;
  bool local = false;
  float moveSpeed = 2;
  float smoothTime = 0.2f;
  float maxSpeed = -1;  // no limit
  float friction = 2;
  float accelRate = 0.5f;
  float hitDamping = 0.9f;

  bool isDampType() const { return followType == Type::Damp; }
  bool isLinearType() const { return followType == Type::Linear; }
  bool isSpringType() const { return followType == Type::Spring; }
  bool isBounceOutType() const { return followType == Type::BounceOut; }
  bool hasAllProperties() const;
  bool has(Property p) const { return (static_cast<int32_t>(properties) & static_cast<int32_t>(p)) != 0; }
  const std::vector<int32_t>& tweenIds() const { return tweens; }

  // Only while the game runs: cancels the earlier follows, then starts, in this order, the whole
  // position (when all three axes are set) and each set axis: four follows when all are set.
  void Follow();
  // Cancels every follow this component started.
  void Cancel();

  void OnEnable() override { Follow(); }

 private:
  void AddFollowTween(korrin::FollowProperty prop);
  std::vector<int32_t> tweens;
};

constexpr FollowPosition::Property operator|(FollowPosition::Property a, FollowPosition::Property b) {
  return static_cast<FollowPosition::Property>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// Turns towards the target's orientation (times angleOffset) with damped rotation, every frame.
// Without a target every frame's call stops with a missing reference.
class FollowRotation : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> target;
  float smoothTime = 0.2f;
  float maxSpeed = std::numeric_limits<float>::infinity();
  korrin::Vec3 angleOffset;

  void OnUpdate() override;

 private:
  korrin::Quat angularVel{0, 0, 0, 0};
};

// Records the last position and the movement since. `pos` moves on only in steps longer than
// `treashold`, so `direction` is the movement since the last step and `nonZeroDirection` keeps the
// last heading while the object stands still.
class LastPos : public korrin::Component {
 public:
  float treashold = 0.01f;
  korrin::Vec3 pos;
  korrin::Vec3 direction;
  korrin::Vec3 nonZeroDirection;

  bool isMoving() const { return direction.SqrMagnitude() > 1e-15f; }
  float delta() const { return direction.Magnitude(); }

  // direction and nonZeroDirection from the current position, without moving `pos`.
  void UpdateCurrentData();
  // `pos` = the current position, so `direction` is zero; nonZeroDirection is kept.
  void Reset();

  void OnStart() override { pos = transform().position(); }
  void OnUpdate() override;
};

// Turns the object to face its direction of movement (from the LastPos on the same object, added
// when missing); keeps its last heading while it stands still.
class LookForward : public korrin::Component {
 public:
  korrin::Ref<LastPos> lastPos;
  float smoothTime = 0.04f;
  float maxSpeed = std::numeric_limits<float>::infinity();
  korrin::Vec3 angleOffset;

  void OnCreate() override { lastPos = GameUtil::GetOrAddComponent<LastPos>(sceneObject()); }
  void OnUpdate() override;

 private:
  korrin::Quat angularVel{0, 0, 0, 0};
};

// A snapshot of the transform taken at creation and on Save(), restored in chosen parts.
class TransformSaver : public korrin::Component {
 public:
  enum class Type : int32_t { None = 0, Position = 2, Rotation = 4, Scale = 8 };

  Type types = Type::Position;  // flags, combine with |
  bool local = true;

  void Save() { transformData = GameUtil::Copy(transform()); }
  // Local position and rotation when `local`, then local scale, then world position and rotation:
  // the world values win where the parent has moved since the save.
  void Load();
  const TransformData& saved() const { return transformData; }

  void OnCreate() override { Save(); }

 private:
  bool has(Type t) const { return (static_cast<int32_t>(types) & static_cast<int32_t>(t)) != 0; }
  TransformData transformData;
};

constexpr TransformSaver::Type operator|(TransformSaver::Type a, TransformSaver::Type b) {
  return static_cast<TransformSaver::Type>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
