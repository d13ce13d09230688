/*
 * Moves the camera agent by setting its position only, either on each update from a followed
 * transform plus an offset, or on request by a jump or an eased tween. The static calls
 * dereference the instance without a check, so a manager must have been created first.
 */
#include "game/gameplay/CameraManager.hpp"

#include "events/TweenExt.hpp"

using korrin::Vec3;

void CameraManager::OnCreate() {
  CameraManager* older = instance.get();
  // The newest manager wins: an older one is destroyed before the instance points here.
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

void CameraManager::OnUpdate() {
  if (!followMode) return;
  cameraAgent->SetPosition(followTransform->position() + followOffset);
}

void CameraManager::Follow(korrin::Transform& body, Vec3 offset) {
  CameraManager& self = *instance;
  self.followTransform = &body;
  self.followOffset = offset;
  self.followMode = true;
}

void CameraManager::Freeze() {
  CameraManager& self = *instance;
  if (!self.followMode) return;
  self.followTransform = nullptr;
  self.followOffset = Vec3::zero();
  self.followMode = false;
}

void CameraManager::HardLookAt(Vec3 pos) { instance->cameraAgent->SetPosition(pos); }

void CameraManager::SmoothLookAt(Vec3 pos, float time) {
  CameraManager& self = *instance;
  TweenExt::setTweenId(TweenExt::TweenPos(*self.cameraAgent, pos, time).setEase(korrin::TweenEase::InOutQuad),
                       self.smoothTween);
}
