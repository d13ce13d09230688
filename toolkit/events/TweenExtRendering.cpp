/*
 * Runs a volume's weight through a value tween whose results WriteEach hands to WriteWeight; the
 * single-target form takes the weight at the call as its start, so a later delay does not refresh
 * it.
 */
#include "events/TweenExtRendering.hpp"

#include "events/TweenExtWrite.hpp"
#include "korrin/render/post_processing.hpp"

using korrin::PostProcessVolume;
using korrin::TweenDescr;

namespace {
void WriteWeight(PostProcessVolume& v, float weight) { v.weight = weight; }
}  // namespace

TweenDescr TweenExtRendering::TweenWeight(PostProcessVolume& volume, float to) {
  return tween_ext::WriteEach<float>(TweenExt::Tween(volume, volume.weight, to), volume, WriteWeight);
}

TweenDescr TweenExtRendering::TweenWeight(PostProcessVolume& volume, korrin::Vec2 range) {
  return tween_ext::WriteEach<float>(TweenExt::Tween(volume, range), volume, WriteWeight);
}
