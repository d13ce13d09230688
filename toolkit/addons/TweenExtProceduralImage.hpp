#pragma once
// TweenExtProceduralImage: tweens of procedural interface images, the basic image (flat settings)
// and the full image (settings records read as a copy and assigned back whole).
//
// Unless said otherwise a member is a free value tween of TweenExt (0.5 s, owned by the image's
// object) that writes its value on every update. The range form of a float member is the `to` form
// to range.y with the start value then set to range.x.
//
// - Full-image record members copy the record when called and assign the copy back on every
//   update, so other settings of the same record changed meanwhile are overwritten by the copy.
// - TweenSideCount on the basic image reads the whole count as a float and writes the value
//   truncated toward zero (3, 4, 5 on the way from 3 to 6); the package keeps it within 3..64.
// - TweenCornerRadius goes by the draw shape at call: starting from the first corner, every update
//   sets all corners (triangle three, rectangle four, and on the full image pentagon and hexagon
//   four) or the star polygon's one radius. TweenTipSize / TweenTipRadius (full image) drive the
//   pentagon's tip, or both of the hexagon's. A shape a member does not handle (none, circle, and
//   for the basic image pentagon and hexagon too; for the tips all but pentagon and hexagon)
//   starts nothing and returns an empty descriptor, in both forms; options chained on it do
//   nothing, so it is safe to chain and bind.
// - TweenColor, TweenAlpha and TweenFill run 1 s (the library's own value tweens); the alpha
//   members move only alpha, the range form starting it at range.x.
// - TweenGradient returns a chained sequence of two colour tweens: the gradient's first colour key
//   to `to`'s first during the first 0.5 s, then its last key to `to`'s last during the next 0.5 s.
//   Keys between them are left alone; `to` is only read.
//
// Starting a member allocates nothing once the library is warm, except TweenGradient: its gradient
// record is too large for the inline callback, so the copy both halves share sits in one heap block.
#include "events/TweenExt.hpp"
#include "korrin/procedural_image/procedural_image.hpp"

// X(Member, getter, Setter): settings both image kinds share.
#define TAMSOR_PROCEDURAL_SHARED_FLOATS(X)            \
  X(Stroke, strokeWidth, SetStrokeWidth)               \
  X(FallOff, falloffDistance, SetFalloffDistance)      \
  X(Outline, outlineWidth, SetOutlineWidth)            \
  X(Rotation, shapeRotation, SetShapeRotation)

// X(Member, getter, Setter): flat settings of the basic image.
#define TAMSOR_PROCEDURAL_BASIC_FLOATS(X)             \
  X(Radius, circleRadius, SetCircleRadius)             \
  X(Inset, starPolygonInset, SetStarPolygonInset)

// X(Member, Record, getter, Setter, field): float fields of the full image's records.
#define TAMSOR_PROCEDURAL_RECORD_FLOATS(X)                                    \
  X(Radius, CircleSettings, circle, SetCircle, radius)                        \
  X(Inset, NStarPolygonSettings, nStarPolygon, SetNStarPolygon, inset)        \
  X(SideCount, NStarPolygonSettings, nStarPolygon, SetNStarPolygon, sideCount)

class TweenExtProceduralImage {
 public:
  TweenExtProceduralImage() = delete;

#define TAMSOR_DECLARE_FLOAT_PAIR(Member, Image)                                      \
  static korrin::TweenDescr Tween##Member(korrin::Image& img, float to);              \
  static korrin::TweenDescr Tween##Member(korrin::Image& img, korrin::Vec2 range);
#define TAMSOR_DECLARE_SHARED(Member, getter, Setter)  \
  TAMSOR_DECLARE_FLOAT_PAIR(Member, ProceduralImage)    \
  TAMSOR_DECLARE_FLOAT_PAIR(Member, ProceduralImageFull)
#define TAMSOR_DECLARE_BASIC(Member, getter, Setter) TAMSOR_DECLARE_FLOAT_PAIR(Member, ProceduralImage)
#define TAMSOR_DECLARE_RECORD(Member, Record, getter, Setter, field) \
  TAMSOR_DECLARE_FLOAT_PAIR(Member, ProceduralImageFull)
  TAMSOR_PROCEDURAL_SHARED_FLOATS(TAMSOR_DECLARE_SHARED)
  TAMSOR_PROCEDURAL_BASIC_FLOATS(TAMSOR_DECLARE_BASIC)
  TAMSOR_PROCEDURAL_RECORD_FLOATS(TAMSOR_DECLARE_RECORD)
  // Star polygon side count, truncated to a whole count.
  TAMSOR_DECLARE_FLOAT_PAIR(SideCount, ProceduralImage)
  // By draw shape; an empty descriptor where the shape has no such setting.
  TAMSOR_DECLARE_FLOAT_PAIR(CornerRadius, ProceduralImage)
  TAMSOR_DECLARE_FLOAT_PAIR(CornerRadius, ProceduralImageFull)
  TAMSOR_DECLARE_FLOAT_PAIR(TipSize, ProceduralImageFull)
  TAMSOR_DECLARE_FLOAT_PAIR(TipRadius, ProceduralImageFull)
#undef TAMSOR_DECLARE_RECORD
#undef TAMSOR_DECLARE_BASIC
#undef TAMSOR_DECLARE_SHARED
#undef TAMSOR_DECLARE_FLOAT_PAIR

  // The star polygon record's offset.
  static korrin::TweenDescr TweenOffset(korrin::ProceduralImageFull& img, korrin::Vec2 to);

  // Outline colour, from the current one (0.5 s).
  static korrin::TweenDescr TweenOutline(korrin::ProceduralImage& img, korrin::Color to);
  static korrin::TweenDescr TweenOutline(korrin::ProceduralImageFull& img, korrin::Color to);
  // The image's colour (1 s).
  static korrin::TweenDescr TweenColor(korrin::ProceduralImage& img, korrin::Color to);
  static korrin::TweenDescr TweenColor(korrin::ProceduralImageFull& img, korrin::Color to);
  static korrin::TweenDescr TweenAlpha(korrin::ProceduralImage& img, float to);
  static korrin::TweenDescr TweenAlpha(korrin::ProceduralImageFull& img, float to);
  static korrin::TweenDescr TweenAlpha(korrin::ProceduralImage& img, korrin::Vec2 range);
  static korrin::TweenDescr TweenAlpha(korrin::ProceduralImageFull& img, korrin::Vec2 range);
  // Fill amount (1 s).
  static korrin::TweenDescr TweenFill(korrin::ProceduralImage& img, korrin::Vec2 range);
  static korrin::TweenDescr TweenFill(korrin::ProceduralImageFull& img, korrin::Vec2 range);
  static korrin::TweenDescr TweenFill(korrin::ProceduralImage& img, float toValue);
  static korrin::TweenDescr TweenFill(korrin::ProceduralImageFull& img, float toValue);

  // The gradient's first and last colours, one after the other.
  static korrin::TweenSequence TweenGradient(korrin::ProceduralImageFull& img, const korrin::Gradient& to);
};
