#include "game/ui/StarUI.hpp"

#include "events/TweenExt.hpp"
#include "motion/GameUtil.hpp"

namespace VelkorGUI {

void StarUI::OnCreate() {
  // The card may have asked for a show before the star was first active (a parent enables first).
  if (delayTween.isNotTweening()) Hide();
}

void StarUI::OnDestroy() {
  delayTween.Cancel();
  spinTween.Cancel();
  scaleTween.Cancel();
}

void StarUI::Hide() {
  delayTween.Cancel();
  spinTween.Cancel();
  scaleTween.Cancel();
  if (!restRotation) restRotation = starCore->localRotation();
  starCore->SetLocalRotation(*restRotation);
  starCore->SetLocalScale(korrin::Vec3{0, 0, 0});
}

void StarUI::DelayShow() {
  Hide();
  TweenExt::setTweenId(TweenExt::After(*this, showDelay, [self = korrin::Ref<StarUI>(this)] {
                         if (StarUI* s = self.get()) s->Show();
                       }),
                       delayTween);
}

void StarUI::Show() {
  TweenExt::setTweenId(GameUtil::SpinZ(*starCore, 1).setDuration(kShowTime), spinTween);
  TweenExt::setTweenId(TweenExt::TweenScale(*starCore, korrin::Vec3::one(), kShowTime), scaleTween);
}

}  // namespace VelkorGUI
