#pragma once
// CheckResetScene: the back button. When "Esc" comes up it reopens the active scene by its name,
// or dispatches GameEvent::LevelReset, as OnReset says.
#include <cstdint>

#include "korrin/core/engine.hpp"

class CheckResetScene : public korrin::Component {
 public:
  enum class Type : int32_t { ReloadScene = 0, LevelResetEvent = 1 };

  Type OnReset = Type::ReloadScene;

  void OnUpdate() override;
};
