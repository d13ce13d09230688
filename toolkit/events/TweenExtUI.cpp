/*
 * Builds image and graphic tweens as library value tweens whose updates WriteEach hands to the
 * property's setter. Alpha calls pass through TweenColor to TweenGraphicColor, which reads the
 * start colour at the call.
 */
#include "events/TweenExtUI.hpp"

#include "events/TweenExtWrite.hpp"
#include "korrin/ui/graphic.hpp"

using korrin::Color;
using korrin::Graphic;
using korrin::TweenDescr;
using korrin::Tweens;
using korrin::Vec2;

namespace {
constexpr float kTime = 1.0f;
// Goes to WriteEach as a function pointer, which counts towards the 48 bytes allowed for the
// callback record.
void WriteColor(Graphic& g, Color c) { g.SetColor(c); }
}  // namespace

TweenDescr TweenExtUI::TweenGraphicColor(Graphic& graphic, Color to) {
  return tween_ext::WriteEach<Color>(Tweens::value(graphic.sceneObject(), graphic.color(), to, kTime), graphic,
                                     WriteColor);
}

TweenDescr TweenExtUI::TweenColor(korrin::Image& _img, Color to) { return TweenGraphicColor(_img, to); }

TweenDescr TweenExtUI::TweenAlpha(korrin::Image& _img, float to) { return TweenColor(_img, _img.color().WithAlpha(to)); }

TweenDescr TweenExtUI::TweenAlpha(korrin::Image& _img, Vec2 range) {
  return TweenExt::setFromAlpha(TweenAlpha(_img, range.y), range.x);
}

// The current fill is not read: a range of (0.25, 0.75) starts at 0.25 even on a full image.
TweenDescr TweenExtUI::TweenFill(korrin::Image& _img, Vec2 range) {
  return tween_ext::WriteEach<float>(Tweens::value(_img.sceneObject(), range.x, range.y, kTime), _img,
                                     [](korrin::Image& i, float v) { i.SetFillAmount(v); });
}
