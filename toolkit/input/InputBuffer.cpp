/*
 * Raises a flag and starts a delayed callback that lowers it, looking the component up again when
 * it fires in case it is gone.
 */
#include "input/InputBuffer.hpp"

#include "events/TweenExt.hpp"

namespace GameInput {

void InputBuffer::StartBuffer() {
  hasBuffer = true;
  korrin::Ref<InputBuffer> self(this);
  auto expiry = TweenExt::After(*this, bufferDuration, [self] {
                  if (InputBuffer* b = self.get()) b->ResetBuffer();
                }).setIgnoreTimeScale();
  TweenExt::setTweenId(expiry, bufferTween);
}

void InputBuffer::ResetBuffer() {
  hasBuffer = false;
  bufferTween.Cancel();
}

}  // namespace GameInput
