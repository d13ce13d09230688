#include "game/bot/KorrinBot.hpp"

#include <algorithm>
#include <cmath>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/probes/RayCast.hpp"
#include "game/probes/SphereCast.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/KorrinRotateInput.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "game/turn/PlayerBulletCollider.hpp"
#include "input/Drag.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/time.hpp"
#include "korrin/physics/collider.hpp"

using korrin::Vec3;

namespace {

// Weights of the score. A block's points count `1 + kNearWeight / (1 + rows)` each, rows being
// how many steps it is from the player's row; a kill adds kKillWeight points' worth, and a kill
// of a block that would attack in this enemy phase kFrontKill per point of its fire power.
constexpr float kNearWeight = 8.0f;
constexpr float kKillWeight = 2.0f;
constexpr float kFrontKill = 12.0f;
constexpr float kFirePowerWeight = 0.5f;
// Points off a block that attacks this turn and survives are wasted: it is gone after its attack.
constexpr float kWastedShare = 0.1f;
// Tie-breaks: any touch at all, then nearness of the path to a block.
constexpr float kTouchValue = 1e-3f;
constexpr float kNearnessValue = 1e-2f;
// A neighbour's worse score pulls a candidate down by this share, so a grazing shot that works
// only at one exact aim loses to a broad one.
constexpr float kNeighbourShare = 0.1f;
// Per lost try, how far below the best score a retry may still pick an aim, as a share of it.
constexpr float kRetrySpread = 0.08f;
constexpr float kEdge = 1e-4f;

// Where the segment a-b runs inside the centred box of half size `half` (0..1 along the segment).
struct Span {
  bool inside = false;
  float from = 0, to = 0;
};

Span SegmentInBox(const Vec3& a, const Vec3& b, const Vec3& half) {
  float from = 0, to = 1;
  const float start[3] = {a.x, a.y, a.z};
  const float delta[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float h[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(delta[i]) < 1e-9f) {
      if (start[i] < -h[i] || start[i] > h[i]) return {};
      continue;
    }
    float t0 = (-h[i] - start[i]) / delta[i], t1 = (h[i] - start[i]) / delta[i];
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    if (from > to) return {};
  }
  return {true, from, to};
}

// Whether the sphere comes within reach of the box itself somewhere on the span: the inflated box
// has square corners where the sphere's reach is round.
bool ReachesBox(const Vec3& a, const Vec3& b, const Span& span, const Vec3& half, float radius) {
  auto distance = [&](float t) {
    const Vec3 p = Vec3::LerpUnclamped(a, b, t);
    const Vec3 outside{std::max(std::fabs(p.x) - half.x, 0.0f), std::max(std::fabs(p.y) - half.y, 0.0f),
                       std::max(std::fabs(p.z) - half.z, 0.0f)};
    return outside.Magnitude();
  };
  // The distance to a box along a line is convex: a ternary search finds its least value.
  float lo = span.from, hi = span.to;
  for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
    const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(m1) < distance(m2)) hi = m2;
    else lo = m1;
  }
  return distance(0.5f * (lo + hi)) <= radius + 1e-5f;
}

float SegmentPointDistance(const Vec3& a, const Vec3& b, const Vec3& p) {
  const Vec3 ab = b - a;
  const float len2 = ab.SqrMagnitude();
  const float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return Vec3::Distance(a + ab * t, p);
}

}  // namespace

void KorrinBot::OnCreate() {
  blocks_.reserve(64);
  savedPoints_.reserve(KorrinPlayer::kMaxPoints);
  korrin::Ref<KorrinBot> self = this;
  TweenExt::Add(*this, GameEvent::TurnStart, [self] {
    if (KorrinBot* b = self.get()) ++b->shots_;
  });
  TweenExt::Add(*this, GameEvent::LevelComplete, [self] {
    if (KorrinBot* b = self.get()) b->outcome_ = Outcome::Won;
  });
  TweenExt::Add(*this, GameEvent::LevelFail, [self] {
    if (KorrinBot* b = self.get(); b && b->outcome_ == Outcome::Playing) b->outcome_ = Outcome::Lost;
  });
}

void KorrinBot::OnStart() { FindParts(); }

bool KorrinBot::FindParts() {
  if (!aimInput_.get()) aimInput_ = korrin::FindFirstOfType<KorrinRotateInput>(true);
  KorrinRotateInput* in = aimInput_.get();
  if (!in) return false;
  player_ = in->korrinPlayer;
  KorrinPlayer* p = player_.get();
  if (!p) return false;
  if (PlayerBullet* bullet = p->bullet.get()) {
    if (PlayerBulletCollider* relay = bullet->relay.get()) {
      contactMask_ = relay->contactMask;
      if (const auto* sphere = relay->GetComponent<korrin::SphereCollider>()) {
        const Vec3 s = relay->transform().lossyScale();
        ballRadius_ = sphere->radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
      }
    }
  }
  return true;
}

bool KorrinBot::AimReady() {
  KorrinRotateInput* in = aimInput_.get();
  KorrinPlayer* p = player_.get();
  if (!in || !p || !in->isActiveAndEnabled()) return false;
  if (korrin::Input::Current().GetPointer()) return false;
  if (PlayerBullet* b = p->bullet.get(); b && b->flightPath()) return false;
  // Blocks still stepping or attacking have their colliders off: the preview would not see them.
  if (EnemyManager* m = EnemyManager::instance.get(); m && waitedForBlocks_ < shotWaitLimit) {
    for (const korrin::Ref<Enemy>& r : m->enemies) {
      Enemy* e = r.get();
      if (!e) continue;
      const korrin::Collider* c = e->GetComponent<korrin::Collider>();
      if (e->isAttacking() || (c && !c->enabled())) {
        waitedForBlocks_ += korrin::Time::deltaTime();
        return false;
      }
    }
  }
  return true;
}

void KorrinBot::SnapshotBlocks() {
  blocks_.clear();
  EnemyManager* m = EnemyManager::instance.get();
  KorrinPlayer* p = player_.get();
  if (!m || !p) return;
  const float playerZ = p->transform().position().z;
  for (const korrin::Ref<Enemy>& r : m->enemies) {
    Enemy* e = r.get();
    if (!e || e->isAttacking() || e->health <= 0) continue;
    if (!korrin::MaskHasLayer(contactMask_, e->sceneObject().layer())) continue;
    const auto* box = e->GetComponent<korrin::BoxCollider>();
    if (!box || !box->enabled()) continue;
    Block b;
    b.enemy = e;
    const korrin::Transform& t = e->transform();
    b.worldToBox = korrin::Mat4::Translate(-box->center()) * t.worldToLocalMatrix();
    const Vec3 scale = t.lossyScale();
    b.boxHalf = box->size() * 0.5f;
    b.radius = ballRadius_ / std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z), 1e-6f});
    b.centre = t.TransformPoint(box->center());
    b.reach = (b.boxHalf * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)})).Magnitude() + ballRadius_;
    b.health = static_cast<int>(std::ceil(e->health));
    // Steps from the player's row: the look-ahead probe stands one step ahead of the block.
    float rows = 0;
    if (RayCast* probe = e->rayCast.get()) {
      const float aheadZ = probe->transform().position().z;
      const float pitch = t.position().z - aheadZ;
      if (pitch > 1e-4f) rows = std::max(0.0f, std::round((aheadZ - playerZ) / pitch));
    }
    b.front = rows == 0;
    const float power = 1 + kFirePowerWeight * std::max(0.0f, e->firePower - 1);
    b.weight = (1 + kNearWeight / (1 + rows)) * power;
    b.killBonus = kKillWeight * b.weight + (b.front ? kFrontKill * e->firePower : 0);
    blocks_.push_back(b);
  }
}

void KorrinBot::SaveAim() {
  KorrinPlayer& p = *player_;
  savedTarget_ = aimInput_->target->localPosition();
  savedRotation_ = p.transform().rotation();
  const korrin::Spline& s = *p.spline;
  savedSpace_ = s.space();
  savedPoints_.assign(s.points().begin(), s.points().end());
  const SphereCast& cast = *p.sphereCast;
  savedHit_ = cast.hitSomething;
  savedHitResult_ = cast.hitResult;
  savedDirection_ = cast.lastDirection;
}

void KorrinBot::RestoreAim() {
  KorrinPlayer& p = *player_;
  aimInput_->target->SetLocalPosition(savedTarget_);
  p.transform().SetRotation(savedRotation_);
  korrin::Spline& s = *p.spline;
  s.SetPoints(savedPoints_, savedSpace_);
  s.Rebuild(true);
  SphereCast& cast = *p.sphereCast;
  cast.hitSomething = savedHit_;
  cast.hitResult = savedHitResult_;
  cast.lastDirection = savedDirection_;
}

void KorrinBot::PreviewAt(float aimX) {
  korrin::Transform& target = *aimInput_->target;
  const Vec3 local = target.localPosition();
  target.SetLocalPosition({aimX, local.y, local.z});
  KorrinPlayer& p = *player_;
  p.UpdateAim(target);
  p.Preview();
}

AimScore KorrinBot::ScorePath(float aimX) {
  PreviewAt(aimX);
  const korrin::Spline& path = *player_->spline;
  AimScore score;
  score.aimX = aimX;
  score.points = path.pointCount();
  for (Block& b : blocks_) {
    b.hits = 0;
    b.touchingAtEnd = false;
  }
  float nearest = 1e9f;
  int touches = 0;
  Vec3 a = path.pointCount() > 0 ? path.GetPoint(0).position : Vec3::zero();
  for (int i = 1; i < path.pointCount(); ++i) {
    const Vec3 b = path.GetPoint(i).position;
    if ((b - a).SqrMagnitude() < 1e-10f) continue;  // the two points of one hit
    for (Block& blk : blocks_) {
      // Most blocks are far from a leg: their bounding sphere settles it.
      const float distance = SegmentPointDistance(a, b, blk.centre);
      nearest = std::min(nearest, distance);
      bool touching = distance <= blk.reach;
      Span s;
      if (touching) {
        const Vec3 la = blk.worldToBox.MultiplyPoint3x4(a), lb = blk.worldToBox.MultiplyPoint3x4(b);
        s = SegmentInBox(la, lb, blk.boxHalf + Vec3::one() * blk.radius);
        touching = s.inside && ReachesBox(la, lb, s, blk.boxHalf, blk.radius);
      }
      if (!touching) {
        blk.touchingAtEnd = false;
        continue;
      }
      nearest = 0;
      // A touch going on from the previous leg (a bounce off this block or beside it) is one hit.
      if (!(s.from <= kEdge && blk.touchingAtEnd)) {
        ++blk.hits;
        ++touches;
      }
      blk.touchingAtEnd = s.to >= 1 - kEdge;
    }
    a = b;
  }
  for (const Block& blk : blocks_) {
    const int taken = std::min(blk.hits, blk.health);
    const bool killed = blk.hits >= blk.health;
    score.hits += taken;
    // A block that attacks this turn is gone afterwards: points off it count only with its kill.
    score.value += taken * blk.weight * (blk.front && !killed ? kWastedShare : 1.0f);
    if (killed) {
      ++score.kills;
      score.frontKills += blk.front;
      score.value += blk.killBonus;
    }
  }
  score.value += kTouchValue * touches;
  if (!blocks_.empty()) score.value -= kNearnessValue * std::min(nearest, 100.0f);
  return score;
}

AimScore KorrinBot::ScoreAim(float aimX) {
  AimScore s;
  s.aimX = aimX;
  if (!FindParts()) return s;
  SnapshotBlocks();
  SaveAim();
  s = ScorePath(aimX);
  const korrin::Vec2 range = aimInput_->targetRangeX;
  s.ratio = range.y > range.x ? std::clamp((aimX - range.x) / (range.y - range.x), 0.0f, 1.0f) : 0.5f;
  RestoreAim();
  return s;
}

AimScore KorrinBot::ChooseAim() {
  AimScore best;
  best.ratio = 0.5f;
  if (!FindParts()) return best;
  SnapshotBlocks();
  SaveAim();
  const korrin::Vec2 range = aimInput_->targetRangeX;
  const int n = std::max(2, candidates);
  scores_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float ratio = static_cast<float>(i) / static_cast<float>(n - 1);
    AimScore s = ScorePath(GameInput::Drag::MapToRange(ratio, range));
    s.ratio = ratio;
    scores_[static_cast<size_t>(i)] = s;
  }
  RestoreAim();
  values_.resize(static_cast<size_t>(n));
  float bestKey = -1e30f;
  for (int i = 0; i < n; ++i) {
    const float v = scores_[static_cast<size_t>(i)].value;
    const float left = i > 0 ? scores_[static_cast<size_t>(i - 1)].value : v;
    const float right = i + 1 < n ? scores_[static_cast<size_t>(i + 1)].value : v;
    const float key = v - kNeighbourShare * (v - std::min({v, left, right}));
    values_[static_cast<size_t>(i)] = key;
    // Ties go to the aim nearest the middle, the least drag.
    if (key > bestKey + 1e-6f ||
        (key > bestKey - 1e-6f && std::fabs(scores_[static_cast<size_t>(i)].ratio - 0.5f) < std::fabs(best.ratio - 0.5f))) {
      bestKey = std::max(bestKey, key);
      best = scores_[static_cast<size_t>(i)];
    }
  }
  if (attempt <= 0) return best;
  const float spread = kRetrySpread * static_cast<float>(std::min(attempt, 5)) * std::max(std::fabs(bestKey), 1.0f);
  nearBest_.clear();
  for (int i = 0; i < n; ++i)
    if (values_[static_cast<size_t>(i)] >= bestKey - spread) nearBest_.push_back(i);
  if (nearBest_.size() < 2) return best;
  const int pick = korrin::Random::Range(0, static_cast<int>(nearBest_.size()));
  return scores_[static_cast<size_t>(nearBest_[static_cast<size_t>(pick)])];
}

void KorrinBot::Press(const AimScore& choice) {
  GameInput::Drag& drag = *GameInput::Drag::instance();
  // An aim at an end of the range is dragged a little beyond it: the ratio clamps there.
  float goal = choice.ratio;
  if (goal <= 0) goal = -0.05f;
  if (goal >= 1) goal = 1.05f;
  const float w = static_cast<float>(korrin::Screen::width());
  const float d = (goal - drag.slideRatio.x) * w / std::max(drag.moveFactor, 1e-3f);
  const float y = static_cast<float>(korrin::Screen::height()) * pressHeight;
  // Centred on the screen, so both ends stay on it (a full sweep is under a screen width).
  from_ = {w * 0.5f - d * 0.5f, y};
  to_ = {from_.x + d, y};
  input->SetPointer(from_, true);
  dragFrame_ = 0;
  phase_ = Phase::Dragging;
}

void KorrinBot::OnUpdate() {
  if (!input) return;
  if (outcome_ != Outcome::Playing) {
    if (phase_ != Phase::Waiting) input->SetPointer(to_, false);
    phase_ = Phase::Waiting;
    return;
  }
  switch (phase_) {
    case Phase::Waiting:
      if (settleFrames_ > 0) {
        --settleFrames_;
        return;
      }
      if (!AimReady()) {
        readyFor_ = 0;
        return;
      }
      if (shotLimit > 0 && shots_ >= shotLimit) {
        outOfShots_ = true;
        return;
      }
      readyFor_ += korrin::Time::deltaTime();
      if (readyFor_ + 1e-6f < thinkTime) return;
      readyFor_ = 0;
      waitedForBlocks_ = 0;
      lastChoice_ = ChooseAim();
      Press(lastChoice_);
      return;
    case Phase::Dragging: {
      ++dragFrame_;
      const float t = std::min(1.0f, static_cast<float>(dragFrame_) / static_cast<float>(std::max(1, dragFrames)));
      input->SetPointer(korrin::Vec2::Lerp(from_, to_, t), true);
      if (t >= 1) phase_ = Phase::Releasing;
      return;
    }
    case Phase::Releasing:
      input->SetPointer(to_, false);
      phase_ = Phase::Waiting;
      // The release is read next frame, and the aim input switches off then.
      settleFrames_ = 2;
      return;
  }
}

void KorrinBot::OnDisable() {
  if (input && phase_ != Phase::Waiting) input->SetPointer(to_, false);
  phase_ = Phase::Waiting;
}
