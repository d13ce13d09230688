// GameUtil members that start tweens.
#include "events/TweenExt.hpp"
#include "motion/GameUtil.hpp"

using korrin::Quat;
using korrin::Transform;
using korrin::TweenDescr;
using korrin::TweenEase;
using korrin::Vec3;

// The amount counts whole turns, so 0.5 becomes 180 degrees, covered in 0.8 s whatever the amount:
// larger amounts spin faster.
TweenDescr GameUtil::Spin(Transform& transform, Vec3 aroundAxis, float amount) {
  return TweenExt::LeanRotateAroundLocal(transform, aroundAxis, amount * 360.0f, 0.8f).setEase(TweenEase::InOutCubic);
}

TweenDescr GameUtil::SpinX(Transform& transform, float amount) { return Spin(transform, Vec3::right(), amount); }
TweenDescr GameUtil::SpinY(Transform& transform, float amount) { return Spin(transform, Vec3::up(), amount); }
TweenDescr GameUtil::SpinZ(Transform& transform, float amount) { return Spin(transform, Vec3::forward(), amount); }

// Linear easing replaces the InOutCubic set by Spin, which would slow down and speed up again at
// every repeat.
TweenDescr GameUtil::AutoSpinX(Transform& transform, float amount) {
  return SpinX(transform, amount).setEase(TweenEase::Linear).setRepeat(-1);
}
TweenDescr GameUtil::AutoSpinY(Transform& transform, float amount) {
  return SpinY(transform, amount).setEase(TweenEase::Linear).setRepeat(-1);
}
TweenDescr GameUtil::AutoSpinZ(Transform& transform, float amount) {
  return SpinZ(transform, amount).setEase(TweenEase::Linear).setRepeat(-1);
}

// Both rotations are taken once, at the call: a target or object that moves during the one-second
// turn does not change where it ends.
TweenDescr GameUtil::TweenLookAt(Transform& tf, Vec3 target) {
  const Quat to = Quat::LookRotation((target - tf.position()).Normalized(), Vec3::up());
  const Quat from = tf.rotation();
  // The tween is tied to tf's object, so it ends with it; the ref guards the write all the same.
  return korrin::Tweens::value(tf.sceneObject(), 0.0f, 1.0f, 1.0f)
      .setOnUpdate([t = korrin::Ref<Transform>(tf), from, to](float v) {
        // Blends from the captured start rather than the current rotation, so the turn follows v
        // directly and steps do not build up.
        if (Transform* p = t.get()) p->SetRotation(Quat::Lerp(from, to, v));
      });
}
