#pragma once
// MatBlinker: blends every material of a model towards a target material and back, for hit
// blinking. At creation it keeps every renderer of its hierarchy (depth first, parent before
// children) with its shared materials; SetLerp writes blends into the renderers' own material
// copies, so the shared materials stay untouched, and Reset gives the saved materials back.
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/tween/tweens.hpp"

class MatBlinker : public korrin::Component {
 public:
  MatBlinker() : Component(Ticks::No) {}

  korrin::Ref<korrin::Material> targetMat;  // set per scene
  std::vector<korrin::Ref<korrin::Renderer>> renderers;
  std::vector<std::vector<korrin::Ref<korrin::Material>>> matsArray;
  float lerp = 0;  // 0: the initial materials, 1: targetMat

  static constexpr float kTweenTime = 0.5f;

  void Reset();
  // Tweens lerp from where it is to `input` over 0.5 s (linear), blending at every update.
  korrin::TweenDescr TweenToLerp(float input);
  void SetLerp(float newLerp);

  void OnCreate() override;

 private:
  void Collect(korrin::Transform& t);
};
