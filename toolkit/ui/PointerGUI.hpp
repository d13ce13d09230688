#pragma once
// PointerGUI: a touch hint on a screen-space interface layer (world space = screen pixels). A
// finger image with a shadow and a ring follows the pointer: on a press the hint jumps to the
// pointer, the ring grows (stroke from growStrokeStart to growStrokeMid, fall-off from
// growFallOffStart to growFallOffEnd, 0.1 s; colour growStart to growMid after 0.1 s) and the
// finger presses down onto its shadow in clickDownDuration. While held the hint glides after the
// pointer (critically damped, moveSmoothTime, no overshoot); a press starts the glide from rest,
// so a velocity left from an earlier drag never carries the hint off the pointer it jumped to. On release the finger returns after
// clickDownDuration over 0.2 s, the ring fades to growEnd and thins to growStrokeEnd, and 0.6 s
// after the finger is back the ring, finger and shadow are hidden (0.86 s after the release). A
// press before that cancels the hide; every animation sits in its own handle, so a second tap
// restarts each one cleanly.
//
// The parts stay as the scene left them until the first press. The finger's rest position is
// taken when the hint starts.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/procedural_image/procedural_image.hpp"

class PointerGUI : public korrin::Component {
 public:
  korrin::Ref<korrin::SceneObject> clickGrow;               // set per scene: the ring
  korrin::Ref<korrin::ProceduralImage> clickGrowImage;      // set per scene: the ring's image
  korrin::Ref<korrin::SceneObject> fingerFace;              // set per scene
  korrin::Ref<korrin::SceneObject> fingerShadow;            // set per scene: where the finger presses to
  float moveSmoothTime = 0.1f;
  korrin::Color growStart, growMid, growEnd;                // set per scene
  float growStrokeStart = 75;
  float growStrokeMid = 5;
  float growStrokeEnd = 0;
  float growFallOffStart = 26;
  float growFallOffEnd = 50;
  korrin::Vec3 fingerFaceLocalPos;
  korrin::Vec3 mouseVelocity;
  static constexpr float clickDownDuration = 0.06f;

  TweenID clickTween;
  TweenID delayDispearTween;
  TweenID clickGrowColorTween;
  TweenID clickGrowStrokeTween;
  TweenID clickGrowFallOffTween;

  static constexpr float kGrowTime = 0.1f;
  static constexpr float kReturnTime = 0.2f;
  static constexpr float kFadeTime = 0.2f;
  static constexpr float kThinTime = 0.1f;
  static constexpr float kHideDelay = 0.6f;

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Press(korrin::Vec2 pointer);
  void Follow(korrin::Vec2 pointer);
  void Release();
  void ScheduleHide();
  void SetPartsActive(bool active);
};
