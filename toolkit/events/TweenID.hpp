#pragma once
// TweenID: a component's handle on one of its animations.
//
// It holds only the id of a tween (or of a chained sequence), never the tween itself: the library
// owns every tween. Binding a new tween to a handle (TweenExt::setTweenId) cancels the one it held,
// so restarting an animation never stacks; Cancel() stops it. Once the tween has completed or been
// cancelled the handle is stale: isTweening answers false and every operation does nothing. An
// empty handle and one made from -1 behave the same everywhere.
#include <cstdint>
#include <optional>

#include "korrin/tween/tweens.hpp"

class TweenID {
 public:
  static constexpr int32_t NULL_TWEEN_ID = -1;

  TweenID() = default;
  TweenID(int32_t id) : ID(id) {}  // NOLINT: converts like the id it wraps
  operator int32_t() const { return unwrapValue(); }

  // A tween with this id is running (a sequence id answers false).
  bool isTweening() const { return korrin::Tweens::isTweening(unwrapValue()); }
  bool isNotTweening() const { return !isTweening(); }
  // The running tween's descriptor; an empty one for an empty, stale or sequence id.
  korrin::TweenDescr tween() const;
  // Cancels without completion callbacks; a sequence id cancels every tween of its chain.
  void Cancel() const { korrin::Tweens::cancel(unwrapValue()); }
  // Jumps the running tween to `ratioPassed` of its duration and returns it; empty when none runs.
  korrin::TweenDescr UpdateRatio(float ratioPassed) const;
  // Finishes the running tween at once without completion callbacks (a ping-pong tween rests on
  // its start value, any other on its end value).
  void SkipToEnd() const { korrin::Tweens::skipToEnd(unwrapValue()); }

  std::optional<int32_t> ID;

 private:
  int32_t unwrapValue() const { return ID.value_or(NULL_TWEEN_ID); }
};
