#pragma once
// AxisAim: aiming from the keyboard or a pad between shots. The drag ratio already follows the
// "Horizontal" and "Shoulder" axes while the pointer is up, and the next drag starts from it; this
// shows that aim as it moves: the aim target takes the ratio's x within `targetRangeX`, the player
// turns to it and the preview path is drawn. It does nothing while the pointer is pressed, held or
// released (the aim input's frames) or while the aim input is off (a flight, the enemy phase, the
// level's end), and it never fires.
#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

class KorrinPlayer;
class KorrinRotateInput;

class AxisAim : public korrin::Component {
 public:
  korrin::Ref<KorrinRotateInput> input;
  korrin::Ref<KorrinPlayer> player;
  korrin::Ref<korrin::Transform> target;
  korrin::Vec2 targetRangeX;

  void OnUpdate() override;

 private:
  float lastRatio_ = -1;  // the ratio last shown; -1 before the first frame
};
