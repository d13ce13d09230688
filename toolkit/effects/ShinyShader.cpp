/*
 * Animates shine effects by writing shader properties of the renderer's material from value
 * tweens. OnCreate() fetches that material, and the accessors and sweeps depend on it, so it has
 * to run first. ShinyShader drives two edge properties through Edge(), which ties each to its own
 * handle and hides the object at completion. ShinyShell moves the texture offset with a plain
 * tween instead and leaves its object active.
 */
#include "effects/ShinyShader.hpp"

#include "events/TweenExt.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"

using korrin::TweenDescr;
using korrin::TweenEase;

void ShinyShaderBase::OnCreate() {
  korrin::Renderer& r = sceneObject().RequireComponent<korrin::Renderer>();
  mainRenderer = &r;
  mainMat = &r.material();
}

korrin::Material& ShinyShaderBase::mat() const { return *mainMat; }

float ShinyShaderBase::edgeStart() const { return mat().GetFloat(EDGE_1); }
void ShinyShaderBase::SetEdgeStart(float v) { mat().SetFloat(EDGE_1, v); }
float ShinyShaderBase::edgeEnd() const { return mat().GetFloat(EDGE_2); }
void ShinyShaderBase::SetEdgeEnd(float v) { mat().SetFloat(EDGE_2, v); }
float ShinyShaderBase::texOffset() const { return mat().GetFloat(TEXTURE_OFFSET); }
void ShinyShaderBase::SetTexOffset(float v) { mat().SetFloat(TEXTURE_OFFSET, v); }
float ShinyShaderBase::texRotation() const { return mat().GetFloat(TEXTURE_ROTATION); }
void ShinyShaderBase::SetTexRotation(float v) { mat().SetFloat(TEXTURE_ROTATION, v); }
korrin::Color ShinyShaderBase::mainColor() const { return mat().GetColor(MAIN_COLOR); }
void ShinyShaderBase::SetMainColor(korrin::Color c) { mat().SetColor(MAIN_COLOR, c); }

void ShinyShaderBase::Hide() { sceneObject().SetActive(false); }

TweenDescr ShinyShaderBase::Edge(std::string_view property, float startV, float endV, TweenID& handle) {
  // Written right away because the tween may have a delay, as in Blink(); the edge then already
  // stands at its start while waiting.
  mat().SetFloat(property, startV);
  // The material is an asset: the callbacks reach it, and this component, through references.
  korrin::Ref<ShinyShaderBase> self(this);
  korrin::Ref<korrin::Material> m = mainMat;
  TweenDescr d = TweenExt::Tween(*this, startV, endV)
                     .setOnUpdate([m, property](float v) {
                       if (korrin::Material* p = m.get()) p->SetFloat(property, v);
                     })
                     .setOnComplete([self] {
                       if (ShinyShaderBase* s = self.get()) s->Hide();
                     });
  // Storing the handle cancels the earlier tween of this edge, so a new sweep takes over the
  // property.
  return TweenExt::setTweenId(d, handle);
}

TweenDescr ShinyShaderBase::EdgeStart(float startV, float endV) { return Edge(EDGE_1, startV, endV, edgeATween); }
TweenDescr ShinyShaderBase::EdgeEnd(float startV, float endV) { return Edge(EDGE_2, startV, endV, edgeBTween); }

void ShinyShader::Shine() {
  sceneObject().SetActive(true);
  // _timeScale() is the reciprocal, so multiplying by it shortens the sweep as timeScale grows:
  // 0.3 s at timeScale 2 becomes 0.15 s.
  const float t = shinyDuration * _timeScale();
  // The different easings open a band between the edges: at half time EDGE_1 is near 0.29 and
  // EDGE_2 near 0.71, and they meet again at 1.
  EdgeStart(0, 1).setDuration(t).setEase(TweenEase::InSine);
  EdgeEnd(0, 1).setDuration(t).setEase(TweenEase::OutSine);
}

void ShinyShader::Blink() {
  sceneObject().SetActive(true);
  const float delay = contrastDelay * _timeScale(), t = blinkDuration * _timeScale();
  EdgeStart(0, blinkMidPos).setDelay(delay).setDuration(t).setEase(TweenEase::OutExpo);
  EdgeEnd(1, blinkMidPos).setDelay(delay).setDuration(t).setEase(TweenEase::OutExpo);
}

void ShinyShader::ShinyAndBlink() {
  Shine();
  korrin::Ref<ShinyShader> self(this);
  // With the defaults Blink() is called at 0.44 s, after the sweep has hidden the object at 0.3 s,
  // and reactivates it. Blink() then waits its own 0.14 s before the edges move.
  TweenExt::After(*this, (shinyDuration + contrastDelay) * _timeScale(), [self] {
    if (ShinyShader* s = self.get()) s->Blink();
  });
}

void ShinyShell::OnStart() {
  // Tested once at the start, so changing autoShine later neither starts nor stops the repeated
  // sweeps.
  if (!autoShine) return;
  korrin::Ref<ShinyShell> self(this);
  TweenExt::Every(*this, shineDelay, [self] {
    if (ShinyShell* s = self.get()) s->Shine();
  });
}

void ShinyShell::Shine() {
  sceneObject().SetActive(true);
  korrin::Ref<korrin::Material> m = mainMat;
  TweenExt::Tween(*this, offsetStart, offsetEnd)
      .setDuration(duration)
      .setEase(TweenEase::InOutSine)
      .setOnUpdate([m](float v) {
        if (korrin::Material* p = m.get()) p->SetFloat(TEXTURE_OFFSET, v);
      });
}
