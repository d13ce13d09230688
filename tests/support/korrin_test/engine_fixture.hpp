#pragma once
// Headless engine fixture: fixed frame step, seeded random source, scripted input.
#include <gtest/gtest.h>

#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin_test/recorder.hpp"

namespace korrin_test {

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 50.0;  // one fixed step per frame by default

  EngineTest() {
    engine.SetInputBackend(&input);
    korrin::Random::Seed(12345);
  }

  void Step(int frames = 1, double dt = kFrame) { engine.RunFrames(frames, dt); }
  void RunFor(double seconds, double dt = kFrame) { engine.RunFor(seconds, dt); }

  // Declared before the engine so that hooks running at teardown can still record.
  CallLog log;
  korrin::ScriptedInput input;
  korrin::Engine engine;
};

}  // namespace korrin_test
