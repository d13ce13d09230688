/*
 * Moves objects along curves, throws and springs, and lays children out on a spline. The curve and
 * pull components drive a position constraint on the follower, and share it when both sit on one
 * object: the curve shifts weight between three sources, the pull fades the whole constraint in.
 * Starting a curve or a throw sets up tweens, whose callbacks then do the work and check their ref
 * before touching the object. In the editor, a changed spline field leads to a rebuild of the
 * children and then to their placement.
 */
#include "motion/PathMotion.hpp"

#include <cmath>

#include "events/TweenExt.hpp"
#include "events/TweenExtSystem.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/time.hpp"
#include "korrin/physics/constraints.hpp"
#include "korrin/pool/object_pool.hpp"
#include "korrin/spline/spline_tracer.hpp"
#include "korrin/tween/smooth.hpp"
#include "motion/GameUtil.hpp"

using korrin::TweenEase;
using korrin::Vec3;

namespace {
// By Ease value 0..7; Back is looked up separately.
constexpr TweenEase kIn[8] = {TweenEase::InSine,  TweenEase::InQuad, TweenEase::InCubic, TweenEase::InQuart,
                              TweenEase::InQuint, TweenEase::InExpo, TweenEase::InCirc,  TweenEase::InBounce};
constexpr TweenEase kOut[8] = {TweenEase::OutSine,  TweenEase::OutQuad, TweenEase::OutCubic, TweenEase::OutQuart,
                               TweenEase::OutQuint, TweenEase::OutExpo, TweenEase::OutCirc,  TweenEase::OutBounce};
constexpr TweenEase kInOut[8] = {TweenEase::InOutSine,  TweenEase::InOutQuad, TweenEase::InOutCubic,
                                 TweenEase::InOutQuart, TweenEase::InOutQuint, TweenEase::InOutExpo,
                                 TweenEase::InOutCirc,  TweenEase::InOutBounce};

// The enum value is the table index, so the table order must match Ease: Cubic is 2 and picks the
// third entry. Back is 8, just past the tables, and is passed in separately; Elastic (9) falls
// through to linear.
TweenEase Pick(const TweenEase (&table)[8], TweenEase back, Ease ease) {
  const int i = static_cast<int>(ease);
  if (i >= 0 && i < 8) return table[i];
  if (ease == Ease::Back) return back;
  return TweenEase::Linear;
}
}  // namespace

TweenEase EaseType::In(Ease ease) { return Pick(kIn, TweenEase::InBack, ease); }
TweenEase EaseType::Out(Ease ease) { return Pick(kOut, TweenEase::OutBack, ease); }
TweenEase EaseType::InOut(Ease ease) { return Pick(kInOut, TweenEase::InOutBack, ease); }

// --- CurvyTracing ---

CurvyTracing* CurvyTracing::Init(korrin::Transform& follower, korrin::Transform& target) {
  // Reuses a component from an earlier flight, with its old settings. The target may be set after
  // the constraint is prepared because Play is what writes it into the sources.
  auto* c = GameUtil::GetOrAddComponent<CurvyTracing>(follower.sceneObject());
  c->PrepareConstraint();
  c->target = &target;
  return c;
}

// Can be repeated: existing helpers and sources are kept and only what is missing is added. Slot 0
// is for the origin, 1 for the bend point and 2 for the target, hence at least three sources.
void CurvyTracing::PrepareConstraint() {
  if (!positionConstraint) positionConstraint = GameUtil::GetOrAddComponent<korrin::PositionConstraint>(sceneObject());
  korrin::PositionConstraint& pc = *positionConstraint;
  pc.SetEnabled(true);
  pc.SetTranslationAtRest(transform().position());
  pc.SetTranslationOffset(Vec3::zero());
  while (pc.sourceCount() < 3) pc.AddSource({});
  // The helpers become siblings of this object, not children, since a child would move with the
  // object it steers.
  korrin::Transform* parent = transform().parent();
  if (!origin) {
    origin = &korrin::SceneObject::Create("origin")->transform();
    origin->SetParent(parent);
  }
  if (!mid) {
    mid = &korrin::SceneObject::Create("mid")->transform();
    mid->SetParent(parent);
  }
  pc.SetWeight(1);
  pc.SetLocked(true);
  pc.SetConstraintActive(true);
}

// Reads the source, changes its weight and writes it back, so the transform in that slot is kept.
// The constraint must already be prepared.
void CurvyTracing::SetWeight(int source, float w) {
  korrin::PositionConstraint& pc = *positionConstraint;
  korrin::ConstraintSource s = pc.GetSource(source);
  s.weight = w;
  pc.SetSource(source, s);
}

void CurvyTracing::Play() {
  // Old tweens go first; otherwise they would keep writing weights into the new flight, and the
  // old tween0 could call End early.
  tween0.Cancel();
  tween1.Cancel();
  tween2.Cancel();
  if (!positionConstraint || !origin || !mid) PrepareConstraint();
  korrin::PositionConstraint& pc = *positionConstraint;
  pc.SetWeight(1);
  // All weight starts on the origin, which is moved to the object's own position below, so the
  // flight begins without a jump.
  pc.SetSource(0, {origin, 1});
  pc.SetSource(1, {mid, 0});
  pc.SetSource(2, {target, 0});
  // A pooled object comes back with its origin and bend point parented under it; moved along with
  // the object they drive, they would drag it away. They stand beside it again for the flight.
  korrin::Transform* parent = transform().parent();
  if (origin->parent() == &transform()) origin->SetParent(parent);
  if (mid->parent() == &transform()) mid->SetParent(parent);
  origin->SetPosition(transform().position());
  // Needs the origin's new position, set just above. The bend point lies within spreadRadius of
  // the start, in any direction.
  mid->SetPosition(origin->position() + korrin::Random::InsideUnitSphere() * spreadRadius);

  korrin::Ref<CurvyTracing> self(this);
  auto weight = [self](int source) {
    return [self, source](float v) {
      if (CurvyTracing* c = self.get()) c->SetWeight(source, v);
    };
  };
  // This tween spans the full totalTime, so its completion ends the flight.
  TweenExt::setTweenId(TweenExt::Tween(*this, 1.0f, 0.0f)
                           .setDelay(initDelay)
                           .setDuration(totalTime)
                           .setEase(weight0Ease())
                           .setOnUpdate(weight(0))
                           .setOnComplete([self] {
                             if (CurvyTracing* c = self.get()) c->End();
                           }),
                       tween0);
  // Rises and falls once, each way taking half of totalTime, so the bend's pull is back at 0 when
  // the flight ends: with 0.5 s, 0.25 s up and 0.25 s down.
  TweenExt::setTweenId(TweenExt::Tween(*this, 0.0f, 1.0f)
                           .setDelay(initDelay)
                           .setDuration(weight1Time())
                           .setEase(weight1Ease())
                           .setLoopPingPong(1)
                           .setOnUpdate(weight(1)),
                       tween1);
  // Starts late by turnRatio of the time and lasts the rest, so it finishes together with the
  // others: 0.5 s at ratio 0.1 waits 0.05 s and runs 0.45 s.
  TweenExt::setTweenId(TweenExt::Tween(*this, 0.0f, 1.0f)
                           .setDelay(initDelay + weight2delay())
                           .setDuration(weight2Time())
                           .setEase(weight2Ease())
                           .setOnUpdate(weight(2)),
                       tween2);
}

// The callback runs first, while the object and its helpers are not yet pooled or destroyed. A
// pool takes precedence over destroyOnComplete; with neither, the object stays constrained to the
// target.
void CurvyTracing::End() {
  if (callback) callback();
  if (korrin::ObjectPool* pool = objectPool.get()) {
    // Parented under the object, the helpers go into the pool with it; Play takes them out again.
    origin->SetParent(&transform());
    mid->SetParent(&transform());
    pool->Despawn(&sceneObject());
    return;
  }
  if (destroyOnComplete) {
    // As siblings, the helpers would outlive the object, so they are destroyed separately.
    if (korrin::Transform* o = origin.get()) korrin::Destroy(&o->sceneObject());
    if (korrin::Transform* m = mid.get()) korrin::Destroy(&m->sceneObject());
    korrin::Destroy(&sceneObject());
  }
}

// --- Tracing ---

korrin::TweenDescr Tracing::To(korrin::Transform& follower, korrin::Transform& source) {
  auto* t = GameUtil::GetOrAddComponent<Tracing>(follower.sceneObject());
  // Must come before PrepareConstraint, which copies the source into slot 0.
  t->source = &source;
  t->PrepareConstraint();
  return TweenExtSystem::TweenWeight(*t->posConstraint, 1);
}

void Tracing::PrepareConstraint() {
  if (!posConstraint) posConstraint = GameUtil::GetOrAddComponent<korrin::PositionConstraint>(sceneObject());
  korrin::PositionConstraint& pc = *posConstraint;
  pc.SetEnabled(true);
  pc.SetTranslationAtRest(transform().position());
  if (pc.sourceCount() == 0) pc.AddSource({});
  pc.SetSource(0, {source, 1});
  // An object that flew a curve before carries more sources: they would pull it off the source.
  for (int i = 1; i < pc.sourceCount(); ++i) pc.SetSource(i, {pc.GetSource(i).sourceTransform, 0});
  // Starts without any pull; the tween returned by To raises this weight to 1.
  pc.SetWeight(0);
  pc.SetLocked(true);
  pc.SetConstraintActive(true);
}

// --- ThrowMotion ---

float ThrowMotion::Duration() const {
  const float v = 2 * height / timeToHeight;
  const float a = -v / timeToHeight;
  const float fall = std::fmax(height - dropMaxDistance(), 0.0f);
  return timeToHeight + std::sqrt(2 * fall / -a);
}

void ThrowMotion::Play() {
  const Vec3 start = transform().position();
  const Vec3 end = start + offset;
  // An end above the peak would give no real fall: peak at the end height instead.
  const float peak = std::fmax(height, dropMaxDistance());
  const float v = 2 * peak / timeToHeight;
  const float a = -v / timeToHeight;
  const float duration = timeToHeight + std::sqrt(2 * (peak - dropMaxDistance()) / -a);
  korrin::Ref<korrin::Transform> t = &transform();
  auto d = TweenExt::Tween(*this, 0.0f, 1.0f)
               .setEase(tweenType)
               .setDuration(duration)
               .setOnUpdate([t, start, end, v, a, duration](float k) {
                 korrin::Transform* tf = t.get();
                 if (!tf) return;
                 // Height and ground position both follow k, so an easing changes the speed along
                 // the parabola but not its shape.
                 const float tau = duration * k;
                 const Vec3 flat = Vec3::Lerp(start, end, k);
                 // Only x and z come from the straight line; y is start.y + v*tau + a*tau²/2,
                 // which reaches start.y + offset.y at k = 1.
                 tf->SetPosition({flat.x, start.y + v * tau + a * tau * tau * 0.5f, flat.z});
               });
  TweenExt::setTweenId(d, mainTween);
}

// --- LerpPoint ---

float LerpPoint::maxY() const { return std::fmax(startPos->position().y, endPos->position().y); }
float LerpPoint::minY() const { return std::fmin(startPos->position().y, endPos->position().y); }

void LerpPoint::OnUpdate() {
  if (!updating) return;
  midPos = Vec3::Lerp(startPos->position(), endPos->position(), lerpValue);
  // Replaces the interpolated y, so height does not depend on which end is higher: ends at 10 and
  // 0 with lerpValue2 0.6 give 4.
  midPos.y = korrin::mathf::Lerp(maxY(), minY(), lerpValue2);
  // velocitySpring carries the spring's speed from one frame to the next.
  transform().SetPosition(korrin::TweenSmooth::spring(transform().position(), midPos, velocitySpring, 1, -1, -1, 2, 0.5f));
}

// --- InstantiateChildren ---

void InstantiateChildren::SetCount(int value) {
  count = value;
  Rebuild();
}

void InstantiateChildren::Rebuild() {
  korrin::SceneObject* tmpl = templateObject.get();
  if (!tmpl) return;
  korrin::Transform& self = transform();
  const int have = static_cast<int>(self.childCount());
  // Counts every child, including ones not made from the template. Count 5 with 3 children adds 2.
  const int d = count - have;
  if (d > 0) {
    for (int i = 0; i < d; ++i) korrin::Instantiate(*tmpl, &self);
  } else if (korrin::Application::isPlaying()) {
    // Going down from the last index keeps the first children: count 2 of 5 destroys 4, 3 and 2. A
    // negative count stops at index 0.
    for (int i = have - 1; i >= std::max(count, 0); --i) korrin::Destroy(&self.GetChild(i)->sceneObject());
  }
  validating = false;
}

// --- PlaceOnSpline ---

void PlaceOnSpline::UpdateGap() {
  if (fillSpline) {
    float length = static_cast<float>(tracer->CalculateLength(0, 1));
    // A row of n points has n - 1 gaps: length 12 with 5 points gives 3. A single point skips the
    // division by zero.
    if (count.z > 1) length /= (count.z - 1);
    gap = {gapVec2.x, gapVec2.y, length};
  } else {
    gap = gapVec3;
  }
}

void PlaceOnSpline::UpdateChildren() {
  korrin::Transform& self = transform();
  const int cz = std::max(1, static_cast<int>(count.z));
  const int cy = std::max(1, static_cast<int>(count.y));
  const int cx = std::max(1, static_cast<int>(count.x));
  const korrin::SplineTracer& tr = *tracer;
  korrin::SplineSample sample;
  for (int i = 0; i < static_cast<int>(self.childCount()); ++i) {
    korrin::Transform& child = *self.GetChild(i);
    // The index runs along the spline first, then y, then x. In a 5 x 5 x 5 grid child 37 gets k
    // 2, row 7, gy 2 and gx 1.
    const int k = i % cz;
    const double percent = tr.Travel(0.0, static_cast<double>(gap.z) * k, korrin::TravelDirection::Forward);
    const int row = i / cz;
    const int gy = row % cy;
    // Children beyond the grid are held in the last x column: child 125 would get gx 5 and gets 4.
    const int gx = std::min(row / cy, cx - 1);
    tr.Evaluate(percent, sample);
    child.SetRotation(sample.rotation * rotationOffset());
    child.SetPosition(sample.position);
    // The offset is in the child's own axes, so its rotation and spline position must be set
    // first.
    child.SetPosition(child.TransformPoint({positionOffset.x + gx * gap.x, positionOffset.y + gy * gap.y, 0}));
  }
}

void PlaceOnSpline::OnValidate() {
  if (korrin::Application::isPlaying()) return;
  UpdateGap();
  for (float* c : {&count.x, &count.y, &count.z}) *c = std::fmax(1.0f, std::nearbyint(*c));
  if (auto* children = sceneObject().GetComponent<InstantiateChildren>()) {
    children->validating = true;
    children->count = static_cast<int>(count.x * count.y * count.z);
    children->Rebuild();
  }
  // Runs after the rebuild so that new copies are placed too.
  UpdateChildren();
}
