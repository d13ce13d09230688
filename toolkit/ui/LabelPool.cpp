/*
 * Hands out pooled text labels through one current instance, which the static calls look up on
 * each use. Without an instance, GetLabel returns null, and the positional Show and Despawn do
 * nothing.
 */
#include "ui/LabelPool.hpp"

#include "ui/TweenLabel.hpp"

void LabelPool::OnCreate() {
  LabelPool* older = instance.get();
  // The newest pool wins: an earlier one is destroyed before the instance is replaced.
  if (older && older != this) korrin::Destroy(older);
  instance = this;
  if (korrin::ObjectPool* p = pool.get())
    if (korrin::SceneObject* t = p->templateObject()) t->SetActive(false);
}

TweenLabel* LabelPool::Spawn() {
  korrin::SceneObject* o = pool->Spawn(&transform());
  if (!o) return nullptr;
  TweenLabel& label = o->RequireComponent<TweenLabel>();
  label.despawnOnComplete = true;
  // A copy may carry its template's origin; its own is where it was spawned.
  label.TakeOrigin(true);
  return &label;
}

TweenLabel* LabelPool::GetLabel() {
  LabelPool* self = instance.get();
  return self ? self->Spawn() : nullptr;
}

void LabelPool::Show(korrin::Vec3 position, std::string_view showString) {
  TweenLabel* label = GetLabel();
  if (!label) return;
  label->SetPosition(position);
  label->SetText(showString);
}

void LabelPool::Despawn(korrin::SceneObject& labelGO) {
  if (!instance.get()) return;
  korrin::ObjectPool::DespawnToPool(&labelGO);
}

void LabelPool::Show() {
  const TweenLabel& source = pool->templateObject()->RequireComponent<TweenLabel>();
  // Text comes from this pool's template, but the label is spawned by the current instance.
  Show(transform().position(), source.text());
}
