#pragma once
// TweenExtShape: tweens of vector shape properties (colour, radius, thickness, dash offset, disc
// angles, rectangle size and gradient).
//
// Every member is a free value tween of TweenExt (0.5 s, owned by the shape's object) that writes
// the value into the property on every update. Forms with a float `to` start from the property's
// current value; forms with a 2-vector range run from range.x to range.y without reading it.
//
// - Disc angles are stored in radians and tweened in degrees: the `to` forms start from the stored
//   angle x 57.29578, every update stores value x 0.017453292; the range form is the (from, to)
//   form with range.x and range.y.
// - TweenAlpha with `to` tweens the whole colour from the one at call to the same red, green and
//   blue, so a colour change made elsewhere meanwhile is overwritten; TweenAlpha with a range tweens
//   a float and on every update re-reads the shape's colour and replaces only its alpha, so such a
//   change survives.
//
// The float members come from the lists below (one line per setting), which the tests run over too.
// Starting one allocates nothing once the library is warm.
#include "events/TweenExt.hpp"
#include "korrin/shapes/shapes.hpp"

// X(Shape, Member, getter, Setter): TweenMember(korrin::Shape&, float to) and (..., Vec2 range).
#define TAMSOR_SHAPE_FLOATS(X)                         \
  X(Line, DashOffset, dashOffset, SetDashOffset)       \
  X(Line, Thick, thickness, SetThickness)              \
  X(Disc, Radius, radius, SetRadius)                   \
  X(Disc, Thick, thickness, SetThickness)              \
  X(Rectangle, Thick, thickness, SetThickness)         \
  X(Rectangle, Radius, cornerRadius, SetCornerRadius)  \
  X(Rectangle, Width, width, SetWidth)                 \
  X(Rectangle, Height, height, SetHeight)              \
  X(Sphere, Radius, radius, SetRadius)                 \
  X(Torus, Thick, thickness, SetThickness)             \
  X(Torus, Radius, radius, SetRadius)                  \
  X(Cone, Radius, radius, SetRadius)                   \
  X(Cone, Length, length, SetLength)

// The same with a `to` form only.
#define TAMSOR_SHAPE_FLOATS_TO_ONLY(X) X(Disc, DashOffset, dashOffset, SetDashOffset)

// X(Member, getter, Setter): disc angles, degrees over stored radians.
#define TAMSOR_DISC_ANGLES(X)                   \
  X(AngleStart, angleRadStart, SetAngleRadStart) \
  X(AngleEnd, angleRadEnd, SetAngleRadEnd)

// X(Member, getter, Setter): rectangle gradient colours, TweenMember(rectangle, Color toColor).
#define TAMSOR_RECTANGLE_FILLS(X)         \
  X(FillStart, fillStart, SetFillStart)    \
  X(FillEnd, fillEnd, SetFillEnd)

class TweenExtShape {
 public:
  TweenExtShape() = delete;

  static constexpr float kDegreesPerRadian = 57.29578f;
  static constexpr float kRadiansPerDegree = 0.017453292f;

  // Any shape's colour.
  static korrin::TweenDescr TweenColor(korrin::ShapeRenderer& shapeRenderer, korrin::Color to);
  static korrin::TweenDescr TweenColor(korrin::ShapeRenderer& shapeRenderer, korrin::Color from, korrin::Color to);
  static korrin::TweenDescr TweenAlpha(korrin::ShapeRenderer& shapeRenderer, float to);
  static korrin::TweenDescr TweenAlpha(korrin::ShapeRenderer& shapeRenderer, korrin::Vec2 range);

#define TAMSOR_DECLARE_SHAPE_FLOAT(Shape, Member, getter, Setter)               \
  static korrin::TweenDescr Tween##Member(korrin::Shape& shape, float to);      \
  static korrin::TweenDescr Tween##Member(korrin::Shape& shape, korrin::Vec2 range);
  TAMSOR_SHAPE_FLOATS(TAMSOR_DECLARE_SHAPE_FLOAT)
#undef TAMSOR_DECLARE_SHAPE_FLOAT

#define TAMSOR_DECLARE_SHAPE_FLOAT_TO(Shape, Member, getter, Setter) \
  static korrin::TweenDescr Tween##Member(korrin::Shape& shape, float to);
  TAMSOR_SHAPE_FLOATS_TO_ONLY(TAMSOR_DECLARE_SHAPE_FLOAT_TO)
#undef TAMSOR_DECLARE_SHAPE_FLOAT_TO

  // Degrees.
#define TAMSOR_DECLARE_DISC_ANGLE(Member, getter, Setter)                                \
  static korrin::TweenDescr Tween##Member(korrin::Disc& disc, float to);                 \
  static korrin::TweenDescr Tween##Member(korrin::Disc& disc, korrin::Vec2 range);       \
  static korrin::TweenDescr Tween##Member(korrin::Disc& disc, float from, float to);
  TAMSOR_DISC_ANGLES(TAMSOR_DECLARE_DISC_ANGLE)
#undef TAMSOR_DECLARE_DISC_ANGLE

#define TAMSOR_DECLARE_RECTANGLE_FILL(Member, getter, Setter) \
  static korrin::TweenDescr Tween##Member(korrin::Rectangle& rectangle, korrin::Color toColor);
  TAMSOR_RECTANGLE_FILLS(TAMSOR_DECLARE_RECTANGLE_FILL)
#undef TAMSOR_DECLARE_RECTANGLE_FILL
};
