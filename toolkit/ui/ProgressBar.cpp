/*
 * Keeps a clamped value and passes its ratio to the drawing hooks of a derived bar, either at once
 * or through a tween. In both cases the stored value changes immediately; only the display lags.
 */
#include "ui/ProgressBar.hpp"

#include "events/TweenExt.hpp"
#include "korrin/core/math.hpp"

using korrin::mathf::Clamp;
using korrin::mathf::InverseLerp;
using korrin::mathf::Lerp;

void ProgressBar::ProgressData::SetCurrentValue(float v) { _value = Clamp(v, min, max); }

float ProgressBar::ProgressData::ratio() const { return InverseLerp(min, max, _value); }

// With min 10 and max 20, a ratio of 0.25 gives 12.5 and 1.5 ends at 20.
void ProgressBar::ProgressData::SetRatio(float r) { _value = Clamp(Lerp(min, max, r), min, max); }

void ProgressBar::Init() {
  if (hasInit.Try()) return;
  // InitUI comes first because SetProgress already calls UpdateUI; the range must also be set by
  // then, or 0.5 would be clamped to 0.
  InitUI();
  data.min = 0;
  data.max = 1;
  SetProgress(0.5f);
}

void ProgressBar::SetMinMax(float a, float b) {
  data.min = a;
  data.max = b;
}

void ProgressBar::SetProgress(float input) {
  data.SetCurrentValue(input);
  // A tween left running would draw over this ratio on its next step.
  mainTween.Cancel();
  UpdateUI(data.ratio());
}

korrin::TweenDescr ProgressBar::AnimateProgress(float input) {
  data.SetCurrentValue(input);
  // The bar may go before its object does: the callbacks reach it through a reference.
  korrin::Ref<ProgressBar> self(this);
  auto tween = TweenExt::Tween(*this, data.tweenRatio, data.ratio())
                   .setOnUpdate([self](float r) {
                     if (ProgressBar* b = self.get()) b->UpdateUI(r);
                   })
                   .setOnComplete([self] {
                     if (ProgressBar* b = self.get()) b->UpdateUIEnd();
                   })
                   .setEase(korrin::TweenEase::OutCirc);
  return TweenExt::setTweenId(tween, mainTween);
}
