/*
 * Flies the bullet along its own copy of the previewed path, so aiming again cannot bend a flight.
 * StartMoving places the follower, starts the speed ramp and enables the component, which
 * subscribes to the follower's end event. onEndReached undoes this, hands the bullet to the player
 * and announces the return.
 */
#include "game/turn/PlayerBullet.hpp"

#include "effects/ScreenShake.hpp"
#include "events/TweenExt.hpp"
#include "game/turn/KorrinPlayer.hpp"
#include "game/turn/PlayerBulletCollider.hpp"
#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/spline/spline.hpp"
#include "korrin/spline/spline_follower.hpp"

void PlayerBullet::Show() {
  korrin::Transform& rest = *restPos;
  transform().SetLocalPositionAndRotation(rest.localPosition(), rest.localRotation());
}

// Null between flights, because the copy is kept inactive then; PlayerBulletCollider relies on
// this to stop sweeping.
korrin::Spline* PlayerBullet::flightPath() const {
  korrin::SceneObject* o = flightPath_.get();
  return o && o->activeSelf() && !o->markedForDestroy() ? o->GetComponent<korrin::Spline>() : nullptr;
}

// The first launch copies the preview's object; later ones rewrite that copy in place (its point
// buffers keep their size), so a launch allocates nothing once warm. A preview with triggers is
// copied anew, as copying triggers allocates anyway.
korrin::Spline& PlayerBullet::TakeFlightPath(const korrin::Spline& preview) {
  korrin::SceneObject* o = flightPath_.get();
  if (o && !o->markedForDestroy() && preview.triggers().empty()) {
    if (korrin::Spline* path = o->GetComponent<korrin::Spline>()) {
      const korrin::Transform& from = preview.transform();
      korrin::Transform& to = o->transform();
      to.SetPositionAndRotation(from.position(), from.rotation());
      // The world scale goes in as local scale, which matches the preview only as long as the copy
      // has no scaled parent.
      to.SetLocalScale(from.lossyScale());
      path->ClearTriggers();
      path->SetMode(preview.mode());
      path->SetClosed(preview.closed());
      path->SetSamplesPerSegment(preview.samplesPerSegment());
      path->SetSpace(preview.space());
      path->SetPoints(preview.points(), preview.space());
      o->SetActive(true);
      return *path;
    }
  }
  if (o) korrin::Destroy(o);
  korrin::SceneObject* copy = korrin::Instantiate(preview.sceneObject());
  copy->SetName("Flight Path");
  flightPath_ = copy;
  return copy->RequireComponent<korrin::Spline>();
}

void PlayerBullet::StartMoving() {
  korrin::SplineFollower& f = *follower;
  korrin::Spline& path = TakeFlightPath(*player->spline);
  // The path must be rebuilt before Project measures the bullet's position on it.
  path.Rebuild(true);
  f.SetSpline(&path);
  f.Rebuild();
  launchPercent_ = path.Project(transform().position());
  // launchPercent_ counts along the whole spline, where the collider's sweep begins, while the
  // follower counts along its clip, hence the conversion.
  f.SetPercent(f.SplineToClip(launchPercent_), false);
  f.SetEnabled(true);
  f.follow = true;
  if (korrin::ParticleEmitter* jet = jetVFX.get()) jet->Play();
  InitSpeed();
  SetEnabled(true);
}

void PlayerBullet::SetSpeed(float speed) {
  if (korrin::SplineFollower* f = follower.get()) f->followSpeed = speed;
}

void PlayerBullet::InitSpeed() {
  // Sets the starting speed at once, so the follower does not move at the last flight's speed
  // until the tween first updates.
  SetSpeed(initSpeedRange.x);
  korrin::Ref<PlayerBullet> self = this;
  TweenExt::setTweenId(TweenExt::Tween(*this, initSpeedRange.x, initSpeedRange.y)
                           .setDuration(initSpeedTime)
                           .setEase(korrin::TweenEase::InCubic)
                           .setOnUpdate([self](float v) {
                             if (PlayerBullet* b = self.get()) b->SetSpeed(v);
                           })
                           .setOnComplete([self] {
                             if (PlayerBullet* b = self.get()) b->AccerateSpeed();
                           }),
                       speedTween);
}

// Second ramp, started when the first completes. Nothing is chained after it, so the speed then
// stays at accerateSpeedRange.y.
void PlayerBullet::AccerateSpeed() {
  korrin::Ref<PlayerBullet> self = this;
  TweenExt::setTweenId(TweenExt::Tween(*this, accerateSpeedRange.x, accerateSpeedRange.y)
                           .setDuration(accerateSpeedTime)
                           .setOnUpdate([self](float v) {
                             if (PlayerBullet* b = self.get()) b->SetSpeed(v);
                           }),
                       speedTween);
}

void PlayerBullet::OnEnable() {
  // A token of 0 means not subscribed, so the listener is never added twice. It captures `this`
  // directly, which is why OnDisable has to remove it.
  if (korrin::SplineFollower* f = follower.get(); f && endToken_ == 0) {
    endToken_ = f->onEndReached.Add([this](double percent) { onEndReached(percent); });
  }
}

void PlayerBullet::OnDisable() {
  if (korrin::SplineFollower* f = follower.get(); f && endToken_ != 0) f->onEndReached.Remove(endToken_);
  endToken_ = 0;
}

void PlayerBullet::onEndReached(double) {
  // The last stretch of the path is looked at before anything announces the return.
  if (PlayerBulletCollider* r = relay.get()) r->SweepTo(1.0);
  ScreenShake::LightShake();
  korrin::SplineFollower& f = *follower;
  f.SetEnabled(false);
  f.follow = false;
  SetEnabled(false);
  if (korrin::ParticleEmitter* jet = jetVFX.get()) jet->Stop();
  // CatchBullet reads where the bullet ended, so it has to run before Show puts the bullet back at
  // its rest pose.
  player->CatchBullet(transform());
  Show();
  // Kept for the next launch, out of the scene's active objects until then.
  if (korrin::SceneObject* path = flightPath_.get()) path->SetActive(false);
  // Sent last: the collider's object switches itself off on this event, and by then the sweep is
  // finished and the bullet is at rest.
  TweenExt::Dispatch(*this, GameEvent::AllBulletReturned);
}
