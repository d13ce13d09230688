#pragma once
// ProgressBar: a bar's value between a minimum and a maximum, changed at once or animated.
//
// A concrete bar derives from it and draws itself in the three hooks: InitUI once, UpdateUI with
// every displayed ratio in [0, 1], UpdateUIEnd when an animation finishes. The base never writes
// `data.tweenRatio`, so every animation starts from the ratio stored there; a bar that wants its
// animations to start from what it shows keeps that field up to date itself.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/tween/tweens.hpp"
#include "motion/TryTrue.hpp"

class ProgressBar : public korrin::Component {
 public:
  struct ProgressData {
    float _value = 0;
    float min = 0;
    float max = 0;
    float tweenRatio = 0;

    float currentValue() const { return _value; }
    void SetCurrentValue(float v);  // clamped to [min, max]
    // Where _value sits between min and max, in [0, 1]; 0 for an empty range.
    float ratio() const;
    void SetRatio(float r);  // _value = min..max at r, r clamped to [0, 1]
  };

  ProgressData data;
  TweenID mainTween;
  TryTrue hasInit;

  float value() const { return data._value; }

  // Only the first call does anything: InitUI(), range [0, 1], then SetProgress(0.5).
  void Init();
  // Sets the range; the value is neither clamped again nor shown again.
  void SetMinMax(float a, float b);
  // Sets the value (clamped), stops a running animation and shows the new ratio.
  void SetProgress(float input);
  // Sets the value (clamped) at once and animates the display over 0.5 s (out circular) from
  // data.tweenRatio to the new ratio; replaces a running animation.
  korrin::TweenDescr AnimateProgress(float input);

  void OnCreate() override { Init(); }
  void OnDestroy() override { mainTween.Cancel(); }

 protected:
  virtual void InitUI() {}
  virtual void UpdateUI(float ratio) { (void)ratio; }
  virtual void UpdateUIEnd() {}
};
