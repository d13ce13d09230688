/*
 * Each member is built in two steps: TweenExt::Tween makes the value tween on the shape, and
 * WriteEach attaches the function that puts the value into the property. The colour forms, and the
 * alpha form with a float target, all end in the three-argument TweenColor. The float, disc angle
 * and rectangle fill members are stamped out by macros over the header's lists, which also produce
 * the declarations, so one new list line yields both.
 */
#include "addons/TweenExtShape.hpp"

#include "events/TweenExtWrite.hpp"

using korrin::Color;
using korrin::ShapeRenderer;
using korrin::TweenDescr;
using korrin::Vec2;
using tween_ext::CallSetter;
using tween_ext::WriteEach;

namespace {

// Puts the colour setter into the (object, value) form that WriteEach takes.
void WriteColor(ShapeRenderer& s, Color c) { s.SetColor(c); }

// The setter is a template argument, so the functor holds no data of its own.
template <auto Set>
struct SetDegrees {
  // Converts on the write side, so the tween itself runs in degrees: a value of 180 is stored as
  // about 3.14159. The angle macro's `to` form does the reverse for its start, so a stored 1.5708
  // starts at about 90.
  void operator()(korrin::Disc& d, float degrees) const { (d.*Set)(degrees * TweenExtShape::kRadiansPerDegree); }
};

}  // namespace

TweenDescr TweenExtShape::TweenColor(ShapeRenderer& shapeRenderer, Color to) {
  return TweenColor(shapeRenderer, shapeRenderer.color(), to);
}

TweenDescr TweenExtShape::TweenColor(ShapeRenderer& shapeRenderer, Color from, Color to) {
  return WriteEach<Color>(TweenExt::Tween(shapeRenderer, from, to), shapeRenderer, WriteColor);
}

TweenDescr TweenExtShape::TweenAlpha(ShapeRenderer& shapeRenderer, float to) {
  return TweenColor(shapeRenderer, shapeRenderer.color().WithAlpha(to));
}

TweenDescr TweenExtShape::TweenAlpha(ShapeRenderer& shapeRenderer, Vec2 range) {
  return WriteEach<float>(TweenExt::Tween(shapeRenderer, range), shapeRenderer,
                          [](ShapeRenderer& s, float alpha) { s.SetColor(s.color().WithAlpha(alpha)); });
}

// The parameter named Shape is replaced even after korrin::, so the list line for Line and
// DashOffset gives TweenDashOffset(korrin::Line&, float), which starts at dashOffset() and writes
// through Line::SetDashOffset.
#define TAMSOR_DEFINE_SHAPE_FLOAT_TO(Shape, Member, getter, Setter)                                          \
  TweenDescr TweenExtShape::Tween##Member(korrin::Shape& shape, float to) {                                  \
    return WriteEach<float>(TweenExt::Tween(shape, shape.getter(), to), shape,                               \
                            CallSetter<&korrin::Shape::Setter>{});                                           \
  }
// Adds the range overload to the `to` form. Members that share a name, such as TweenThick of Line,
// Disc, Rectangle and Torus, are told apart by the shape's type.
#define TAMSOR_DEFINE_SHAPE_FLOAT(Shape, Member, getter, Setter)                                             \
  TAMSOR_DEFINE_SHAPE_FLOAT_TO(Shape, Member, getter, Setter)                                                \
  TweenDescr TweenExtShape::Tween##Member(korrin::Shape& shape, Vec2 range) {                                \
    return WriteEach<float>(TweenExt::Tween(shape, range), shape, CallSetter<&korrin::Shape::Setter>{});     \
  }
// Both lists must be expanded before the #undef lines, since the macros are looked up here, at the
// point of use.
TAMSOR_SHAPE_FLOATS(TAMSOR_DEFINE_SHAPE_FLOAT)
TAMSOR_SHAPE_FLOATS_TO_ONLY(TAMSOR_DEFINE_SHAPE_FLOAT_TO)
#undef TAMSOR_DEFINE_SHAPE_FLOAT
#undef TAMSOR_DEFINE_SHAPE_FLOAT_TO

#define TAMSOR_DEFINE_DISC_ANGLE(Member, getter, Setter)                                                     \
  TweenDescr TweenExtShape::Tween##Member(korrin::Disc& disc, float to) {                                    \
    return Tween##Member(disc, disc.getter() * kDegreesPerRadian, to);                                       \
  }                                                                                                          \
  TweenDescr TweenExtShape::Tween##Member(korrin::Disc& disc, Vec2 range) {                                  \
    return Tween##Member(disc, range.x, range.y);                                                            \
  }                                                                                                          \
  TweenDescr TweenExtShape::Tween##Member(korrin::Disc& disc, float from, float to) {                        \
    return WriteEach<float>(TweenExt::Tween(disc, from, to), disc, SetDegrees<&korrin::Disc::Setter>{});     \
  }
TAMSOR_DISC_ANGLES(TAMSOR_DEFINE_DISC_ANGLE)
#undef TAMSOR_DEFINE_DISC_ANGLE

#define TAMSOR_DEFINE_RECTANGLE_FILL(Member, getter, Setter)                                                 \
  TweenDescr TweenExtShape::Tween##Member(korrin::Rectangle& rectangle, Color toColor) {                     \
    return WriteEach<Color>(TweenExt::Tween(rectangle, rectangle.getter(), toColor), rectangle,              \
                            [](korrin::Rectangle& r, Color c) { r.Setter(c); });                             \
  }
TAMSOR_RECTANGLE_FILLS(TAMSOR_DEFINE_RECTANGLE_FILL)
#undef TAMSOR_DEFINE_RECTANGLE_FILL
