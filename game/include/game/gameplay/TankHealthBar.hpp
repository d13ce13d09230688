#pragma once
// TankHealthBar: the tank's health ("9/10" and a fill), hovering over the tank on screen at an
// offset. When it starts it finds the level's TankAgent and links up with it; a level without a
// tank hides the bar. At a ratio of 0 or below a refresh shakes the screen (medium).
#include "korrin/core/engine.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/label.hpp"

class TankAgent;

class TankHealthBar : public korrin::Component {
 public:
  korrin::Ref<korrin::ProceduralGraphic> barFill;  // set per scene: a filled image
  korrin::Ref<korrin::Label> mainLabel;            // set per scene
  korrin::Vec3 posOffset;                          // set per scene: screen pixels
  korrin::Ref<TankAgent> tankAgent;
  korrin::Ref<korrin::Camera> mainCam;

  void Refresh();

  void OnStart() override;
  void OnFixedUpdate() override;
};
