/*
 * Builds tweens for the two procedural image classes, which differ in how they keep their
 * settings: ProceduralImage mostly has one setter per value, while ProceduralImageFull groups
 * shape values in records that must be assigned back whole. Each call reads the start value from
 * the image, creates a tween and has WriteEach push every new value through a setter. Range forms
 * mostly build the `to` form for range.y and then replace its start. Corner radius and tip tweens
 * depend on the shape drawn at the time of the call, and the gradient tween chains two colour
 * tweens over one shared record.
 */
#include "addons/TweenExtProceduralImage.hpp"

#include <memory>

#include "events/TweenExtUI.hpp"
#include "events/TweenExtWrite.hpp"
#include "motion/GameUtil.hpp"

using korrin::Color;
using korrin::DrawShape;
using korrin::ProceduralGraphic;
using korrin::ProceduralImage;
using korrin::ProceduralImageFull;
using korrin::TweenDescr;
using korrin::Tweens;
using korrin::Vec2;
using korrin::Vec3;
using korrin::Vec4;
using tween_ext::CallSetter;
using tween_ext::WriteEach;
using Ext = TweenExtProceduralImage;

namespace {

// Duration that Fill hands to Tweens::value. Despite the name, the colour tweens here do not use
// it and run for the time TweenExt::Tween gives them.
constexpr float kColorTime = 1.0f;

// Replaces only the start, because callers have already aimed the tween at range.y. For the range
// (2, 8) the caller builds current value to 8, and this turns it into 2 to 8.
TweenDescr FromRange(TweenDescr toForm, Vec2 range) { return toForm.setFrom(range.x); }

// A float tween from `from` to `to` whose update writes through `write`.
template <class Image, class Write>
TweenDescr FloatTween(Image& img, float from, float to, Write write) {
  // Image stays the concrete class, so `write` can call setters that exist on just one of the two
  // image types.
  return WriteEach<float>(TweenExt::Tween(img, from, to), img, write);
}

// A record member: the record copied now, changed by `change(record, value)` and assigned back
// through `assign` on every update.
template <class Record, auto Assign, class Change>
TweenDescr RecordTween(ProceduralImageFull& img, const Record& record, float from, float to, Change change) {
  // The lambda is mutable because it edits its own copy on each update. The fields it does not
  // animate keep the values they had when the tween was made, so a change made to them elsewhere
  // while it runs is overwritten by the next update.
  return FloatTween(img, from, to, [copy = record, change](ProceduralImageFull& i, float v) mutable {
    change(copy, v);
    (i.*Assign)(copy);
  });
}

template <class Image>
TweenDescr Fill(Image& img, float from, float to) {
  // Goes to Tweens::value directly to set its own duration, with the image's scene object passed
  // as the tween's object. The callback takes the ProceduralGraphic base, so the same code serves
  // both image classes.
  return WriteEach<float>(Tweens::value(img.sceneObject(), from, to, kColorTime), img,
                          [](ProceduralGraphic& g, float v) { g.SetFillAmount(v); });
}

template <class Image>
TweenDescr OutlineColor(Image& img, Color to) {
  // The start is the outline colour at the moment of the call.
  return WriteEach<Color>(TweenExt::Tween(img, img.outlineColor(), to), img,
                          [](ProceduralGraphic& g, Color c) { g.SetOutlineColor(c); });
}

}  // namespace

// --- float settings from the lists ---

#define TAMSOR_DEFINE_FLAT(Image, Member, getter, Setter)                                         \
  TweenDescr Ext::Tween##Member(korrin::Image& img, float to) {                                    \
    return FloatTween(img, img.getter(), to, CallSetter<&korrin::Image::Setter>{});               \
  }                                                                                                \
  TweenDescr Ext::Tween##Member(korrin::Image& img, Vec2 range) { return FromRange(Tween##Member(img, range.y), range); }
// Settings that both classes offer under the same getter and setter names; each entry defines four
// functions, a `to` and a range form for either class.
#define TAMSOR_DEFINE_SHARED(Member, getter, Setter)           \
  TAMSOR_DEFINE_FLAT(ProceduralImage, Member, getter, Setter)  \
  TAMSOR_DEFINE_FLAT(ProceduralImageFull, Member, getter, Setter)
// Settings tweened this way on ProceduralImage alone.
#define TAMSOR_DEFINE_BASIC(Member, getter, Setter) TAMSOR_DEFINE_FLAT(ProceduralImage, Member, getter, Setter)
// `field` is used twice: to read the start from the record and, inside the lambda, to write each
// new value. The setter is a template argument, so it must accept the whole record type named in
// the same entry.
#define TAMSOR_DEFINE_RECORD(Member, Record, getter, Setter, field)                                     \
  TweenDescr Ext::Tween##Member(ProceduralImageFull& img, float to) {                                    \
    const korrin::Record record = img.getter();                                                          \
    return RecordTween<korrin::Record, &ProceduralImageFull::Setter>(                                    \
        img, record, record.field, to, [](korrin::Record& r, float v) { r.field = v; });                  \
  }                                                                                                      \
  TweenDescr Ext::Tween##Member(ProceduralImageFull& img, Vec2 range) {                                  \
    return FromRange(Tween##Member(img, range.y), range);                                                \
  }
// The shared and basic macros expand to TAMSOR_DEFINE_FLAT only here, so all four definitions have
// to stay in place until the last list is expanded.
TAMSOR_PROCEDURAL_SHARED_FLOATS(TAMSOR_DEFINE_SHARED)
TAMSOR_PROCEDURAL_BASIC_FLOATS(TAMSOR_DEFINE_BASIC)
TAMSOR_PROCEDURAL_RECORD_FLOATS(TAMSOR_DEFINE_RECORD)
#undef TAMSOR_DEFINE_RECORD
#undef TAMSOR_DEFINE_BASIC
#undef TAMSOR_DEFINE_SHARED
#undef TAMSOR_DEFINE_FLAT

// --- side count, corner radius and tips ---

TweenDescr Ext::TweenSideCount(ProceduralImage& img, float to) {
  // The cast drops the fraction, so a tween from 3 to 6 shows 3 until the value reaches 4, and
  // shows 6 only once the value gets to 6 itself.
  return FloatTween(img, static_cast<float>(img.starPolygonSideCount()), to,
                    [](ProceduralImage& i, float v) { i.SetStarPolygonSideCount(static_cast<int>(v)); });
}
TweenDescr Ext::TweenSideCount(ProceduralImage& img, Vec2 range) { return FromRange(TweenSideCount(img, range.y), range); }

TweenDescr Ext::TweenCornerRadius(ProceduralImage& img, float to) {
  // The shape is looked at once, when the tween is made. Changing it later does not redirect a
  // running tween, which goes on writing the radius of the earlier shape.
  switch (img.drawShape()) {
    case DrawShape::Triangle:
      // One number drives all three corners, starting from x. Radii of (4, 10, 0) tweened to 20
      // all take the same value from the first update, rising from 4.
      return FloatTween(img, img.triangleCornerRadius().x, to,
                        [](ProceduralImage& i, float v) { i.SetTriangleCornerRadius(Vec3{v, v, v}); });
    case DrawShape::Rectangle:
      return FloatTween(img, img.rectangleCornerRadius().x, to,
                        [](ProceduralImage& i, float v) { i.SetRectangleCornerRadius(Vec4{v, v, v, v}); });
    case DrawShape::NStarPolygon:
      // The star polygon has a single radius, so its setter can be bound directly without
      // spreading the value over a vector.
      return FloatTween(img, img.starPolygonCornerRadius(), to,
                        CallSetter<&ProceduralImage::SetStarPolygonCornerRadius>{});
    default:
      // Other shapes have no corner radius to drive here, so no tween is started and the caller
      // gets a default TweenDescr.
      return TweenDescr{};
  }
}
TweenDescr Ext::TweenCornerRadius(ProceduralImage& img, Vec2 range) {
  return FromRange(TweenCornerRadius(img, range.y), range);
}

TweenDescr Ext::TweenCornerRadius(ProceduralImageFull& img, float to) {
  // Generic because the rectangle, pentagon and hexagon records are different types that each hold
  // a Vec4 cornerRadius. The triangle needs a Vec3 and the star polygon a plain float, so those
  // two cases bring their own lambdas.
  auto four = [](auto& r, float v) { r.cornerRadius = Vec4{v, v, v, v}; };
  switch (img.drawShape()) {
    case DrawShape::Triangle: {
      const korrin::TriangleSettings r = img.triangle();
      // The record and its setter must belong to the shape of this case: RecordTween writes back
      // through the setter named here, whatever shape is drawn by then.
      return RecordTween<korrin::TriangleSettings, &ProceduralImageFull::SetTriangle>(
          img, r, r.cornerRadius.x, to, [](korrin::TriangleSettings& t, float v) { t.cornerRadius = Vec3{v, v, v}; });
    }
    case DrawShape::Rectangle: {
      const korrin::RectangleSettings r = img.rectangle();
      return RecordTween<korrin::RectangleSettings, &ProceduralImageFull::SetRectangle>(img, r, r.cornerRadius.x, to,
                                                                                        four);
    }
    case DrawShape::Pentagon: {
      // Only the four radii in cornerRadius are driven; the tip has its own tweens below.
      const korrin::PentagonSettings r = img.pentagon();
      return RecordTween<korrin::PentagonSettings, &ProceduralImageFull::SetPentagon>(img, r, r.cornerRadius.x, to,
                                                                                      four);
    }
    case DrawShape::Hexagon: {
      const korrin::HexagonSettings r = img.hexagon();
      return RecordTween<korrin::HexagonSettings, &ProceduralImageFull::SetHexagon>(img, r, r.cornerRadius.x, to,
                                                                                    four);
    }
    case DrawShape::NStarPolygon: {
      const korrin::NStarPolygonSettings r = img.nStarPolygon();
      // cornerRadius is a float in this record, so it serves as the start value without picking a
      // component.
      return RecordTween<korrin::NStarPolygonSettings, &ProceduralImageFull::SetNStarPolygon>(
          img, r, r.cornerRadius, to, [](korrin::NStarPolygonSettings& s, float v) { s.cornerRadius = v; });
    }
    default:
      return TweenDescr{};
  }
}
TweenDescr Ext::TweenCornerRadius(ProceduralImageFull& img, Vec2 range) {
  return FromRange(TweenCornerRadius(img, range.y), range);
}

// The pentagon's one tip or both of the hexagon's: `field` names the tip setting in both records.
#define TAMSOR_DEFINE_TIP(Member, field)                                                                    \
  TweenDescr Ext::Tween##Member(ProceduralImageFull& img, float to) {                                       \
    switch (img.drawShape()) {                                                                              \
      case DrawShape::Pentagon: {                                                                           \
        const korrin::PentagonSettings r = img.pentagon();                                                  \
        return RecordTween<korrin::PentagonSettings, &ProceduralImageFull::SetPentagon>(                    \
            img, r, r.field, to, [](korrin::PentagonSettings& p, float v) { p.field = v; });                \
      }                                                                                                     \
      case DrawShape::Hexagon: {                                                                            \
        const korrin::HexagonSettings r = img.hexagon();                                                    \
        return RecordTween<korrin::HexagonSettings, &ProceduralImageFull::SetHexagon>(                      \
            img, r, r.field.x, to, [](korrin::HexagonSettings& h, float v) { h.field = Vec2{v, v}; });      \
      }                                                                                                     \
      default:                                                                                              \
        return TweenDescr{};                                                                                \
    }                                                                                                       \
  }                                                                                                         \
  TweenDescr Ext::Tween##Member(ProceduralImageFull& img, Vec2 range) {                                     \
    return FromRange(Tween##Member(img, range.y), range);                                                   \
  }
// tipSize and tipRadius are each a float in the pentagon record and a Vec2 in the hexagon record,
// which is what the macro body relies on. Hexagon tips of (3, 9) tweened to 12 both run from 3,
// since x supplies the start and the two are written together.
TAMSOR_DEFINE_TIP(TipSize, tipSize)
TAMSOR_DEFINE_TIP(TipRadius, tipRadius)
#undef TAMSOR_DEFINE_TIP

TweenDescr Ext::TweenOffset(ProceduralImageFull& img, Vec2 to) {
  // Does not look at the drawn shape, unlike the corner and tip tweens: the star polygon record is
  // read and written whichever shape is showing.
  const korrin::NStarPolygonSettings record = img.nStarPolygon();
  return WriteEach<Vec2>(TweenExt::Tween(img, record.offset, to), img,
                         [copy = record](ProceduralImageFull& i, Vec2 v) mutable {
                           // Same copy, change and assign steps as RecordTween, written out
                           // because that helper handles float values only.
                           copy.offset = v;
                           i.SetNStarPolygon(copy);
                         });
}

// --- colours and fill ---

TweenDescr Ext::TweenOutline(ProceduralImage& img, Color to) { return OutlineColor(img, to); }
TweenDescr Ext::TweenOutline(ProceduralImageFull& img, Color to) { return OutlineColor(img, to); }
TweenDescr Ext::TweenColor(ProceduralImage& img, Color to) { return TweenExtUI::TweenGraphicColor(img, to); }
TweenDescr Ext::TweenColor(ProceduralImageFull& img, Color to) { return TweenExtUI::TweenGraphicColor(img, to); }
// Runs as a full colour tween whose target is the present colour with another alpha. From (1, 0,
// 0, 1) to alpha 0 the target is (1, 0, 0, 0), so red, green and blue are written on every update
// too.
TweenDescr Ext::TweenAlpha(ProceduralImage& img, float to) { return TweenColor(img, img.color().WithAlpha(to)); }
TweenDescr Ext::TweenAlpha(ProceduralImageFull& img, float to) { return TweenColor(img, img.color().WithAlpha(to)); }
TweenDescr Ext::TweenAlpha(ProceduralImage& img, Vec2 range) {
  // The tween carries colours, so its start is changed by alpha alone through setFromAlpha;
  // FromRange would pass a single float as the start.
  return TweenExt::setFromAlpha(TweenAlpha(img, range.y), range.x);
}
TweenDescr Ext::TweenAlpha(ProceduralImageFull& img, Vec2 range) {
  return TweenExt::setFromAlpha(TweenAlpha(img, range.y), range.x);
}
// Both ends are passed straight in, so the current fill amount is never read and no start needs
// replacing afterwards.
TweenDescr Ext::TweenFill(ProceduralImage& img, Vec2 range) { return Fill(img, range.x, range.y); }
TweenDescr Ext::TweenFill(ProceduralImageFull& img, Vec2 range) { return Fill(img, range.x, range.y); }
// Starts from the fill amount at the time of the call.
TweenDescr Ext::TweenFill(ProceduralImage& img, float toValue) { return Fill(img, img.fillAmount(), toValue); }
TweenDescr Ext::TweenFill(ProceduralImageFull& img, float toValue) { return Fill(img, img.fillAmount(), toValue); }

// --- gradient ---

korrin::TweenSequence Ext::TweenGradient(ProceduralImageFull& img, const korrin::Gradient& to) {
  // One copy for both halves, so the second half assigns back the first colour the first half set.
  auto record = std::make_shared<korrin::GradientEffect>(img.gradientEffect());
  // All four colours are taken before any tween runs, as the callbacks below change the record
  // these are read from. Only the first and the end colour of `to` are used; the rest of that
  // gradient is not read.
  const Color firstFrom = GameUtil::GetColor(record->gradient, 0);
  const Color lastFrom = GameUtil::GetEnd(record->gradient);
  const Color firstTo = GameUtil::GetColor(to, 0);
  const Color lastTo = GameUtil::GetEnd(to);
  korrin::TweenSequence sequence = Tweens::sequence();
  // Each callback holds the shared pointer by value, which keeps the record alive after this
  // function returns. The whole effect is assigned on every update, since the image takes its
  // gradient as one record.
  sequence.append(WriteEach<Color>(TweenExt::Tween(img, firstFrom, firstTo), img,
                                   [record](ProceduralImageFull& i, Color c) {
                                     GameUtil::SetStart(record->gradient, c);
                                     i.SetGradientEffect(*record);
                                   }));
  // Appended, so it starts when the first tween has finished: the start colour changes completely
  // before the end colour begins to move.
  sequence.append(WriteEach<Color>(TweenExt::Tween(img, lastFrom, lastTo), img,
                                   [record](ProceduralImageFull& i, Color c) {
                                     GameUtil::SetEnd(record->gradient, c);
                                     i.SetGradientEffect(*record);
                                   }));
  return sequence;
}
