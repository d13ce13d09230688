/*
 * Looks the id up in the library on every call and caches no descriptor.
 */
#include "events/TweenID.hpp"

#include "events/TweenExt.hpp"

korrin::TweenDescr TweenID::tween() const {
  const int32_t id = unwrapValue();
  if (id == NULL_TWEEN_ID) return {};
  return korrin::Tweens::descr(id);
}

korrin::TweenDescr TweenID::UpdateRatio(float ratioPassed) const {
  korrin::TweenDescr d = tween();
  // Stops empty, stale and sequence ids alike, so GoToRatio only receives a running tween.
  if (!d.alive()) return {};
  return TweenExt::GoToRatio(d, ratioPassed);
}
