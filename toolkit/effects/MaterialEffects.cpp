/*
 * Two independent components: one blends two source materials into the renderer's own, the other
 * adds up a texture offset at each fixed step. Their OnStart must run first, as it takes the
 * material references used later.
 */
#include "effects/MaterialEffects.hpp"

#include "events/TweenExt.hpp"
#include "korrin/core/time.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"

korrin::Renderer* LerpMaterial::mainRenderer() const { return sceneObject().GetComponent<korrin::Renderer>(); }

void LerpMaterial::OnStart() { orgMat = sceneObject().RequireComponent<korrin::Renderer>().sharedMaterial(); }

korrin::TweenDescr LerpMaterial::Flash() {
  korrin::Renderer& r = sceneObject().RequireComponent<korrin::Renderer>();
  korrin::Ref<korrin::Material> own = &r.material();
  korrin::Ref<korrin::Material> from = orgMat, to = flashMat;
  // Checked before the tween is made, so a missing material fails at the call.
  if (!from || !to) throw korrin::MissingReference("LerpMaterial on '" + sceneObject().name() + "' has no material to flash between");
  return TweenExt::Tween(*this, 0.0f, 1.0f)
      .setDuration(time)
      .setEase(korrin::TweenEase::InOutExpo)
      .setLoopPingPong(loop)
      .setOnUpdate([own, from, to](float v) {
        // Resolved again on every update, because the tween outlives this call and a reference may
        // be null by then; the blend is then skipped.
        korrin::Material* m = own.get();
        const korrin::Material* a = from.get();
        const korrin::Material* b = to.get();
        if (m && a && b) m->Lerp(*a, *b, v);
      });
}

void MovingTexture::OnStart() { mainMat = &mainRenderer->material(); }

void MovingTexture::OnFixedUpdate() {
  // With an offset of (0.5, 0), a step of 0.02 s adds (0.01, 0).
  matOffsetVec += offset * korrin::Time::deltaTime();
  mainMat->SetTextureOffset(textureName, matOffsetVec);
}
