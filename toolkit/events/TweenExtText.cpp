/*
 * Labels share the colour build of TweenExtUI, so every call here ends in TweenGraphicColor.
 */
#include "events/TweenExtText.hpp"

#include "events/TweenExtUI.hpp"
#include "korrin/ui/label.hpp"

using korrin::Color;
using korrin::TweenDescr;
using korrin::Vec2;

TweenDescr TweenExtText::TweenColor(korrin::Label& inputText, Color to) {
  return TweenExtUI::TweenGraphicColor(inputText, to);
}

TweenDescr TweenExtText::TweenAlpha(korrin::Label& inputText, float to) {
  // Red, green and blue are read once, here; a colour set on the label during the tween is
  // overwritten.
  return TweenColor(inputText, inputText.color().WithAlpha(to));
}

TweenDescr TweenExtText::TweenAlpha(korrin::Label& inputText, Vec2 range) {
  return TweenExt::setFromAlpha(TweenAlpha(inputText, range.y), range.x);
}
