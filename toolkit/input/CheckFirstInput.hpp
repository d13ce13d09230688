#pragma once
// CheckFirstInput: starts the level on the player's first input. Each frame while enabled it looks
// for a "Confirm" press, then a deflected "Shoulder", "Horizontal" or "Vertical" axis; on the first
// it finds it switches itself off and dispatches GameEvent::LevelStart, once.
#include <string>

#include "korrin/core/engine.hpp"

class CheckFirstInput : public korrin::Component {
 public:
  static inline std::string HorizontalStr = "Horizontal";
  static inline std::string VerticalStr = "Vertical";
  static inline std::string ShoulderStr = "Shoulder";

  void OnUpdate() override;

 private:
  void Trigger();
};
