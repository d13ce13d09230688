#pragma once
// GameLauncher: sits in scene 0. It fixes the frame rate at 60 and opens scene 1, the first level
// scene. The first launcher of a run registers and survives scene loads; a later one destroys its
// own scene object at creation and takes no part.
#include "korrin/core/engine.hpp"

class GameLauncher : public korrin::Component {
 public:
  // The registered launcher.
  static inline korrin::Ref<GameLauncher> instance;

  // A launcher is registered and its scene object still exists.
  static bool isLoaded();
  // No launcher was registered during this run (the current engine's life).
  static bool notLoaded();

  void OnCreate() override;
  void OnStart() override;
};
