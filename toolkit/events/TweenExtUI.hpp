#pragma once
// TweenExtUI: colour and fill of an interface image, 1 s, owned by the image's object. The alpha
// members tween the colour to the image's own red, green and blue, so only alpha moves; the range
// form then starts the alpha at range.x. TweenFill runs the fill amount from range.x to range.y.
#include "events/TweenExt.hpp"

namespace korrin {
class Graphic;
class Image;
}  // namespace korrin

class TweenExtUI {
 public:
  TweenExtUI() = delete;

  static korrin::TweenDescr TweenColor(korrin::Image& _img, korrin::Color to);
  static korrin::TweenDescr TweenAlpha(korrin::Image& _img, float to);
  static korrin::TweenDescr TweenAlpha(korrin::Image& _img, korrin::Vec2 range);
  static korrin::TweenDescr TweenFill(korrin::Image& _img, korrin::Vec2 range);

  // The colour build the text and image members share: a 1 s colour value tween of the graphic's
  // colour, owned by its object.
  static korrin::TweenDescr TweenGraphicColor(korrin::Graphic& graphic, korrin::Color to);
};
