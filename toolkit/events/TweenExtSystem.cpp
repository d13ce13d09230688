/*
 * Turns material properties, sprite colours, rigid body positions and constraint weights into
 * tweens. Unless a range is given, a material starter reads the present value as its start, then
 * WriteEach passes the library tween's values to a small writer. Material tweens belong to the
 * library's default object, body and constraint tweens to the component's scene object. The rigid
 * body starters reduce their arguments to one world target for TweenBody, which advances the body
 * in steps. Those starts and targets are computed at the call, so a delay chained later does not
 * refresh them.
 */
#include "events/TweenExtSystem.hpp"

#include <any>

#include "events/TweenExtWrite.hpp"
#include "motion/PathMotion.hpp"
#include "korrin/core/time.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/render/shader.hpp"
#include "korrin/tween/ui_tweens.hpp"

using korrin::Color;
using korrin::Material;
using korrin::RigidBody;
using korrin::TweenDescr;
using korrin::Tweens;
using korrin::Vec2;
using korrin::Vec3;
using korrin::Vec4;
using tween_ext::WriteEach;

namespace {

// A material has no scene object of its own, so its tweens need this owner; destroying an object
// that shows the material is not what ends them.
korrin::SceneObject& NoSceneOwner() { return Tweens::defaultObject(); }

// Writers holding an interned property id.
struct ColorProperty {
  int id;
  void operator()(Material& m, Color c) const { m.SetColor(id, c); }
};
struct MainColor {
  void operator()(Material& m, Color c) const { m.SetColor(c); }
};
struct FloatProperty {
  int id;
  void operator()(Material& m, float v) const { m.SetFloat(id, v); }
};
struct Vector2Property {
  int id;
  // The whole four-component vector is replaced: a property at (1, 2, 3, 4) tweened to (5, 6) has
  // z and w at 0 from the first write.
  void operator()(Material& m, Vec2 v) const { m.SetVector(korrin::PropertyName(id), Vec4{v.x, v.y, 0, 0}); }
};
struct Vector3Property {
  int id;
  // As with two components, the rest is overwritten: w becomes 0.
  void operator()(Material& m, Vec3 v) const { m.SetVector(korrin::PropertyName(id), Vec4{v.x, v.y, v.z, 0}); }
};
struct TextureScale {
  int id;
  void operator()(Material& m, Vec2 v) const { m.SetTextureScale(korrin::PropertyName(id), v); }
};
struct TextureOffset {
  int id;
  void operator()(Material& m, Vec2 v) const { m.SetTextureOffset(korrin::PropertyName(id), v); }
};

template <class Write>
TweenDescr MaterialColor(Material& m, Color from, Color to, Write write) {
  return WriteEach<Color>(Tweens::value(NoSceneOwner(), from, to, TweenExtSystem::kTime), m, write);
}

// Moves by increments: the distance is fixed here, and each update adds the share of it that the
// frame's time is of the duration. The interpolated Vec3 is ignored, so an easing set on the tween
// does not shape the motion, and displacement from elsewhere is kept rather than overwritten.
TweenDescr TweenBody(RigidBody& body, Vec3 to) {
  const Vec3 from = body.position();
  const Vec3 direction = to - from;
  TweenDescr d = Tweens::value(body.sceneObject(), from, to, TweenExtSystem::kTime);
  // The callback below casts the update parameter to TweenDescr; with another parameter in its
  // place, any_cast would throw.
  TweenExt::setOnUpdateParmaSelf(d);
  return WriteEach<Vec3>(d, body, [direction](RigidBody& b, Vec3, const korrin::TweenUpdate& u) {
    // Reading the duration from the live descriptor lets one chained after the start take effect.
    const TweenDescr self = std::any_cast<TweenDescr>(u.param);
    const float duration = self.duration();
    // With a 0.5 s duration and a 0.02 s frame the step is 0.04, so a 10 unit move advances 0.4. A
    // frame longer than the duration is capped at the full distance; a zero duration gives no
    // movement instead of a division by zero.
    const float step = duration == 0.0f ? 0.0f : korrin::mathf::Clamp01(korrin::Time::deltaTime() / duration);
    b.MovePosition(b.position() + direction * step);
  });
}

template <class C>
TweenDescr TweenConstraintWeight(C& c, float to) {
  return WriteEach<float>(TweenExt::Tween(c, c.weight(), to), c, [](C& x, float v) { x.SetWeight(v); });
}

}  // namespace

// --- materials ---

TweenDescr TweenExtSystem::TweenColor(Material& _mat, Color to) { return MaterialColor(_mat, _mat.color(), to, MainColor{}); }

TweenDescr TweenExtSystem::TweenColor(Material& _mat, std::string_view property, Color to) {
  // One id serves the start value and the writer, so both address the same property.
  const int id = korrin::PropertyId(property);
  return MaterialColor(_mat, _mat.GetColor(id), to, ColorProperty{id});
}

// Start and end share the colour read now, so only alpha changes; the writes also put that red,
// green and blue back over changes made meanwhile.
TweenDescr TweenExtSystem::TweenAlpha(Material& _mat, float to) {
  const Color c = _mat.color();
  return MaterialColor(_mat, c, c.WithAlpha(to), MainColor{});
}

// The inner call starts from the current alpha, which setFromAlpha then replaces. A range of (0.2,
// 1) ends at 1 and starts at 0.2.
TweenDescr TweenExtSystem::TweenAlpha(Material& _mat, Vec2 range) {
  return TweenExt::setFromAlpha(TweenAlpha(_mat, range.y), range.x);
}

TweenDescr TweenExtSystem::TweenAlpha(Material& _mat, std::string_view property, float to) {
  const int id = korrin::PropertyId(property);
  const Color c = _mat.GetColor(id);
  return MaterialColor(_mat, c, c.WithAlpha(to), ColorProperty{id});
}

TweenDescr TweenExtSystem::TweenAlpha(Material& _mat, std::string_view property, Vec2 range) {
  return TweenExt::setFromAlpha(TweenAlpha(_mat, property, range.y), range.x);
}

TweenDescr TweenExtSystem::TweenFloat(Material& _mat, std::string_view property, float to) {
  const int id = korrin::PropertyId(property);
  return WriteEach<float>(Tweens::value(NoSceneOwner(), _mat.GetFloat(id), to, kTime), _mat, FloatProperty{id});
}

// Unlike the single-target form, this never reads the current value.
TweenDescr TweenExtSystem::TweenFloat(Material& _mat, std::string_view property, Vec2 range) {
  const int id = korrin::PropertyId(property);
  return WriteEach<float>(Tweens::value(NoSceneOwner(), range.x, range.y, kTime), _mat, FloatProperty{id});
}

TweenDescr TweenExtSystem::TweenVector(Material& _mat, std::string_view property, Vec2 to) {
  const int id = korrin::PropertyId(property);
  const Vec4 v = _mat.GetVector(property);
  return WriteEach<Vec2>(Tweens::value(NoSceneOwner(), Vec2{v.x, v.y}, to, kTime), _mat, Vector2Property{id});
}

TweenDescr TweenExtSystem::TweenVector(Material& _mat, std::string_view property, Vec3 to) {
  const int id = korrin::PropertyId(property);
  const Vec4 v = _mat.GetVector(property);
  return WriteEach<Vec3>(Tweens::value(NoSceneOwner(), Vec3{v.x, v.y, v.z}, to, kTime), _mat, Vector3Property{id});
}

TweenDescr TweenExtSystem::TweenTextureScale(Material& _mat, std::string_view property, Vec2 to) {
  const int id = korrin::PropertyId(property);
  return WriteEach<Vec2>(Tweens::value(NoSceneOwner(), _mat.GetTextureScale(property), to, kTime), _mat,
                         TextureScale{id});
}

TweenDescr TweenExtSystem::TweenTextureOffset(Material& _mat, std::string_view property, Vec2 offset) {
  const int id = korrin::PropertyId(property);
  return WriteEach<Vec2>(Tweens::value(NoSceneOwner(), _mat.GetTextureOffset(property), offset, kTime), _mat,
                         TextureOffset{id});
}

TweenDescr TweenExtSystem::TweenTextureScale(Material& _mat, Vec2 to) { return TweenTextureScale(_mat, kBaseMap, to); }

TweenDescr TweenExtSystem::TweenTextureOffset(Material& _mat, Vec2 offset) {
  return TweenTextureOffset(_mat, kBaseMap, offset);
}

// --- sprites ---

TweenDescr TweenExtSystem::TweenColor(korrin::SpriteRenderer& sprite, Color toColor) {
  return korrin::UiTweens::color(sprite, toColor, kTime);
}

TweenDescr TweenExtSystem::TweenAlpha(korrin::SpriteRenderer& sprite, float to) {
  // The red, green and blue of the target are those the sprite has at the call.
  return TweenColor(sprite, sprite.color.WithAlpha(to));
}

// --- rigid bodies ---

TweenDescr TweenExtSystem::TweenMove(RigidBody& rgBody, Vec3 to) { return TweenBody(rgBody, to); }

// The other two coordinates of the target are frozen at the transform's present position.
TweenDescr TweenExtSystem::TweenMoveX(RigidBody& rgBody, float to) {
  Vec3 p = rgBody.transform().position();
  p.x = to;
  return TweenMove(rgBody, p);
}

TweenDescr TweenExtSystem::TweenMoveY(RigidBody& rgBody, float to) {
  Vec3 p = rgBody.transform().position();
  p.y = to;
  return TweenMove(rgBody, p);
}

TweenDescr TweenExtSystem::TweenMoveZ(RigidBody& rgBody, float to) {
  Vec3 p = rgBody.transform().position();
  p.z = to;
  return TweenMove(rgBody, p);
}

TweenDescr TweenExtSystem::TweenPosBy(RigidBody& rgBody, Vec3 offset) {
  return TweenMove(rgBody, rgBody.transform().position() + offset);
}

TweenDescr TweenExtSystem::TweenPosByX(RigidBody& rgBody, float offset) { return TweenPosBy(rgBody, {offset, 0, 0}); }
TweenDescr TweenExtSystem::TweenPosByY(RigidBody& rgBody, float offset) { return TweenPosBy(rgBody, {0, offset, 0}); }
TweenDescr TweenExtSystem::TweenPosByZ(RigidBody& rgBody, float offset) { return TweenPosBy(rgBody, {0, 0, offset}); }

// The offset is turned by the body's orientation only, so the transform's scale does not stretch
// it. With forward at (1, 0, 0), an offset of (0, 0, 2) becomes (2, 0, 0) in world space. Later
// turns of the body do not bend the path.
TweenDescr TweenExtSystem::TweenLocalPosBy(RigidBody& rgBody, Vec3 offset) {
  const korrin::Transform& t = rgBody.transform();
  const korrin::Quat axes = korrin::Quat::LookRotation(t.forward(), t.up());
  return TweenMove(rgBody, t.position() + axes * offset);
}

TweenDescr TweenExtSystem::TweenLocalPosByX(RigidBody& rgBody, float offset) {
  return TweenLocalPosBy(rgBody, {offset, 0, 0});
}
TweenDescr TweenExtSystem::TweenLocalPosByY(RigidBody& rgBody, float offset) {
  return TweenLocalPosBy(rgBody, {0, offset, 0});
}
TweenDescr TweenExtSystem::TweenLocalPosByZ(RigidBody& rgBody, float offset) {
  return TweenLocalPosBy(rgBody, {0, 0, offset});
}

// --- constraints ---

TweenDescr TweenExtSystem::TweenWeight(korrin::ParentConstraint& parentConstraint, float to) {
  return TweenConstraintWeight(parentConstraint, to);
}

TweenDescr TweenExtSystem::TweenWeight(korrin::PositionConstraint& positionConstraint, float to) {
  return TweenConstraintWeight(positionConstraint, to);
}

// Starts no value tween here, so kTime plays no part in this call.
TweenDescr TweenExtSystem::TracingTo(korrin::Transform& transform, korrin::Transform& target) {
  return Tracing::To(transform, target);
}
