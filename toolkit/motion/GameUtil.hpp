#pragma once
// GameUtil: small static helpers the game and the toolkit call from everywhere.
//
// Ranges: a range is a Vec2 whose x is the first (lower) bound and y the second (upper) bound.
// The helpers never sort the two, so a reversed range gives the results the formulas give.
//
// Failures are caller errors: a missing argument, an index outside a gradient's keys, an empty
// list given to Random or ToLocalPos on a transform without a parent throw; in a hook the engine's
// guard logs the fault and the frame goes on.
//
// Per-frame helpers (LerpPosition, LerpRotation, SmoothDamp, ...) allocate nothing.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/gradient.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/random.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/physics/rigid_body.hpp"

namespace korrin {
class RectTransform;
class AudioClip;
class AudioSource;
class TweenDescr;
}  // namespace korrin

// Snapshot of a transform's placement; holds no reference to the transform.
struct TransformData {
  korrin::Vec3 position;       // world
  korrin::Quat rotation;       // world
  korrin::Vec3 localPosition;
  korrin::Quat localRotation;
  korrin::Vec3 localScale = korrin::Vec3::one();
};

// A rigid body's freeze flags, saved to be put back later (BodyConstraints::FreezeAll is 126).
struct RigidbodyData {
  korrin::BodyConstraints constraints = korrin::BodyConstraints::None;
};

class GameUtil {
 public:
  GameUtil() = delete;

  // --- ranges and numbers ---
  // Maps `input` from `range` onto `toRange`, clamped to `toRange` (toRange.x when range.x == range.y).
  static float Remap(korrin::Vec2 range, float input, korrin::Vec2 toRange);
  static float Clamp(korrin::Vec2 range, float input);
  // percent clamped to 0..1.
  static float Lerp(korrin::Vec2 range, float percent);
  static float ClampLerp(korrin::Vec2 range, float ratio);
  // The components as they are: Max((5, 2)) is 2.
  static float Max(korrin::Vec2 range) { return range.y; }
  static float Min(korrin::Vec2 range) { return range.x; }
  // Uniform in [range.x, range.y], both ends included.
  static float Random(korrin::Vec2 range);
  // |input - compare| < torrence.
  static bool IsNear(float input, float compare, float torrence);
  // min < input < max.
  static bool InRangeX(float input, float min, float max);
  // Compare heights only (y); x and z are ignored.
  static bool HigherThan(korrin::Vec3 origin, korrin::Vec3 compare) { return origin.y > compare.y; }
  static bool LowerThan(korrin::Vec3 origin, korrin::Vec3 compare) { return origin.y < compare.y; }

  // --- random picks ---
  // An element at a uniform index; throws std::out_of_range when empty.
  template <class T, std::size_t N>
  static const T& Random(const T (&_array)[N]) {
    return _array[RandomIndex(N)];
  }
  template <class T, std::size_t N>
  static const T& Random(const std::array<T, N>& _array) {
    return _array[RandomIndex(N)];
  }
  template <class T>
  static const T& Random(const std::vector<T>& _list) {
    return _list[RandomIndex(_list.size())];
  }
  static bool RandomBool();
  // 1 or -1.
  static float RandomSign();
  // A random point of the disc of radius `magnitute` in the xy, xz or yz plane.
  static korrin::Vec3 RandomInCircleXY(float magnitute);
  static korrin::Vec3 RandomInCircleXZ(float magnitute);
  static korrin::Vec3 RandomInCircleYZ(float magnitute);
  // Turns `transform` about the world point `center`, around a random axis by a random whole
  // number of degrees in 0..359.
  static void RandomRotation(korrin::Transform& transform, korrin::Vec3 center);
  // A uniformly random world rotation.
  static void RandomRotation(korrin::Transform& transform);

  // --- vectors ---
  static korrin::Vec3 SetX(korrin::Vec3 orgVec, float x) { return {x, orgVec.y, orgVec.z}; }
  static korrin::Vec3 SetY(korrin::Vec3 orgVec, float y) { return {orgVec.x, y, orgVec.z}; }
  static korrin::Vec3 SetZ(korrin::Vec3 orgVec, float z) { return {orgVec.x, orgVec.y, z}; }
  // Squared length above 1e-15.
  static bool NotZeroMagnitue(korrin::Vec3 orgVec) { return orgVec.SqrMagnitude() > 1e-15f; }
  static bool NotZeroMagnitue(korrin::Vec2 orgVec) { return orgVec.SqrMagnitude() > 1e-15f; }
  // Turns `orgVec` by `amount` degrees about an axis picked by `direction`: forward -> right,
  // back -> left, up -> forward, down -> back, right -> up, left -> down, anything else -> right.
  // Only the exact unit directions pick an axis (engine vector equality).
  static korrin::Vec3 Rotate(korrin::Vec3 orgVec, korrin::Vec3 direction, float amount);
  static korrin::Vec3 Rotate90(korrin::Vec3 orgVec, korrin::Vec3 direction) { return Rotate(orgVec, direction, 90.0f); }

  // --- transforms ---
  static TransformData Copy(const korrin::Transform& transform);
  // Local position, then local rotation, then local scale; the world fields are not used.
  static void RestoreLocal(korrin::Transform& transform, const TransformData& data);
  // `worldVec` in the space of the transform's parent; throws when there is no parent.
  static korrin::Vec3 ToLocalPos(const korrin::Transform& transform, korrin::Vec3 worldVec);
  // Re-parents `go` under `tf`, then zero local position and angles and unit local scale.
  static void SetAsChild(korrin::SceneObject& go, korrin::Transform& tf);
  template <class T>
  static T* GetOrAddComponent(korrin::SceneObject& go) {
    return go.GetOrAddComponent<T>();
  }
  // Last child first. While the game runs each child is destroyed at the end of the frame;
  // outside play at once.
  static void DestroyAllChildren(korrin::Transform& parentTF);
  // Width / height of the rect transform's current rectangle.
  static float GetWidth(const korrin::RectTransform& rectTransform);
  static float GetHeight(const korrin::RectTransform& rectTransform);
  // Size delta becomes (width, old y) / (old x, height).
  static void SetWidth(korrin::RectTransform& rectTransform, float width);
  static void SetHeight(korrin::RectTransform& rectTransform, float height);
  // Whether the screen point (pixels from the bottom-left) lies inside the element's rectangle,
  // tested without a camera, as for an overlay interface.
  static bool ContainPoint(const korrin::RectTransform& rect, korrin::Vec2 pos);
  // ContainPoint at the pointer's position.
  static bool ContainMousePos(const korrin::RectTransform& rect);
  // Scales `target` to `newScale` about `pivot` (in the parent's space). A current scale with a
  // zero component is not defined.
  static void ScaleAround(korrin::Transform& target, korrin::Vec3 pivot, korrin::Vec3 newScale);
  // Scales `target` by `scaleFactor` (component-wise) about `pivot`.
  static void ScaleAroundRelative(korrin::Transform& target, korrin::Vec3 pivot, korrin::Vec3 scaleFactor);

  // --- smooth following, once per frame; the step is clamp01(deltaTime * lerpSpeed) ---
  static void LerpPosition(korrin::Transform& tf, korrin::Vec3 targetPos, float lerpSpeed);
  static void LerpScale(korrin::Transform& tf, korrin::Vec3 targetScale, float lerpSpeed);
  static void LerpRotation(korrin::Transform& tf, korrin::Quat rotation, float lerpSpeed);
  // Towards the rotation looking along `direction` with world up.
  static void LerpRotation(korrin::Transform& tf, korrin::Vec3 direction, float lerpSpeed);
  // Critically damped rotation follow over the four quaternion components. `deriv` carries the
  // velocity between frames. With no frame time passed, `rot` comes back unchanged.
  static korrin::Quat SmoothDamp(korrin::Quat rot, korrin::Quat target, korrin::Quat& deriv, float time,
                                 float maxSpeed);

  // --- tweened turns; each returns the tween for the caller to chain settings on ---
  // `amount` whole turns about the local `aroundAxis` in 0.8 s, easing in and out.
  static korrin::TweenDescr Spin(korrin::Transform& transform, korrin::Vec3 aroundAxis, float amount);
  static korrin::TweenDescr SpinX(korrin::Transform& transform, float amount);
  static korrin::TweenDescr SpinY(korrin::Transform& transform, float amount);
  static korrin::TweenDescr SpinZ(korrin::Transform& transform, float amount);
  // The same turn at constant speed, repeated without end.
  static korrin::TweenDescr AutoSpinX(korrin::Transform& transform, float amount);
  static korrin::TweenDescr AutoSpinY(korrin::Transform& transform, float amount);
  static korrin::TweenDescr AutoSpinZ(korrin::Transform& transform, float amount);
  // Turns `tf` in 1 s to look at the world point `target` (world up as up).
  static korrin::TweenDescr TweenLookAt(korrin::Transform& tf, korrin::Vec3 target);

  // --- tags ---
  // The collider's scene object carries `_tag`.
  static bool Is(const korrin::Collider& _collider, std::string_view _tag);
  static bool IsNot(const korrin::Collider& _collider, std::string_view _tag) { return !Is(_collider, _tag); }
  // The other object of the contact carries `_tag` (MissingReference when it is gone).
  static bool Is(const korrin::Contact& _collision, std::string_view _tag);
  static bool IsNot(const korrin::Contact& _collision, std::string_view _tag) { return !Is(_collision, _tag); }

  // --- rigid bodies ---
  static RigidbodyData SaveData(const korrin::RigidBody& rgBody);
  // Freezes every axis and returns the flags it had.
  static korrin::BodyConstraints Freeze(korrin::RigidBody& rgBody);
  // Clears every freeze flag, or puts back the given ones.
  static void UnFreeze(korrin::RigidBody& rgBody);
  static void UnFreeze(korrin::RigidBody& rgBody, korrin::BodyConstraints data);
  static void UnFreeze(korrin::RigidBody& rgBody, const RigidbodyData& data);

  // --- gradients ---
  // Negative colour: hue turned half way round, saturation and value kept, alpha 1.
  static korrin::Color Negetive(korrin::Color color);
  // Colour keys by index (std::out_of_range outside the keys).
  static korrin::Color GetColor(const korrin::Gradient& gradient, int idx);
  static korrin::Color GetStart(const korrin::Gradient& gradient);
  static korrin::Color GetEnd(const korrin::Gradient& gradient);
  // Replaces the colour of key `idx`, keeping its time, and writes every key back.
  static void SetColor(korrin::Gradient& gradient, int idx, korrin::Color color);
  static void SetStart(korrin::Gradient& gradient, korrin::Color color);
  static void SetEnd(korrin::Gradient& gradient, korrin::Color color);

  // --- scenes, singletons, physics step, editor ---
  // Loads the named scene at the end of the frame, replacing the current one.
  static void OpenScene(std::string_view sceneName);
  static void ReloadScene();
  // An empty object named `_name` at the world origin that survives scene loads.
  static korrin::SceneObject* NewSingleton(std::string_view _name);
  // An object at the world origin carrying a new T, surviving scene loads, named "~" followed by
  // T::kFullTypeName: the type's full name with its namespace, dot-separated ("Bar.Foo").
  template <class T>
  static T* NewSingleton() {
    korrin::SceneObject* go = korrin::SceneObject::Create(std::string());
    T* component = go->AddComponent<T>();
    korrin::KeepAcrossLoads(go);
    std::string name(1, '~');
    name.append(T::kFullTypeName);
    go->SetName(std::move(name));
    return component;
  }
  // Plays the clip once on the game-wide sound player (Audio, made on first use); returns its source.
  static korrin::AudioSource* Play(korrin::AudioClip* _audioClip);
  // Fixed physics step = time scale * 0.02 s. At time scale 0 the step is left as it is: no game
  // time passes then, and a zero step is not a step.
  static void UpdatePhysicsTimeScale();
  // Whether any interface element that takes the pointer lies under the pointer's position.
  static bool IsPointerOverUI();
  // Editor-only hierarchy helpers: nothing to do at run time.
  static void SetExpandedRecursive(korrin::SceneObject& go, bool expand);
  static void MarkTemplateDirty(korrin::Object* _obj);

 private:
  static std::size_t RandomIndex(std::size_t count);
};
