#pragma once
// TweenLabel: a rich text label that enters, stays a while, exits and then ends, every time it is
// enabled.
//
// Life cycle (started by each enabling and stopped by disabling; it runs on the tweening library's
// timers, so showing a label allocates nothing once the label has been shown before):
//   1. every tween on the label's object (and on its text's object) is cancelled;
//   2. the end of the frame is awaited, so that whoever enabled the label can still place it and
//      set its text in that frame (the enter starts after every update of the frame, before it is
//      drawn, so no frame shows the label before its enter);
//   3. the enter tweens start together, each lasting `enterTime`: alpha from `enterAlpha` to 1,
//      local scale from `enterScale` to the origin scale (easing `enterScaleEase` with
//      `easeOvershoot`), world position from origin + `enterOffset` to the origin;
//   4. `enterTime` + `showTime` seconds of game time pass;
//   5. the exit tweens start together, each lasting `exitTime`: alpha to `exitAlpha`, local scale
//      to `exitScale`, world position to origin + `exitOffset`;
//   6. `exitTime` seconds pass;
//   7. the label's object is destroyed (`destroyOnComplete`, which wins), returned to the label
//      pool (`despawnOnComplete`), or left as the exit tweens left it.
// Each part runs only when its has* flag is on. The setters switch the flags on; the exit setters
// also give `exitTime` its default of 0.6 s when it is 0 or less.
//
// The origin is a snapshot of the label's transform (world position, local scale). It is taken
// when the label is first enabled unless one exists already; SetPosition and SetScale take a new
// one. Because the first enabling takes it before the enter tweens can start, a label always
// enters towards where it stood, never towards an empty origin.
//
// A replay starts from the origin: a part that has an exit tween but no enter tween (a label that
// only fades out, say) is put back at the start of the enter, its alpha to what the text had when
// the first origin was taken, so a pooled label faded out last time is seen again next time.
//
// A label at a world point (LabelPool::Show with a point in the scene) lives on a world-space
// canvas: its text is drawn where the point is as the camera sees it in the frame being drawn, so
// it never trails a camera shake.
#include <optional>
#include <string>
#include <string_view>

#include "korrin/core/engine.hpp"
#include "events/TweenID.hpp"
#include "korrin/tween/ease.hpp"
#include "korrin/ui/label.hpp"
#include "motion/GameUtil.hpp"

class TweenLabel : public korrin::Component {
 public:
  TweenLabel() : Component(Ticks::No) {}

  static constexpr float kDefaultExitTime = 0.6f;

  korrin::Ref<korrin::RichLabel> textMesh;  // set per scene
  float enterTime = 0.3f;
  float showTime = 1.0f;
  float exitTime = 0.0f;

  bool hasEnterAlpha = false;
  float enterAlpha = 0.0f;
  bool hasEnterScale = false;
  korrin::Vec3 enterScale{0, 0, 0};
  korrin::TweenEase enterScaleEase = korrin::TweenEase::Linear;
  float easeOvershoot = 3.0f;
  bool hasEnterPos = false;
  korrin::Vec3 enterOffset{0, 0, 0};
  korrin::TweenEase enterPosEase = korrin::TweenEase::Linear;

  bool hasExitAlpha = false;
  float exitAlpha = 0.0f;
  bool hasExitScale = false;
  korrin::Vec3 exitScale{0, 0, 0};
  korrin::TweenEase exitScaleEase = korrin::TweenEase::Linear;
  bool hasExitPos = false;
  korrin::Vec3 exitOffset{0, 0, 0};
  korrin::TweenEase exitPosEase = korrin::TweenEase::Linear;

  bool destroyOnComplete = false;
  bool despawnOnComplete = false;

  // The origin: `position` (world) and `localScale` are used.
  std::optional<TransformData> originTransform;

  // The text of `textMesh` (MissingReference when it is unset).
  const std::string& text() const { return textMesh->text(); }
  void SetText(std::string_view str) { textMesh->SetText(str); }

  void SetEnterTime(float value) { enterTime = value; }
  void SetShowTime(float value) { showTime = value; }
  void SetExitTime(float value) { exitTime = value; }
  void SetEnterScaleEase(korrin::TweenEase ease) { enterScaleEase = ease; }
  void SetEnterPosEase(korrin::TweenEase ease) { enterPosEase = ease; }
  void SetExitScaleEase(korrin::TweenEase ease) { exitScaleEase = ease; }
  void SetExitPosEase(korrin::TweenEase ease) { exitPosEase = ease; }

  // Moves the label to the world `position` and takes a new origin there.
  void SetPosition(korrin::Vec3 position);
  // Sets `enterScale` (leaving hasEnterScale as it is) and takes a new origin.
  void SetScale(korrin::Vec3 scale);

  void SetEnterAlpha(float alpha);
  void SetExitAlpha(float alpha);
  void SetEnterScale() { SetEnterScale(korrin::Vec3{0, 0, 0}); }
  // Takes an origin if there is none, then shows the label at `scale` at once.
  void SetEnterScale(korrin::Vec3 scale);
  void SetExitScale() { SetExitScale(korrin::Vec3{0, 0, 0}); }
  void SetExitScale(korrin::Vec3 scale);
  void SetEnterExitScale(korrin::Vec3 scale);
  void SetEnterExitAlpha(float alpha);
  // Takes an origin if there is none.
  void SetEnterOffset(korrin::Vec3 offset);
  void SetExitOffset(korrin::Vec3 offset);
  void SetDestroyOnComplete(bool state) { destroyOnComplete = state; }
  void SetDespawnOnComplete(bool state) { despawnOnComplete = state; }

  // Copies the transform into originTransform; unforced, only when there is no snapshot yet.
  void TakeOrigin(bool force = false);

  // Handle of the life cycle's running timer (the hold, then the exit).
  TweenID cycleTween;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class TweenLabelStarts;
  void StartEnter();
  void StartExit();
  void End();
  void DefaultExitTime();

  std::optional<float> originAlpha_;  // the text's alpha at the first snapshot
  bool enterDue_ = false;             // enabled, waiting for the end of the frame
};
