#pragma once
// TweenExtText: the colour of a text label (rich or plain), 1 s, owned by the label's object. The
// alpha members tween the colour to the label's own red, green and blue, so only alpha moves; the
// range form then starts the alpha at range.x.
#include "events/TweenExt.hpp"

namespace korrin {
class Label;
}

class TweenExtText {
 public:
  TweenExtText() = delete;

  static korrin::TweenDescr TweenColor(korrin::Label& inputText, korrin::Color to);
  static korrin::TweenDescr TweenAlpha(korrin::Label& inputText, float to);
  static korrin::TweenDescr TweenAlpha(korrin::Label& inputText, korrin::Vec2 range);
};
