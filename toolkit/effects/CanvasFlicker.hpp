#pragma once
// CanvasFlicker: an interface image shows toColor in the on-phases of a blink.
#include "effects/Flicker.hpp"
#include "korrin/ui/graphic.hpp"

class CanvasFlicker : public Flicker {
 public:
  korrin::Ref<korrin::Image> mainRenderer;
  korrin::Color toColor = korrin::Color::white();

 protected:
  void StoreState() override;
  void UpdateState() override;

 private:
  korrin::Color fromColor;
};
