#pragma once
// Material effects: a flash that blends a renderer's material towards a flash material and back,
// and a texture that scrolls at a constant speed.
#include <string>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Renderer;
class Material;
class TweenDescr;
}  // namespace korrin

class LerpMaterial : public korrin::Component {
 public:
  korrin::Ref<korrin::Material> flashMat;  // set per scene
  float time = 0.1f;                       // one leg
  int loop = 4;                            // there-and-back cycles; 0 repeats without end

  korrin::Renderer* mainRenderer() const;
  // Blends the renderer's own material from the shared one to flashMat and back, `loop` times
  // (in-out expo); it ends on the shared material's values.
  korrin::TweenDescr Flash();

  void OnStart() override;

 private:
  korrin::Ref<korrin::Material> orgMat;
};

class MovingTexture : public korrin::Component {
 public:
  korrin::Ref<korrin::Renderer> mainRenderer;  // set per scene
  std::string textureName = "_BaseMap";
  korrin::Vec2 offset;  // texture units per second

  korrin::Vec2 accumulated() const { return matOffsetVec; }

  void OnStart() override;
  // The offset accumulates for the component's whole life; it is not wrapped.
  void OnFixedUpdate() override;

 private:
  korrin::Ref<korrin::Material> mainMat;
  korrin::Vec2 matOffsetVec;
};
