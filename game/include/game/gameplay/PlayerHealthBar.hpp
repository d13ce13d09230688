#pragma once
// PlayerHealthBar: the player's health, shown by a bar that hovers over the player on screen.
// Every PlayerHurt lowers it by the attack's damage (its payload, a float); each hurt that leaves
// it at 0 or below dispatches LevelFail (its listeners take repeats). Health is never raised and
// may go below 0: the label then shows it ("-1/3") while the fill stays empty.
//
// The bar takes the main camera and finds the player when it starts, and places itself at the
// player's screen point every physics step: a bar without a player fails there, logged once and
// then counted by the engine, while the rest of the game goes on.
#include "korrin/core/engine.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/label.hpp"

class KorrinPlayer;

class PlayerHealthBar : public korrin::Component {
 public:
  korrin::Ref<korrin::ProceduralGraphic> barFill;  // set per scene: a filled image
  korrin::Ref<korrin::Label> mainLabel;            // set per scene
  float totalHealth = 0;                           // set per scene
  korrin::Ref<KorrinPlayer> player;
  korrin::Ref<korrin::Camera> mainCam;
  float currentHealth = 0;

  // Fill = currentHealth / totalHealth; label "current/total".
  void UpdateHealth();

  void OnCreate() override;
  void OnStart() override;
  void OnFixedUpdate() override;
};

namespace health_text {
// "{0}/{1}" with the two numbers in their shortest form, into `label`, allocating nothing once the
// label's text has room.
void SetRatioText(korrin::Label& label, float current, float total);
// current / total, 0 for a total of 0 or less.
float Ratio(float current, float total);
}  // namespace health_text
