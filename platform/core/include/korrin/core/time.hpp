#pragma once
// Frame clocks of the current engine. Clocks are kept in double precision so long sessions do not
// drift; the float accessors are for gameplay code.
#include <cstdint>

namespace korrin {

struct Clock {
  double time = 0;            // scaled game time
  double unscaledTime = 0;    // unscaled frame time, summed
  double realTime = 0;        // real time since start (caller-given in headless mode)
  double playingRealTime = 0;  // real time while not paused: what real-time waits count
  double fixedTime = 0;       // game time of the last fixed step
  double deltaTime = 0;       // scaled frame delta
  double unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;  // setting; also the unscaled fixed delta whatever the time scale
  double maximumDeltaTime = 1.0 / 3.0;
  double timeScale = 1;
  double accumulator = 0;
  int64_t frameCount = 0;
  int64_t playingFrames = 0;  // frames while not paused: what frame waits count
  int targetFrameRate = -1;  // -1: as fast as the display allows
  bool inFixedStep = false;
};

class Time {
 public:
  // Inside a fixed step these return the fixed delta, as gameplay code expects.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static float fixedTime();
  static float fixedDeltaTime();
  static float fixedUnscaledDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // must be > 0
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);  // clamped to >= 0
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool inFixedStep();
};

// True while an engine's frame loop runs; editing-time functions do nothing then.
class Application {
 public:
  static bool isPlaying();
  static void SetPlaying(bool playing);  // tests clear it to reach editing-time paths
};

}  // namespace korrin
