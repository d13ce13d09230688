/*
 * Drives a label through enter, hold and exit, using tweens for the motion and a timer between
 * stages. Enabling takes an origin if none exists and queues the label with an engine system,
 * which starts the enter in the render phase of the frame. StartEnter then schedules StartExit,
 * and StartExit schedules End. All stages measure from the same origin snapshot, so it must exist
 * before StartEnter runs; OnEnable ensures that.
 */
#include "ui/TweenLabel.hpp"

#include "events/TweenExt.hpp"
#include "events/TweenExtText.hpp"
#include "ui/LabelPool.hpp"

using korrin::Vec3;

void TweenLabel::SetPosition(Vec3 position) {
  transform().SetPosition(position);
  // Forced, because an earlier snapshot would otherwise stay and pull the label back to its old
  // place.
  TakeOrigin(true);
}

void TweenLabel::SetScale(Vec3 scale) {
  enterScale = scale;
  TakeOrigin(true);
}

void TweenLabel::SetEnterAlpha(float alpha) {
  enterAlpha = alpha;
  hasEnterAlpha = true;
}

void TweenLabel::SetExitAlpha(float alpha) {
  exitAlpha = alpha;
  hasExitAlpha = true;
  DefaultExitTime();
}

void TweenLabel::SetEnterScale(Vec3 scale) {
  // Must come before the scale is changed: a first snapshot taken afterwards would record the
  // enter scale as the one to grow towards.
  TakeOrigin();
  transform().SetLocalScale(scale);
  enterScale = scale;
  hasEnterScale = true;
}

void TweenLabel::SetExitScale(Vec3 scale) {
  exitScale = scale;
  hasExitScale = true;
  DefaultExitTime();
}

void TweenLabel::SetEnterExitScale(Vec3 scale) {
  SetEnterScale(scale);
  SetExitScale(scale);
}

void TweenLabel::SetEnterExitAlpha(float alpha) {
  enterAlpha = exitAlpha = alpha;
  hasEnterAlpha = hasExitAlpha = true;
  DefaultExitTime();
}

void TweenLabel::SetEnterOffset(Vec3 offset) {
  TakeOrigin();
  enterOffset = offset;
  hasEnterPos = true;
}

void TweenLabel::SetExitOffset(Vec3 offset) {
  exitOffset = offset;
  hasExitPos = true;
  DefaultExitTime();
}

void TweenLabel::DefaultExitTime() {
  // Applies only at the time of the call: SetExitTime(0) after an exit setter leaves the time at
  // 0.
  if (exitTime <= 0) exitTime = kDefaultExitTime;
}

void TweenLabel::TakeOrigin(bool force) {
  if (originTransform && !force) return;
  originTransform = GameUtil::Copy(transform());
  // Kept from the first snapshot even when forced, so a new origin taken during a fade doesn't
  // record a half-faded alpha.
  if (korrin::RichLabel* label = textMesh.get(); label && !originAlpha_) originAlpha_ = label->alpha();
}

// Starts the enter of every label enabled during the frame, once the frame's updates, tweens and
// late updates are over and before anything is drawn.
class TweenLabelStarts : public korrin::EngineSystem {
 public:
  static constexpr int kOrder = -1000;  // first of the render phase

  static TweenLabelStarts& Get() {
    korrin::Engine& engine = korrin::Engine::Current();
    if (auto* s = engine.GetSystem<TweenLabelStarts>()) return *s;
    return engine.AddSystem<TweenLabelStarts>(kOrder);
  }

  TweenLabelStarts() {
    // The two lists trade places each frame and clear() keeps their capacity, so both are
    // reserved.
    due_.reserve(128);
    running_.reserve(128);
  }

  void Add(TweenLabel& label) { due_.push_back(korrin::Ref<TweenLabel>(&label)); }

  void Render(korrin::Engine&) override {
    // Labels enabled by an enter (a pool spawning from a callback) wait for the next frame's end.
    running_.swap(due_);
    for (const korrin::Ref<TweenLabel>& ref : running_) {
      TweenLabel* label = ref.get();
      // A label disabled and enabled again before this point is listed twice; the first entry
      // clears enterDue_, so the second is skipped.
      if (!label || !label->enterDue_ || label->markedForDestroy() || !label->isActiveAndEnabled()) continue;
      label->enterDue_ = false;
      korrin::Engine::Guard(label, "Enter", [label] { label->StartEnter(); });
    }
    running_.clear();
  }

 private:
  std::vector<korrin::Ref<TweenLabel>> due_;
  std::vector<korrin::Ref<TweenLabel>> running_;
};

void TweenLabel::OnEnable() {
  TakeOrigin();
  // OnDisable cancels only the timer, so tweens of an interrupted cycle could still be pulling at
  // the label here.
  korrin::Tweens::cancel(sceneObject());
  if (korrin::RichLabel* label = textMesh.get(); label && &label->sceneObject() != &sceneObject())
    korrin::Tweens::cancel(label->sceneObject());
  if (!enterDue_) TweenLabelStarts::Get().Add(*this);
  enterDue_ = true;
}

void TweenLabel::OnDisable() {
  enterDue_ = false;
  cycleTween.Cancel();
}

void TweenLabel::StartEnter() {
  const TransformData& origin = *originTransform;
  korrin::Transform& t = transform();
  // What the last exit left behind, where nothing enters from elsewhere.
  if (hasExitAlpha && !hasEnterAlpha && originAlpha_) textMesh->SetAlpha(*originAlpha_);
  if (hasExitScale && !hasEnterScale) t.SetLocalScale(origin.localScale);
  if (hasExitPos && !hasEnterPos) t.SetPosition(origin.position);

  if (hasEnterAlpha) {
    textMesh->SetAlpha(enterAlpha);
    TweenExtText::TweenAlpha(*textMesh, 1.0f).setDuration(enterTime);
  }
  if (hasEnterScale) {
    t.SetLocalScale(enterScale);
    TweenExt::TweenScale(t, origin.localScale, enterTime).setEase(enterScaleEase).setOvershoot(easeOvershoot);
  }
  if (hasEnterPos) {
    t.SetPosition(origin.position + enterOffset);
    TweenExt::TweenPos(t, origin.position, enterTime).setEase(enterPosEase);
  }
  // With the default times the exit starts after 0.3 + 1.0 = 1.3 seconds. The handle goes into
  // cycleTween so that OnDisable can stop the cycle.
  TweenExt::setTweenId(TweenExt::After(*this, enterTime + showTime, [self = korrin::Ref<TweenLabel>(this)] {
                         if (TweenLabel* l = self.get()) l->StartExit();
                       }),
                       cycleTween);
}

void TweenLabel::StartExit() {
  const TransformData& origin = *originTransform;
  if (hasExitAlpha) TweenExtText::TweenAlpha(*textMesh, exitAlpha).setDuration(exitTime);
  korrin::Transform& t = transform();
  if (hasExitScale) TweenExt::TweenScale(t, exitScale, exitTime).setEase(exitScaleEase);
  // Measured from the origin, not the current position: origin y 2 with offset y 1 ends at y 3,
  // whatever the enter offset was.
  if (hasExitPos) TweenExt::TweenPos(t, origin.position + exitOffset, exitTime).setEase(exitPosEase);
  TweenExt::setTweenId(TweenExt::After(*this, exitTime, [self = korrin::Ref<TweenLabel>(this)] {
                         if (TweenLabel* l = self.get()) l->End();
                       }),
                       cycleTween);
}

void TweenLabel::End() {
  if (destroyOnComplete) korrin::Destroy(&sceneObject());
  else if (despawnOnComplete) LabelPool::Despawn(sceneObject());
}
