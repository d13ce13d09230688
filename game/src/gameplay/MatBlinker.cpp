/*
 * Blends the materials of the renderers under this object towards targetMat. OnCreate walks the
 * transform tree and saves each renderer's shared materials, SetLerp blends from those saved ones,
 * and Reset puts them back.
 */
#include "game/gameplay/MatBlinker.hpp"

#include "events/TweenExt.hpp"

void MatBlinker::OnCreate() { Collect(transform()); }

void MatBlinker::Collect(korrin::Transform& t) {
  if (auto* r = t.sceneObject().GetComponent<korrin::Renderer>()) {
    // Both lists grow together, so index i means the same renderer in each.
    renderers.push_back(korrin::Ref<korrin::Renderer>(r));
    matsArray.push_back(r->sharedMaterials());
  }
  for (korrin::Transform* child : t.children()) Collect(*child);
}

void MatBlinker::SetLerp(float newLerp) {
  lerp = newLerp;
  const korrin::Material& target = *targetMat;
  for (size_t i = 0; i < renderers.size(); ++i) {
    korrin::Renderer* r = renderers[i].get();
    if (!r) continue;
    const auto& saved = matsArray[i];
    for (size_t j = 0; j < saved.size() && static_cast<int>(j) < r->materialCount(); ++j) {
      // The blend starts from the saved material, not the current one, so repeated calls do not
      // build on each other.
      const korrin::Material* from = saved[j].get();
      if (!from) continue;
      r->material(static_cast<int>(j)).Lerp(*from, target, newLerp);
    }
  }
}

void MatBlinker::Reset() {
  for (size_t i = 0; i < renderers.size(); ++i)
    if (korrin::Renderer* r = renderers[i].get()) r->SetSharedMaterials(matsArray[i]);
}

korrin::TweenDescr MatBlinker::TweenToLerp(float input) {
  return TweenExt::Tween(*this, lerp, input)
      .setDuration(kTweenTime)
      .setOnUpdate([self = korrin::Ref<MatBlinker>(this)](float v) {
        if (MatBlinker* b = self.get()) b->SetLerp(v);
      });
}
