/*
 * Draws one-shot ring effects by tweening the disc on the effect's own object, and spawns
 * throwaway copies at a position. Each tween sits in a handle member, so a replay replaces the
 * earlier tween instead of competing with it for the same property. Blip has two stages, linked by
 * a delayed call from growth to exit, while VisualFocus runs three tweens side by side.
 * Destruction is timed by the duration of the last tweens, not by their completion. Playing works
 * only while the game runs, and the preview methods only while it does not.
 */
#include "effects/SceneEffect.hpp"

#include "addons/TweenExtShape.hpp"
#include "events/TweenExt.hpp"
#include "korrin/core/time.hpp"
#include "korrin/shapes/shapes.hpp"
#include "motion/GameUtil.hpp"

using korrin::TweenEase;
using korrin::mathf::Lerp;

void SceneEffectBehavior::OnCreate() {
  if (!firstClone) firstClone = this;
}

// Only the registered instance clears the reference, so destroying a later clone leaves the first
// one registered.
void SceneEffectBehavior::OnDestroy() {
  if (firstClone.get() == this) firstClone.reset();
}

SceneEffectBehavior* SceneEffectBehavior::PlayClone(korrin::Vec3 playPos) {
  // The object may carry several effects, so this component's position in the list is what finds
  // its counterpart on the copy.
  const auto& parts = sceneObject().components();
  size_t index = 0;
  while (index < parts.size() && parts[index].get() != this) ++index;
  korrin::SceneObject* copy = korrin::Instantiate(sceneObject(), playPos, transform().rotation());
  auto* effect = copy && index < copy->components().size()
                     ? dynamic_cast<SceneEffectBehavior*>(copy->components()[index].get())
                     : nullptr;
  if (!effect) throw korrin::MissingReference("the copy of '" + sceneObject().name() + "' has no effect to play");
  // Play() comes before the flag is set. A VisualFocus reads the flag inside Play(), so the later
  // run from OnStart() is the one that schedules its destruction; a Blip reads it in Disapear().
  effect->Play();
  effect->destroyOnComplete = true;
  return effect;
}

// --- Blip ---

korrin::Disc& Blip::disc() const { return sceneObject().RequireComponent<korrin::Disc>(); }

void Blip::Play(korrin::Vec3 playPos) {
  transform().SetPosition(playPos);
  Play();
}

void Blip::Play() {
  if (!korrin::Application::isPlaying()) return;
  korrin::Disc& d = disc();
  sceneObject().SetActive(true);
  d.SetRadius(0);
  d.SetThickness(0);
  TweenExt::setTweenId(TweenExtShape::TweenRadius(d, {0, radius}).setDuration(showDuration).setEase(TweenEase::InSine),
                       radiusTween);
  TweenExt::setTweenId(TweenExtShape::TweenThick(d, {0, thick}).setDuration(showDuration).setEase(TweenEase::InOutSine),
                       thickTween);
  korrin::Ref<Blip> self(this);
  // With the defaults the exit begins 0.1 + 0.2 = 0.3 s after the start. The callback holds a
  // reference and does nothing if the blip is gone by then.
  TweenExt::setTweenId(TweenExt::After(*this, showDuration + stayDuration,
                                       [self] {
                                         if (Blip* b = self.get()) b->Disapear();
                                       }),
                       exitCall);
}

void Blip::Disapear() {
  korrin::Disc& d = disc();
  // The exit reuses the handles of the growth tweens, so it stops any growth still running. It
  // starts from the full ring, not from the current size: by default the radius goes 1 to 1.5 and
  // the thickness 0.5 to 0.
  TweenExt::setTweenId(
      TweenExtShape::TweenRadius(d, {radius, radius + thick}).setDuration(exitDuration).setEase(TweenEase::OutSine),
      radiusTween);
  TweenExt::setTweenId(TweenExtShape::TweenThick(d, {thick, 0}).setDuration(exitDuration).setEase(TweenEase::InOutSine),
                       thickTween);
  if (destroyOnComplete) korrin::Destroy(&sceneObject(), exitDuration);
}

void Blip::Hide() {
  radiusTween.Cancel();
  thickTween.Cancel();
  // Without this the pending exit would still fire and draw the ring again after the hide.
  exitCall.Cancel();
  korrin::Disc& d = disc();
  d.SetRadius(0);
  d.SetThickness(0);
}

void Blip::OnRaidusAndThick() {
  if (korrin::Application::isPlaying()) return;
  korrin::Disc& d = disc();
  d.SetRadius(radius);
  d.SetThickness(thick);
  preview = 0.5f;
}

void Blip::OnPreview() {
  if (korrin::Application::isPlaying()) return;
  korrin::Disc& d = disc();
  // The first half of the preview is the growth and the second the exit, both linear and without
  // the hold. With the defaults, 0.25 gives radius 0.5 and thickness 0.25, and 0.75 gives radius
  // 1.25 and thickness 0.25.
  if (preview <= 0.5f) {
    d.SetRadius(Lerp(0, radius, 2 * preview));
    d.SetThickness(Lerp(0, thick, 2 * preview));
  } else {
    d.SetRadius(Lerp(radius, radius + thick, 2 * (preview - 0.5f)));
    d.SetThickness(Lerp(thick, 0, 2 * (preview - 0.5f)));
  }
}

// --- VisualFocus ---

korrin::Disc& VisualFocus::disc() const { return sceneObject().RequireComponent<korrin::Disc>(); }

void VisualFocus::Play() {
  if (!korrin::Application::isPlaying()) return;
  korrin::Disc& d = disc();
  TweenExt::setTweenId(TweenExtShape::TweenAlpha(d, alphaRange).setEase(easeType).setDuration(time), colorTween);
  TweenExt::setTweenId(TweenExtShape::TweenRadius(d, radiusRange).setEase(easeType).setDuration(time), radiusTween);
  TweenExt::setTweenId(TweenExtShape::TweenThick(d, thickRange).setEase(easeType).setDuration(time), thickTween);
  if (destroyOnComplete) korrin::Destroy(&sceneObject(), time);
}

// Unlike Blip::Hide(), this leaves the disc at the .y ends of the ranges instead of zeroing it.
void VisualFocus::Hide() {
  colorTween.SkipToEnd();
  radiusTween.SkipToEnd();
  thickTween.SkipToEnd();
}

void VisualFocus::OnPreview() {
  if (korrin::Application::isPlaying()) return;
  korrin::Disc& d = disc();
  d.SetRadius(GameUtil::Lerp(radiusRange, preview));
  d.SetThickness(GameUtil::ClampLerp(thickRange, preview));
  korrin::Color c = d.color();
  c.a = GameUtil::ClampLerp(alphaRange, preview);
  d.SetColor(c);
}
