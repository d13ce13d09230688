#pragma once
// TweenExtSystem: custom tweens of materials, sprites, rigid bodies and constraint weights.
//
// Each member starts one value tween of the library from the property's current value (or from
// range.x for the 2-vector range forms) to the target, writes the value into the property on every
// update and returns the descriptor for the caller to chain options on.
//
// - Materials belong to no scene object: their tweens are owned by the library's hidden default
//   object, so cancelling a scene object's tweens never reaches them; only their handle or
//   descriptor stops them. A material freed while its tween runs (a renderer's own instance,
//   destroyed with the renderer) ends the tween at its next update, untouched.
// - Property names are interned once (the first use of a name allocates its entry); the callback
//   keeps the name's id, so the record fits the inline callback and starting allocates nothing.
// - Alpha members tween the whole colour from the current one to the same red, green and blue, so
//   only alpha moves; the range forms then start the alpha at range.x (TweenExt::setFromAlpha).
// - Rigid-body moves go through the physics engine's kinematic move (RigidBody::MovePosition). Each
//   update moves the body from where it is by (to - start) x delta time / the descriptor's current
//   duration, clamped to 0..1: an easing set on the descriptor does not shape the motion, a longer
//   duration set later slows it. The X / Y / Z forms keep the other two components of the body
//   transform's world position at call; TweenLocalPosBy's offset is along the body's own axes
//   (rotated by its transform's rotation, scale ignored).
// - Everything lasts 1 s except the constraint weights (0.5 s, through TweenExt's free value tweens).
#include <string_view>

#include "events/TweenExt.hpp"

namespace korrin {
class Material;
class SpriteRenderer;
class RigidBody;
class ParentConstraint;
class PositionConstraint;
}  // namespace korrin

class TweenExtSystem {
 public:
  TweenExtSystem() = delete;

  // --- materials (owner: the library's hidden default object) ---
  // The main colour / a colour property.
  static korrin::TweenDescr TweenColor(korrin::Material& _mat, korrin::Color to);
  static korrin::TweenDescr TweenColor(korrin::Material& _mat, std::string_view property, korrin::Color to);
  static korrin::TweenDescr TweenAlpha(korrin::Material& _mat, float to);
  static korrin::TweenDescr TweenAlpha(korrin::Material& _mat, korrin::Vec2 range);
  static korrin::TweenDescr TweenAlpha(korrin::Material& _mat, std::string_view property, float to);
  static korrin::TweenDescr TweenAlpha(korrin::Material& _mat, std::string_view property, korrin::Vec2 range);
  // A float property; the range form does not read the current value.
  static korrin::TweenDescr TweenFloat(korrin::Material& _mat, std::string_view property, float to);
  static korrin::TweenDescr TweenFloat(korrin::Material& _mat, std::string_view property, korrin::Vec2 range);
  // A vector property from its current x, y (, z), written as (x, y, 0, 0) / (x, y, z, 0).
  static korrin::TweenDescr TweenVector(korrin::Material& _mat, std::string_view property, korrin::Vec2 to);
  static korrin::TweenDescr TweenVector(korrin::Material& _mat, std::string_view property, korrin::Vec3 to);
  // A texture's scale / offset (an absolute offset); without a property, "_BaseMap".
  static korrin::TweenDescr TweenTextureScale(korrin::Material& _mat, std::string_view property, korrin::Vec2 to);
  static korrin::TweenDescr TweenTextureOffset(korrin::Material& _mat, std::string_view property,
                                               korrin::Vec2 offset);
  static korrin::TweenDescr TweenTextureScale(korrin::Material& _mat, korrin::Vec2 to);
  static korrin::TweenDescr TweenTextureOffset(korrin::Material& _mat, korrin::Vec2 offset);

  // --- sprites: the library's own colour tween on the sprite's object ---
  static korrin::TweenDescr TweenColor(korrin::SpriteRenderer& sprite, korrin::Color toColor);
  static korrin::TweenDescr TweenAlpha(korrin::SpriteRenderer& sprite, float to);

  // --- rigid bodies (owner: the body's object) ---
  static korrin::TweenDescr TweenMove(korrin::RigidBody& rgBody, korrin::Vec3 to);
  static korrin::TweenDescr TweenMoveX(korrin::RigidBody& rgBody, float to);
  static korrin::TweenDescr TweenMoveY(korrin::RigidBody& rgBody, float to);
  static korrin::TweenDescr TweenMoveZ(korrin::RigidBody& rgBody, float to);
  // To the transform's world position at call + the offset (along world axes).
  static korrin::TweenDescr TweenPosBy(korrin::RigidBody& rgBody, korrin::Vec3 offset);
  static korrin::TweenDescr TweenPosByX(korrin::RigidBody& rgBody, float offset);
  static korrin::TweenDescr TweenPosByY(korrin::RigidBody& rgBody, float offset);
  static korrin::TweenDescr TweenPosByZ(korrin::RigidBody& rgBody, float offset);
  // The offset along the body's own axes.
  static korrin::TweenDescr TweenLocalPosBy(korrin::RigidBody& rgBody, korrin::Vec3 offset);
  static korrin::TweenDescr TweenLocalPosByX(korrin::RigidBody& rgBody, float offset);
  static korrin::TweenDescr TweenLocalPosByY(korrin::RigidBody& rgBody, float offset);
  static korrin::TweenDescr TweenLocalPosByZ(korrin::RigidBody& rgBody, float offset);

  // --- constraint weights (owner: the constraint's object; 0.5 s) ---
  static korrin::TweenDescr TweenWeight(korrin::ParentConstraint& parentConstraint, float to);
  static korrin::TweenDescr TweenWeight(korrin::PositionConstraint& positionConstraint, float to);

  // --- tracing ---
  // Pulls `transform` onto `target` through a position constraint (Tracing::To).
  static korrin::TweenDescr TracingTo(korrin::Transform& transform, korrin::Transform& target);

  static constexpr float kTime = 1.0f;
  static constexpr std::string_view kBaseMap = "_BaseMap";
};
