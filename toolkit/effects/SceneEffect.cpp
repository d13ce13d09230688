#include "effects/SceneEffect.hpp"

void SceneEffectBehavior::OnCreate() {
  if (!firstClone) firstClone = this;
}

void SceneEffectBehavior::OnDestroy() {
  if (firstClone.get() == this) firstClone.reset();
}

SceneEffectBehavior* SceneEffectBehavior::PlayClone(korrin::Vec3 playPos) {
  const auto& parts = sceneObject().components();
  size_t index = 0;
  while (index < parts.size() && parts[index].get() != this) ++index;
  korrin::SceneObject* copy = korrin::Instantiate(sceneObject(), playPos, transform().rotation());
  auto* effect = copy && index < copy->components().size()
                     ? dynamic_cast<SceneEffectBehavior*>(copy->components()[index].get())
                     : nullptr;
  if (!effect) throw korrin::MissingReference("the copy of '" + sceneObject().name() + "' has no effect to play");
  effect->Play();
  effect->destroyOnComplete = true;
  return effect;
}
