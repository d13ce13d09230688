#pragma once
// TweenExtRendering: the weight of a post-processing volume, through TweenExt's free value tweens
// (0.5 s, owned by the volume's object). The range form does not read the current weight.
#include "events/TweenExt.hpp"

namespace korrin {
class PostProcessVolume;
}

class TweenExtRendering {
 public:
  TweenExtRendering() = delete;

  static korrin::TweenDescr TweenWeight(korrin::PostProcessVolume& volume, float to);
  static korrin::TweenDescr TweenWeight(korrin::PostProcessVolume& volume, korrin::Vec2 range);
};
