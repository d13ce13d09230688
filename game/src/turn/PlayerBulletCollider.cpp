#include "game/turn/PlayerBulletCollider.hpp"

#include <algorithm>
#include <cmath>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin/spline/spline_follower.hpp"

using korrin::Vec3;

namespace {

// Where along a - b the distance to `c` first drops to `radius`, if it does; and whether it is
// still within `radius` at b. The distance to a convex shape along a line is convex, so the
// touching part of the leg is one interval: the minimum is found by golden-section search, its
// start by bisection.
struct Touch {
  bool touches = false;
  float start = 0;  // 0..1 along the leg
  bool atEnd = false;
};

constexpr float kSlack = 1e-5f;  // measurement noise on a tangent touch

float Distance(const korrin::Collider& c, const Vec3& p) { return Vec3::Distance(c.ClosestPoint(p), p); }

Touch Measure(const korrin::Collider& c, const Vec3& a, const Vec3& b, float radius) {
  Touch t;
  const float limit = radius + kSlack;
  auto at = [&](float u) { return Distance(c, Vec3::Lerp(a, b, u)); };
  const float d0 = at(0), d1 = at(1);
  float best = 0, bestD = d0;
  if (d1 < bestD) best = 1, bestD = d1;
  if (bestD > limit) {
    constexpr float kRatio = 0.381966f;
    float lo = 0, hi = 1;
    float m1 = lo + kRatio * (hi - lo), m2 = hi - kRatio * (hi - lo);
    float f1 = at(m1), f2 = at(m2);
    for (int i = 0; i < 40 && bestD > limit; ++i) {
      if (f1 < f2) {
        hi = m2, m2 = m1, f2 = f1;
        m1 = lo + kRatio * (hi - lo), f1 = at(m1);
      } else {
        lo = m1, m1 = m2, f1 = f2;
        m2 = hi - kRatio * (hi - lo), f2 = at(m2);
      }
      if (f1 < bestD) best = m1, bestD = f1;
      if (f2 < bestD) best = m2, bestD = f2;
    }
    if (bestD > limit) return t;
  }
  t.touches = true;
  t.atEnd = d1 <= limit;
  if (d0 <= limit) return t;
  float lo = 0, hi = best;  // d(lo) > limit >= d(hi)
  for (int i = 0; i < 32; ++i) {
    const float mid = 0.5f * (lo + hi);
    (at(mid) > limit ? lo : hi) = mid;
  }
  t.start = hi;
  return t;
}

bool Contains(const korrin::ObjectId* ids, int count, korrin::ObjectId id) {
  return std::find(ids, ids + count, id) != ids + count;
}

}  // namespace

void PlayerBulletCollider::OnCreate() {
  FindBullet();
  // The listeners belong to the object and act on it; they reach it through its id.
  korrin::Ref<korrin::SceneObject> self = &sceneObject();
  TweenExt::Add(*this, GameEvent::AllBulletReturned, [self] {
    if (korrin::SceneObject* o = self.get()) o->SetActive(false);
  });
  TweenExt::Add(*this, GameEvent::TurnStart, [self] {
    if (korrin::SceneObject* o = self.get()) o->SetActive(true);
  });
}

void PlayerBulletCollider::FindBullet() {
  if (!playerBullet.get()) playerBullet = GetComponentInParent<PlayerBullet>(true);
  if (PlayerBullet* b = playerBullet.get()) b->relay = this;
}

void PlayerBulletCollider::OnEnable() {
  swept_ = -1;
  touchingCount_ = 0;
}

void PlayerBulletCollider::OnStart() { FindBullet(); }

void PlayerBulletCollider::OnUpdate() { SweepToFollower(); }

void PlayerBulletCollider::OnFixedUpdate() { SweepToFollower(); }

void PlayerBulletCollider::OnContactBegin(const korrin::Contact& contact) {
  // Only the contacts found along the path count; the physics world's would count twice.
  if (!delivering_) return;
  korrin::SceneObject* other = contact.otherObject();
  if (!other || !other->CompareTag("Enemy")) return;
  if (Enemy* enemy = other->GetComponent<Enemy>()) enemy->Hit(playerBullet);
}

float PlayerBulletCollider::Radius() const {
  const auto* sphere = GetComponent<korrin::SphereCollider>();
  if (!sphere) return 0;
  const Vec3 s = transform().lossyScale();
  return sphere->radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

void PlayerBulletCollider::SweepToFollower() {
  PlayerBullet* bullet = playerBullet.get();
  if (!bullet || !bullet->flightPath()) return;
  korrin::SplineFollower* follower = bullet->follower.get();
  if (!follower) return;
  SweepTo(follower->ClipToSpline(follower->percent()));
}

void PlayerBulletCollider::SweepTo(double percent) {
  if (!isActiveAndEnabled()) return;
  PlayerBullet* bullet = playerBullet.get();
  korrin::Spline* path = bullet ? bullet->flightPath() : nullptr;
  if (!path) return;
  const int n = path->pointCount();
  if (swept_ < 0) {
    // The first look starts where the flight began, also when the projectile has moved on before
    // it (a frame without a physics step); a block touched there begins a contact.
    swept_ = bullet->launchPercent();
    const Vec3 p = path->EvaluatePosition(swept_);
    SweepPiece(p, p);
  }
  if (percent <= swept_) return;
  for (int i = 0; i + 1 < n; ++i) {
    const double q0 = path->GetPointPercent(i), q1 = path->GetPointPercent(i + 1);
    if (q1 <= swept_ || q1 <= q0) continue;  // behind us, or a corner (two points at one hit)
    if (q0 >= percent) break;
    const double from = std::max(q0, swept_), to = std::min(q1, percent);
    if (to <= from) continue;
    SweepLeg(path->EvaluatePosition(from), path->EvaluatePosition(to));
    swept_ = to;
    if (!isActiveAndEnabled()) return;
  }
  swept_ = std::max(swept_, percent);
}

void PlayerBulletCollider::SweepLeg(const Vec3& a, const Vec3& b) {
  // Pieces of at most kPiece, so one overlap query holds every collider near a piece; a piece
  // whose query still fills up is halved.
  const float length = Vec3::Distance(a, b);
  const int pieces = std::max(1, static_cast<int>(std::ceil(length / kPiece)));
  for (int i = 0; i < pieces && isActiveAndEnabled(); ++i)
    SweepPiece(Vec3::Lerp(a, b, float(i) / pieces), i + 1 == pieces ? b : Vec3::Lerp(a, b, float(i + 1) / pieces));
}

void PlayerBulletCollider::SweepPiece(const Vec3& a, const Vec3& b) {
  const float radius = Radius();
  const Vec3 mid = (a + b) * 0.5f;
  const float reach = Vec3::Distance(a, b) * 0.5f + radius + 1e-3f;
  const int found = korrin::Physics::OverlapSphere(mid, reach, std::span<korrin::Collider*>(candidates_), contactMask);
  if (found == kMaxCandidates && Vec3::Distance(a, b) > 1e-3f) {
    SweepPiece(a, mid);
    if (isActiveAndEnabled()) SweepPiece(mid, b);
    return;
  }
  const Vec3 dir = (b - a).Normalized();
  nextCount_ = 0;
  // Touches in the order they begin along the leg.
  struct Begin {
    korrin::Ref<korrin::Collider> collider;
    float start;
  };
  std::array<Begin, kMaxCandidates> begins{};
  int beginCount = 0;
  for (int i = 0; i < found; ++i) {
    korrin::Collider* c = candidates_[i];
    if (!c || &c->sceneObject() == &sceneObject()) continue;
    const Touch t = Measure(*c, a, b, radius);
    if (!t.touches) continue;
    const korrin::ObjectId id = c->id();
    if (t.atEnd && nextCount_ < kMaxTouching) next_[nextCount_++] = id;
    // Touching where this stretch starts and already touching before: the same contact goes on.
    if (t.start == 0 && Contains(touching_.data(), touchingCount_, id)) continue;
    begins[beginCount++] = {c, t.start};
  }
  std::sort(begins.begin(), begins.begin() + beginCount, [](const Begin& x, const Begin& y) { return x.start < y.start; });
  touching_ = next_;
  touchingCount_ = nextCount_;
  for (int i = 0; i < beginCount; ++i) {
    korrin::Collider* c = begins[i].collider.get();
    if (!c || c->markedForDestroy()) continue;
    Deliver(*c, Vec3::Lerp(a, b, begins[i].start), dir);
    if (!isActiveAndEnabled()) return;
  }
}

void PlayerBulletCollider::Deliver(korrin::Collider& other, const Vec3& ballPos, const Vec3& direction) {
  const Vec3 surface = other.ClosestPoint(ballPos);
  Vec3 normal = ballPos - surface;
  normal = normal.SqrMagnitude() > 1e-12f ? normal.Normalized() : -direction;
  float speed = 0;
  if (PlayerBullet* b = playerBullet.get(); b && b->follower.get()) speed = b->follower->followSpeed;

  korrin::Contact mine;
  mine.thisCollider = GetComponent<korrin::Collider>();
  mine.collider = &other;
  mine.sceneObject = &other.sceneObject();
  mine.rigidBody = other.attachedRigidBody();
  mine.point = surface;
  mine.normal = normal;
  mine.relativeVelocity = direction * speed;
  mine.trigger = true;

  korrin::Contact theirs = mine;
  theirs.thisCollider = &other;
  theirs.collider = mine.thisCollider;
  theirs.sceneObject = &sceneObject();
  theirs.rigidBody = GetComponentInParent<korrin::RigidBody>();
  theirs.normal = -normal;
  theirs.relativeVelocity = -mine.relativeVelocity;

  auto tell = [](korrin::SceneObject& o, const korrin::Contact& c) {
    const auto& list = o.components();
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
      korrin::Component* comp = list[i].get();
      if (!comp || !comp->isActiveAndEnabled()) continue;
      korrin::Engine::Guard(comp, "OnContactBegin", [&] { comp->OnContactBegin(c); });
    }
  };
  korrin::Ref<korrin::SceneObject> otherObject = &other.sceneObject();
  delivering_ = true;
  tell(sceneObject(), mine);
  delivering_ = false;
  if (korrin::SceneObject* o = otherObject.get(); o && !o->markedForDestroy()) tell(*o, theirs);
}
