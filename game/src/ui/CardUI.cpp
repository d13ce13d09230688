/*
 * Plays a result card's entrance each time it is enabled: the score and stars are refreshed, then
 * the card slides up from below to its resting place while its scale is squashed and popped back.
 * The figures come from UIManager's shared totals, so they must be final before the card is
 * enabled.
 */
#include "game/ui/CardUI.hpp"

#include "events/TweenExt.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/screen.hpp"
#include "ui/NumberText.hpp"

namespace VelkorGUI {

void CardUI::OnCreate() {
  endPos = korrin::Vec3{0, 0, 0};
  scaleTween.BindTo(sceneObject());
}

void CardUI::OnEnable() {
  // A missing label or star stops its own step; the card still flies in.
  korrin::Engine::Guard(this, "UpdateScore", [this] { UpdateScore(); });
  korrin::Engine::Guard(this, "UpdateStars", [this] { UpdateStars(); });
  MoveToEnd();
}

void CardUI::OnDestroy() {
  moveTween.Cancel();
  squashTween.Cancel();
  popTween.Cancel();
}

void CardUI::UpdateScore() { NumberText::SetText(*scoreLabel, "SCORE {0}", UIManager::totalScore); }

void CardUI::UpdateStars() {
  for (size_t i = 0; i < stars.size(); ++i) {
    // With totalStar at 2 and three stars, indices 0 and 1 show and index 2 hides; a fraction
    // counts upwards, so 2.5 shows all three.
    if (static_cast<float>(i) < UIManager::totalStar) stars[i]->DelayShow();
    else stars[i]->Hide();
  }
}

korrin::Vec3 CardUI::FlyInStart() const {
  // Screen-space canvases measure their world in pixels, so the parent's scale turns pixels into
  // its local units.
  const float pixels = 2.0f * static_cast<float>(korrin::Screen::height());
  const korrin::Transform* parent = transform().parent();
  const float perUnit = parent ? parent->lossyScale().y : 1.0f;
  // A screen 1000 pixels high under a parent scale of 0.5 gives 2000 / 0.5 = 4000 local units
  // down; a zero scale skips the division.
  return korrin::Vec3::down() * (perUnit != 0.0f ? pixels / perUnit : pixels);
}

void CardUI::MoveToEnd() {
  korrin::Transform& t = transform();
  t.SetLocalPosition(FlyInStart());
  TweenExt::setTweenId(TweenExt::TweenLocalPos(t, endPos, kFlyTime).setEase(korrin::TweenEase::OutSine), moveTween);
  squashTween.Cancel();
  popTween.Cancel();
  scaleTween.Reset();
  TweenExt::setTweenId(scaleTween.TweenToX(kSquashX).setDuration(kSquashTime), squashTween);
  TweenExt::setTweenId(scaleTween.TweenToX(1)
                           .setDelay(kPopDelay)
                           .setDuration(kPopTime)
                           .setEase(korrin::TweenEase::OutElastic),
                       popTween);
}

}  // namespace VelkorGUI
