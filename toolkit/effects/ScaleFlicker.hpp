#pragma once
// ScaleFlicker: a transform is scaled up by targetScale in the on-phases of a blink.
#include "effects/Flicker.hpp"

class ScaleFlicker : public Flicker {
 public:
  korrin::Ref<korrin::Transform> mainRenderer;
  float targetScale = 1.2f;

 protected:
  void StoreState() override;
  void UpdateState() override;

 private:
  korrin::Vec3 orgScale;
};
