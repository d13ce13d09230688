/*
 * Turns the player towards the aim target, traces the bouncing path ahead and catches the bullet
 * when it comes back. Preview follows the player's forward direction, so UpdateAim has to run
 * before it. The path it leaves in the spline is the one the bullet copies on Launch.
 */
#include "game/turn/KorrinPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "effects/Vibrator.hpp"
#include "events/TweenExt.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/probes/SphereCast.hpp"
#include "game/turn/PlayerBullet.hpp"
#include "korrin/core/scene_object.hpp"

using korrin::Vec3;

void KorrinPlayer::OnCreate() {
  SizeBuffers();
  korrin::Ref<KorrinPlayer> self = this;
  TweenExt::Add(*this, GameEvent::PlayerHurt, [self] {
    KorrinPlayer* p = self.get();
    if (!p) return;
    // Always "-1", whatever the damage.
    UIFigureManager::PlayDelta(p->transform().position(), 1);
    p->vibrator->Shake();
  });
}

void KorrinPlayer::SizeBuffers() {
  points_.reserve(kMaxPoints);
  korrin::Spline* s = spline.get();
  if (!s) return;
  // Build the longest path once; the spline keeps its buffers when the path is shorter again.
  const korrin::Vec3 at = s->transform().position();
  // points_ briefly holds the spline's own points, which are put back in their original space
  // below.
  points_.assign(s->points().begin(), s->points().end());
  const korrin::SplineSpace space = s->space();
  std::vector<korrin::SplinePoint> longest;
  longest.reserve(kMaxPoints);
  for (int i = 0; i < kMaxPoints; ++i) longest.emplace_back(at + Vec3{0, 0, static_cast<float>(i)});
  s->SetPoints(longest, korrin::SplineSpace::World);
  s->Rebuild(true);
  s->SetPoints(points_, space);
  s->Rebuild(true);
  points_.clear();
}

void KorrinPlayer::UpdateAim(korrin::Transform& target) { transform().LookAt(target); }

void KorrinPlayer::ShowAim() {
  lines->SetActive(true);
  bullet->Show();
}

// Each hit adds two points on one spot, one with the incoming and one with the outgoing direction,
// which makes a sharp corner. The path ends at a hit that is neither obstacle nor enemy, at a cast
// that misses, or at the bounce limit.
void KorrinPlayer::Preview() {
  SphereCast& cast = *sphereCast;
  korrin::Spline& path = *spline;
  const Vec3 origin = cast.transform().position();
  points_.clear();
  points_.emplace_back(origin);
  cast.CastOne(origin, transform().forward());
  lastReflections_ = 0;
  while (cast.hitSomething) {
    const Vec3 hit = cast.hitPos();
    points_.emplace_back(hit, cast.lastDirection);
    points_.emplace_back(hit, cast.relectDirection());
    if (!cast.CompareHitResult("Obstacle") && !cast.CompareHitResult("Enemy")) break;
    // Checked after the hit is stored, so the last hit still ends the path: a limit of 2 would
    // allow 3 hits and 1 + 3 * 2 = 7 points.
    if (lastReflections_ == kMaxReflections) break;
    ++lastReflections_;
    cast.CastReflect();
  }
  path.SetPoints(points_, korrin::SplineSpace::World);
  path.Rebuild(true);
}

void KorrinPlayer::Launch() {
  lines->SetActive(false);
  bullet->StartMoving();
}

void KorrinPlayer::Rock(float degrees) {
  TweenExt::LeanRotateAroundLocal(transform(), Vec3::up(), degrees, kRockTime)
      .setLoopPingPong(1)
      .setEase(korrin::TweenEase::OutCirc);
}

void KorrinPlayer::CatchBullet(korrin::Transform& bulletTF) {
  korrin::Transform& t = transform();
  t.LookAt(t.position() + Vec3::forward());
  const Vec3 pos = t.position();
  const float bulletX = bulletTF.position().x;
  const float dx = bulletX - pos.x;
  const float m = std::min(std::fabs(dx), 1.0f);
  const float u = dx > 0 ? 1.0f : (dx < 0 ? -1.0f : 0.0f);
  // Jumps to within one unit of the bullet, then slides the rest. From x 0 to a bullet at 3 the
  // player is set to 2 and slides 1; for a bullet at 0.4 it stays at 0 and slides 0.4.
  t.SetPosition({bulletX - m * u, pos.y, pos.z});
  TweenExt::setTweenId(TweenExt::TweenPosBy(t, {m * u, 0, 0}, kCatchTime).setEase(korrin::TweenEase::OutCubic),
                       pushBackTween);
  Rock(dx > 0 ? kRockAngle : -kRockAngle);
}

void KorrinPlayer::TweenPushBack() {
  korrin::Transform& t = transform();
  TweenExt::setTweenId(TweenExt::TweenPos(t, t.position() - t.forward(), kCatchTime).setEase(korrin::TweenEase::OutCubic),
                       pushBackTween);
  Rock(kRockAngle);
}
