/*
 * Moves, turns and restores transforms. Position following is handed to the tween library, and the
 * returned ids are kept so that the follows can be cancelled. The rotation followers instead damp
 * towards a goal each frame, with a velocity they carry from call to call. LastPos measures the
 * movement that LookForward reads, so LookForward sees whatever LastPos last computed.
 */
#include "motion/Followers.hpp"

#include "korrin/core/time.hpp"
#include "korrin/tween/tweens.hpp"

using korrin::FollowProperty;
using korrin::Quat;
using korrin::Tweens;
using korrin::Vec3;

bool FollowPosition::hasAllProperties() const {
  return has(Property::PositionX) && has(Property::PositionY) && has(Property::PositionZ);
}

void FollowPosition::Follow() {
  if (!korrin::Application::isPlaying()) return;
  // Cancelling first keeps repeated enables from stacking follows on the same transform.
  Cancel();
  if (hasAllProperties()) AddFollowTween(local ? FollowProperty::LocalPosition : FollowProperty::Position);
  if (has(Property::PositionX)) AddFollowTween(local ? FollowProperty::LocalX : FollowProperty::PositionX);
  if (has(Property::PositionY)) AddFollowTween(local ? FollowProperty::LocalY : FollowProperty::PositionY);
  if (has(Property::PositionZ)) AddFollowTween(local ? FollowProperty::LocalZ : FollowProperty::PositionZ);
}

void FollowPosition::Cancel() {
  for (int32_t id : tweens) Tweens::cancel(id);
  tweens.clear();
}

void FollowPosition::AddFollowTween(FollowProperty prop) {
  korrin::Transform* goal = target.get();
  // Without a live target no tween starts and no id is recorded.
  if (!goal) return;
  korrin::Transform& self = transform();
  korrin::TweenDescr d;
  switch (followType) {
    case Type::Damp: d = Tweens::followDamp(self, *goal, prop, smoothTime, maxSpeed); break;
    case Type::Linear: d = Tweens::followLinear(self, *goal, prop, moveSpeed); break;
    case Type::Spring: d = Tweens::followSpring(self, *goal, prop, smoothTime, maxSpeed, friction, accelRate); break;
    case Type::BounceOut:
      d = Tweens::followBounceOut(self, *goal, prop, smoothTime, maxSpeed, friction, accelRate, hitDamping);
      break;
  }
  tweens.push_back(d.id());
}

void FollowRotation::OnUpdate() {
  const korrin::Transform& t = *target;
  // The offset is the right-hand factor, so it turns about the goal's own axes, not the world's.
  const Quat goal = Quat::LookRotation(t.forward(), t.up()) * Quat::Euler(angleOffset);
  transform().SetRotation(GameUtil::SmoothDamp(transform().rotation(), goal, angularVel, smoothTime, maxSpeed));
}

void LastPos::UpdateCurrentData() {
  direction = transform().position() - pos;
  if (direction.SqrMagnitude() > 1e-15f) nonZeroDirection = direction;
}

void LastPos::OnUpdate() {
  UpdateCurrentData();
  // Slow movement adds up: at 0.004 a frame with the default treashold, pos stays for two frames
  // and moves on in the third, at 0.012.
  if (direction.Magnitude() > treashold) pos = transform().position();
}

void LastPos::Reset() {
  pos = transform().position();
  direction = transform().position() - pos;
}

void LookForward::OnUpdate() {
  const LastPos& lp = *lastPos;
  // At standstill both the rotation and angularVel are left as they are.
  if (lp.direction.SqrMagnitude() <= 1e-15f) return;
  const Quat goal = Quat::LookRotation(lp.nonZeroDirection, Vec3::up()) * Quat::Euler(angleOffset);
  transform().SetRotation(GameUtil::SmoothDamp(transform().rotation(), goal, angularVel, smoothTime, maxSpeed));
}

void TransformSaver::Load() {
  korrin::Transform& t = transform();
  const TransformData& d = transformData;
  if (local) {
    if (has(Type::Position)) t.SetLocalPosition(d.localPosition);
    if (has(Type::Rotation)) t.SetLocalRotation(d.localRotation);
  }
  // From here on `local` plays no part.
  if (has(Type::Scale)) t.SetLocalScale(d.localScale);
  if (has(Type::Position)) t.SetPosition(d.position);
  if (has(Type::Rotation)) t.SetRotation(d.rotation);
}
