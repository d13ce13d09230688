#pragma once
// InputBuffer: remembers for a short window of real time that an input happened, so that an
// action asked for slightly too early can still be taken. Each StartBuffer restarts the full
// window; the owner of the buffer reads `hasBuffer`.
#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"

namespace GameInput {

class InputBuffer : public korrin::Component {
 public:
  float bufferDuration = 0.5f;  // seconds of real time
  bool hasBuffer = false;
  TweenID bufferTween;

  void StartBuffer();
  void ResetBuffer();
};

}  // namespace GameInput
