/*
 * Builds and starts the configured tweens for stretching, moving and spinning an object. The three
 * Play methods follow one path: leave unless the game runs, finish the previous run, create a
 * descriptor, store its handle, then apply easing and looping. TweenStretch also relies on its
 * editing hooks, which turn the stretch and lock axes into the tweenAxis that Play later uses
 * without deriving it again.
 */
#include "motion/TweenComponents.hpp"

#include "events/TweenExt.hpp"
#include "korrin/core/time.hpp"
#include "motion/GameUtil.hpp"

using korrin::TweenEase;
using Mode = StretchTween::Axis;

// Stretching X with Y locked reads row 0, column 2 and gives XZ. Where lock and stretch name the
// same axis, the table falls back to the plain single-axis mode.
Mode TweenStretch::UpdateTweenAxis(Axis3 stretch, AxisLock lock) {
  // Rows: stretched axis; columns: lock NONE, X, Y, Z.
  static constexpr Mode kModes[3][4] = {
      {Mode::X, Mode::X, Mode::XZ, Mode::XY},
      {Mode::Y, Mode::YZ, Mode::Y, Mode::YX},
      {Mode::Z, Mode::ZY, Mode::ZX, Mode::Z},
  };
  return kModes[static_cast<int>(stretch)][static_cast<int>(lock)];
}

namespace {
bool SameAxis(TweenStretch::Axis3 s, TweenStretch::AxisLock l) {
  // AxisLock is shifted by one because NONE takes 0: lock Y is 2 and stretch Y is 1, so they
  // match.
  return l != TweenStretch::AxisLock::NONE && static_cast<int>(l) == static_cast<int>(s) + 1;
}
}  // namespace

void TweenStretch::OnStretchAxisChanged() {
  if (korrin::Application::isPlaying()) return;
  // The field just edited wins, so here the lock gives way; in OnLockAxisChanged the stretched
  // axis moves instead.
  if (SameAxis(stretchAxis, lockAxis)) lockAxis = AxisLock::NONE;
  tweenAxis = UpdateTweenAxis(stretchAxis, lockAxis);
}

void TweenStretch::OnLockAxisChanged() {
  if (korrin::Application::isPlaying()) return;
  // Locking X moves the stretch to Y; locking Y or Z moves it to X.
  if (SameAxis(stretchAxis, lockAxis)) stretchAxis = stretchAxis == Axis3::X ? Axis3::Y : Axis3::X;
  tweenAxis = UpdateTweenAxis(stretchAxis, lockAxis);
}

bool TweenStretch::isEaseElastic() const {
  return easeType == TweenEase::InElastic || easeType == TweenEase::OutElastic || easeType == TweenEase::InOutElastic;
}

void TweenStretch::ResetToRest() {
  transform().SetLocalScale(orgScale);
  stretchTween.BindTo(sceneObject());
}

void TweenStretch::Play() {
  if (!korrin::Application::isPlaying()) return;
  mainTween.SkipToEnd();
  // Discards the end scale that SkipToEnd just applied, so replays start from rest and do not
  // build up.
  ResetToRest();
  if (hasStartValue()) {
    const korrin::Vec3 start = hasLockAxis() ? ScaleUtil::StretchTo2D(orgScale, a, tweenAxis)
                                             : ScaleUtil::StretchTo3D(orgScale, a, tweenAxis);
    // Must be set before the tween is created, since TweenTo reads the live scale as its basis.
    transform().SetLocalScale(start);
  }
  if (hasLockAxis()) stretchTween.Lock(static_cast<Mode>(static_cast<int32_t>(lockAxis)));
  korrin::TweenDescr d = useByValue() ? stretchTween.TweenBy(b, tweenAxis) : stretchTween.TweenTo(b, tweenAxis);
  TweenExt::setTweenId(d, mainTween);
  d.setEase(easeType).setDuration(time);
  if (isEaseElastic()) d.setOvershoot(overshoot);
}

void TweenStretch::Cancel() {
  mainTween.Cancel();
  ResetToRest();
}

void TweenPosition::Play() {
  if (!korrin::Application::isPlaying()) return;
  // Replays add up: with offset (0, 1, 0) and no loop, a replay halfway jumps to height 1 and then
  // moves to 2.
  moveTween.SkipToEnd();
  korrin::TweenDescr d = local ? TweenExt::TweenLocalPosBy(transform(), offset) : TweenExt::TweenPosBy(transform(), offset);
  TweenExt::setTweenId(d, moveTween);
  d.setEase(tweenType).setDuration(time);
  if (loop) d.setLoopPingPong(loopPingPong);
}

void TweenPosition::CancelLoop() {
  if (korrin::TweenDescr d = moveTween.tween()) d.setLoopPingPong(1);
}

void TweenRotation::Play() {
  if (!korrin::Application::isPlaying()) return;
  axis = axis.Normalized();
  spinTween.SkipToEnd();
  korrin::TweenDescr d = GameUtil::Spin(transform(), axis, amount).setDuration(time);
  TweenExt::setTweenId(d, spinTween);
  d.setEase(easeType);
  if (loopType == LoopType::PingPong) {
    d.setLoopPingPong(loop);
  } else if (loopType == LoopType::Repeat) {
    d.setRepeat(loop);
  }
}
