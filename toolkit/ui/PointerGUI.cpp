/*
 * Polls the pointer once per frame and turns it into a press, a drag or a release of the touch
 * hint. Press moves the hint and starts the ring and finger animations, Follow glides it, and
 * Release plays the way back, whose completion starts the timer that hides the parts. Each
 * animation has its own TweenID, so starting a new one replaces the one stored there.
 */
#include "ui/PointerGUI.hpp"

#include "addons/TweenExtProceduralImage.hpp"
#include "events/TweenExt.hpp"
#include "korrin/core/input.hpp"
#include "korrin/tween/smooth.hpp"

using korrin::Vec2;
using korrin::Vec3;
using Ext = TweenExtProceduralImage;

// Release sends the finger back to this position, so it has to be read before a press moves the
// finger towards the shadow.
void PointerGUI::OnStart() { fingerFaceLocalPos = fingerFace->transform().localPosition(); }

void PointerGUI::OnUpdate() {
  const korrin::Input& input = korrin::Input::Current();
  // Down is tested before held, so a frame that reports both jumps to the pointer instead of
  // gliding.
  if (input.GetPointerDown())
    Press(input.pointerPosition());
  else if (input.GetPointer())
    Follow(input.pointerPosition());
  else if (input.GetPointerUp())
    Release();
}

void PointerGUI::OnDestroy() {
  for (TweenID* t : {&clickTween, &delayDispearTween, &clickGrowColorTween, &clickGrowStrokeTween, &clickGrowFallOffTween})
    t->Cancel();
}

void PointerGUI::Press(Vec2 pointer) {
  korrin::Transform& t = transform();
  t.SetPosition({pointer.x, pointer.y, t.position().z});
  // The hint jumped: a velocity left from an earlier drag would carry it off the pointer again.
  mouseVelocity = Vec3::zero();

  korrin::ProceduralImage& ring = *clickGrowImage;
  // The colour waits kGrowTime, so it starts changing as the stroke and fall-off finish and
  // reaches growMid 0.2 s after the press.
  TweenExt::setTweenId(
      TweenExt::startFrom(Ext::TweenColor(ring, growMid).setDuration(kGrowTime).setDelay(kGrowTime), growStart),
      clickGrowColorTween);
  TweenExt::setTweenId(TweenExt::startFrom(Ext::TweenStroke(ring, growStrokeMid).setDuration(kGrowTime), growStrokeStart),
                       clickGrowStrokeTween);
  TweenExt::setTweenId(
      TweenExt::startFrom(Ext::TweenFallOff(ring, growFallOffEnd).setDuration(kGrowTime), growFallOffStart),
      clickGrowFallOffTween);

  // Without this, a hide timer left from the previous tap would switch the parts off during the
  // new press.
  delayDispearTween.Cancel();
  SetPartsActive(true);

  korrin::Transform& finger = fingerFace->transform();
  // The shadow's local position is used as the finger's target, which matches on screen only while
  // both share the same parent space.
  TweenExt::setTweenId(TweenExt::TweenLocalPos(finger, fingerShadow->transform().localPosition(), clickDownDuration)
                           .setEase(korrin::TweenEase::OutCubic)
                           .updateNow(),
                       clickTween);
}

void PointerGUI::Follow(Vec2 pointer) {
  korrin::Transform& t = transform();
  const Vec3 at = t.position();
  // The target takes the hint's own z, so the glide stays in its plane; mouseVelocity carries the
  // speed from frame to frame.
  t.SetPosition(korrin::TweenSmooth::damp(at, {pointer.x, pointer.y, at.z}, mouseVelocity, moveSmoothTime));
}

void PointerGUI::Release() {
  korrin::Ref<PointerGUI> self(this);
  TweenExt::setTweenId(TweenExt::TweenLocalPos(fingerFace->transform(), fingerFaceLocalPos, kReturnTime)
                           .setDelay(clickDownDuration)
                           .setEase(korrin::TweenEase::OutQuint)
                           .setOnComplete([self] {
                             // Hiding is chained to the finger's return, so a press that replaces
                             // this tween also drops a hide not yet scheduled.
                             if (PointerGUI* p = self.get()) p->ScheduleHide();
                           }),
                       clickTween);

  korrin::ProceduralImage& ring = *clickGrowImage;
  // The fade starts at growMid even if a quick tap ended before the delayed colour change began;
  // the stroke below has no set start.
  TweenExt::setTweenId(TweenExt::startFrom(Ext::TweenColor(ring, growEnd).setDuration(kFadeTime), growMid),
                       clickGrowColorTween);
  TweenExt::setTweenId(Ext::TweenStroke(ring, growStrokeEnd).setDuration(kThinTime), clickGrowStrokeTween);
}

void PointerGUI::ScheduleHide() {
  korrin::Ref<PointerGUI> self(this);
  TweenExt::setTweenId(TweenExt::After(*this, kHideDelay,
                                       [self] {
                                         if (PointerGUI* p = self.get()) p->SetPartsActive(false);
                                       }),
                       delayDispearTween);
}

void PointerGUI::SetPartsActive(bool active) {
  for (korrin::SceneObject* o : {clickGrow.get(), fingerFace.get(), fingerShadow.get()})
    if (o) o->SetActive(active);
}
