#pragma once
// Path motion: moving an object along a path rather than in a straight tween.
//
// - EaseType maps an easing family to the library's in, out and in-out easing of it.
// - CurvyTracing flies an object from where it is, through a random bend point, onto a target, by
//   animating the three source weights of a position constraint (origin, bend, target).
// - Tracing pulls an object onto a source by raising one constraint weight from 0 to 1.
// - ThrowMotion throws an object in a parabola up to a height and down to an offset end point.
// - LerpPoint keeps an object springing towards a point between two transforms.
// - PlaceOnSpline lays its children out along a spline in a grid while a scene is edited, through
//   InstantiateChildren, which keeps a number of copies of a template as children.
#include <cstdint>
#include <functional>

#include "events/TweenID.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/tween/ease.hpp"

namespace korrin {
class PositionConstraint;
class ObjectPool;
class SplineTracer;
class TweenDescr;
}  // namespace korrin

enum class Ease : int32_t { Sine = 0, Quad = 1, Cubic = 2, Quart = 3, Quint = 4, Expo = 5, Circ = 6, Bounce = 7, Back = 8, Elastic = 9 };

class EaseType {
 public:
  EaseType() = delete;
  // Elastic, like any value outside the table, gives linear.
  static korrin::TweenEase In(Ease ease);
  static korrin::TweenEase Out(Ease ease);
  static korrin::TweenEase InOut(Ease ease);
};

class CurvyTracing : public korrin::Component {
 public:
  korrin::Ref<korrin::PositionConstraint> positionConstraint;
  korrin::Ref<korrin::Transform> origin;  // made when missing
  korrin::Ref<korrin::Transform> mid;     // made when missing
  korrin::Ref<korrin::Transform> target;
  float totalTime = 0.5f;
  float spreadRadius = 2;
  float turnRatio = 0.1f;
  Ease easeType = Ease::Sine;
  bool destroyOnComplete = false;
  std::function<void()> callback;
  float initDelay = 0;
  korrin::Ref<korrin::ObjectPool> objectPool;

  korrin::TweenEase weight0Ease() const { return EaseType::In(easeType); }
  korrin::TweenEase weight1Ease() const { return EaseType::Out(easeType); }
  korrin::TweenEase weight2Ease() const { return EaseType::In(easeType); }
  float weight1Time() const { return totalTime * 0.5f; }
  float weight2Time() const { return totalTime - totalTime * turnRatio; }
  float weight2delay() const { return totalTime * turnRatio; }

  // Gets or adds the component on the follower's object, prepares its constraint and sets the
  // target; the caller sets the rest and calls Play.
  static CurvyTracing* Init(korrin::Transform& follower, korrin::Transform& target);
  // Cancels a running flight and flies from the current position: the object ends exactly on the
  // (live) target after initDelay + totalTime; then callback, then pooled or destroyed.
  void Play();
  void PrepareConstraint();

 private:
  void End();
  void SetWeight(int source, float w);
  TweenID tween0, tween1, tween2;
};

// Pulls an object onto a source transform by raising one position-constraint weight from 0 to 1;
// it then stays on the source while the source moves.
class Tracing : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> source;
  korrin::Ref<korrin::PositionConstraint> posConstraint;

  // Gets or adds the component on the follower's object (reusing its constraint), sets the source
  // and returns the weight tween 0 -> 1 over 0.5 s.
  static korrin::TweenDescr To(korrin::Transform& follower, korrin::Transform& source);
  void PrepareConstraint();
};

class ThrowMotion : public korrin::Component {
 public:
  korrin::Vec3 offset;  // end point relative to the start
  korrin::TweenEase tweenType = korrin::TweenEase::Linear;
  float timeToHeight = 0.3f;
  float height = 3;

  // Rises to `height` above the start in timeToHeight, then falls to start + offset. A height
  // below offset.y would leave the fall undefined: the throw then peaks at the end height.
  void Play();
  void Cancel() { mainTween.Cancel(); }
  // Duration of the throw Play starts.
  float Duration() const;

 private:
  float dropMaxDistance() const { return offset.y; }
  TweenID mainTween;
};

class LerpPoint : public korrin::Component {
 public:
  korrin::Ref<korrin::Transform> startPos;
  korrin::Ref<korrin::Transform> endPos;
  float lerpValue = 0.5f;   // along start -> end
  float lerpValue2 = 0.6f;  // height from the higher to the lower end
  bool updating = true;

  float maxY() const;
  float minY() const;
  void OnUpdate() override;

 private:
  korrin::Vec3 midPos;
  korrin::Vec3 velocitySpring;
};

class InstantiateChildren : public korrin::Component {
 public:
  korrin::Ref<korrin::SceneObject> templateObject;  // the template copied (set per scene)
  int count = 0;
  bool validating = false;

  void SetCount(int value);
  // Makes the missing copies; while the game runs, destroys the surplus children at the end of
  // the frame (last first). While editing, surplus children stay.
  void Rebuild();
};

class PlaceOnSpline : public korrin::Component {
 public:
  korrin::Ref<korrin::SplineTracer> tracer;
  bool fillSpline = true;
  korrin::Vec3 count{5, 5, 5};  // grid size along x, y and the spline
  korrin::Vec3 gapVec3{1, 1, 1};
  korrin::Vec2 gapVec2{1, 1};
  korrin::Vec3 angleOffset;
  korrin::Vec2 positionOffset;

  korrin::Quat rotationOffset() const { return korrin::Quat::Euler(angleOffset); }
  korrin::Vec3 gapInUse() const { return gap; }

  // Places every child on its grid point along the spline.
  void UpdateChildren();
  // Editing-time field-change hook (nothing while the game runs): recompute the gap, round the
  // counts, rebuild the children through InstantiateChildren, place them.
  void OnValidate();

 private:
  void UpdateGap();
  korrin::Vec3 gap{1, 1, 1};
};
