/*
 * Poses virtual cameras, shakes them with timed impulses and hands the winning one to the main
 * camera. Components add themselves to CameraRigSystem when enabled and leave it when disabled,
 * and sources push impulses into it through Emit. Its LateUpdate then works in a fixed order:
 * expire impulses, pose cameras, work out what each listener feels, choose the live camera, step
 * the brains. Each stage reads what the one before it wrote, so reordering them would show stale
 * poses or shakes.
 */
#include <algorithm>
#include <cmath>

#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/time.hpp"
#include "korrin/render/camera.hpp"

namespace korrin {

namespace {

// Clamping first lets callers pass values outside 0 to 1, as the Rumble fades do. The slope is
// zero at both ends; 0.25 gives 0.0625 * 2.5 = 0.156.
float Smooth01(float t) {
  t = mathf::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

// Fraction of the remaining gap to close this frame for a damping time constant.
float DampFactor(float damping, float dt) {
  // A negative dt means snap, and testing damping here also avoids dividing by zero.
  if (dt < 0.0f || damping <= 0.0f) return 1.0f;
  // The exponential makes the result independent of the frame rate: two half steps leave the same
  // gap as one whole step. With dt equal to damping it closes 0.63 of the gap, and with dt 0 none.
  return 1.0f - std::exp(-dt / damping);
}

}  // namespace

// --- impulses -------------------------------------------------------------------------------

const char* ToString(ImpulseShape shape) {
  switch (shape) {
    case ImpulseShape::Bump: return "Bump";
    case ImpulseShape::Recoil: return "Recoil";
    case ImpulseShape::Explosion: return "Explosion";
    case ImpulseShape::Rumble: return "Rumble";
  }
  return "?";
}

ImpulseDefinition ImpulseDefinition::Light() {
  ImpulseDefinition d;
  d.shape = ImpulseShape::Bump;
  d.amplitude = 0.12f;
  d.duration = 0.2f;
  return d;
}

ImpulseDefinition ImpulseDefinition::Medium() {
  ImpulseDefinition d;
  d.shape = ImpulseShape::Recoil;
  d.amplitude = 0.3f;
  d.duration = 0.35f;
  return d;
}

// At the default 12 Hz, 0.6 seconds hold about seven swings along the direction.
ImpulseDefinition ImpulseDefinition::Heavy() {
  ImpulseDefinition d;
  d.shape = ImpulseShape::Explosion;
  d.amplitude = 0.6f;
  d.duration = 0.6f;
  return d;
}

// The result is a whole definition, so ApplyPreset also puts direction, radius, channels and clock
// choice back to their defaults. A value outside the enum gives Light.
ImpulseDefinition ImpulseDefinition::Preset(ImpulsePreset preset) {
  switch (preset) {
    case ImpulsePreset::Light: return Light();
    case ImpulsePreset::Medium: return Medium();
    case ImpulsePreset::Heavy: return Heavy();
  }
  return Light();
}

Vec3 ImpulseDefinition::Displacement(float seconds, Vec3 dir, Vec3 perp) const {
  // Written as a negation so that a NaN duration is refused along with zero and negative ones,
  // before the division. The upper bound gives an exact zero at the end, which the sines alone
  // would miss by rounding.
  if (!(duration > 0.0f) || seconds < 0.0f || seconds >= duration) return Vec3::zero();
  const float u = seconds / duration;
  const float a = amplitude;
  constexpr float kTwoPi = 2.0f * mathf::kPi;
  switch (shape) {
    case ImpulseShape::Bump: return dir * (a * std::sin(mathf::kPi * u));
    case ImpulseShape::Recoil: return dir * (a * std::exp(-4.0f * u) * (1.0f - u) * std::sin(4.0f * mathf::kPi * u));
    case ImpulseShape::Explosion: {
      const float f = frequency > 0.0f ? frequency : 12.0f;
      // The cubic fade is steep: halfway through, only an eighth of the amplitude is left.
      const float env = a * (1.0f - u) * (1.0f - u) * (1.0f - u);
      // The phase follows seconds rather than u, so a longer impulse has more swings, not slower
      // ones.
      const float w = kTwoPi * f * seconds;
      return dir * (env * std::sin(w)) + perp * (0.6f * env * std::sin(1.37f * w));
    }
    case ImpulseShape::Rumble: {
      const float f = frequency > 0.0f ? frequency : 8.0f;
      // Both fades rely on the clamp in Smooth01: `in` stays 1 after u = 0.15 and `out` stays 1
      // until u = 0.6. At u = 0.8 `out` is 0.5.
      const float in = Smooth01(u / 0.15f);
      const float out = 1.0f - Smooth01((u - 0.6f) / 0.4f);
      const float env = a * in * out;
      const float w = kTwoPi * f * seconds;
      // The phase offset makes the sine start away from zero, but env is 0 at the start, so there
      // is no jump.
      return dir * (env * std::sin(w)) + perp * (0.7f * env * std::sin(1.618f * w + 2.0f));
    }
  }
  return Vec3::zero();
}

void ImpulseSource::GenerateImpulse() {
  // Emit reads the strength from the vector's length, so direction (0, -2, 0) with amplitude 0.2
  // is sent as (0, -0.2, 0).
  GenerateImpulseAt(transform().position(), definition.direction.Normalized() * definition.amplitude);
}

void ImpulseSource::GenerateImpulse(Vec3 velocity) { GenerateImpulseAt(transform().position(), velocity); }

void ImpulseSource::GenerateImpulseAt(Vec3 position, Vec3 velocity) {
  CameraRigSystem::Current().Emit(definition, position, velocity);
}

void ImpulseListener::OnEnable() { CameraRigSystem::Current().Add(this); }
void ImpulseListener::OnDisable() {
  // Once removed, the rig no longer updates this value, so the last shake would otherwise stay in
  // it.
  offset_ = Vec3::zero();
  // GetSystem is used instead of Current(), which would create the rig just to leave it.
  if (auto* s = Engine::Current().GetSystem<CameraRigSystem>()) s->Remove(this);
}

// --- virtual cameras ------------------------------------------------------------------------

VirtualCamera::VirtualCamera(const VirtualCamera& other)
    : Component(other),
      follow(other.follow),
      lookAt(other.lookAt),
      followOffset(other.followOffset),
      lookAtOffset(other.lookAtOffset),
      lookAtDamping(other.lookAtDamping),
      lens(other.lens),
      priority_(other.priority_) {}

// Takes a new activation number even if the priority is unchanged, so setting 10 again on one of
// two cameras at 10 makes it win the tie.
void VirtualCamera::SetPriority(int priority) {
  priority_ = priority;
  activation_ = CameraRigSystem::Current().NextActivation();
}

void VirtualCamera::OnEnable() {
  CameraRigSystem& rig = CameraRigSystem::Current();
  activation_ = rig.NextActivation();
  rig.Add(this);
}

void VirtualCamera::OnDisable() {
  if (auto* s = Engine::Current().GetSystem<CameraRigSystem>()) s->Remove(this);
}

bool VirtualCamera::isLive() const {
  auto* s = Engine::Current().GetSystem<CameraRigSystem>();
  return s && s->IsLive(this);
}

void VirtualCamera::UpdatePose(float dt) {
  Transform& t = transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  if (Transform* target = lookAt.get()) {
    const Vec3 to = target->position() + lookAtOffset - pos;
    // With the target at the camera's own position there is no direction to look in, so the old
    // rotation stays.
    if (to.SqrMagnitude() > 1e-12f) {
      const Quat want = Quat::LookRotation(to);
      rot = Quat::Slerp(rot, want, DampFactor(lookAtDamping, dt));
    }
  }
  if (Transform* target = follow.get()) {
    Vec3 want;
    float damping = 0.0f;
    if (FramingTransposer* f = GetComponent<FramingTransposer>()) {
      // Uses the rotation just computed, damped or not, which is why the aim comes before the
      // body. Looking along +x at a target at the origin from distance 10, the camera belongs at
      // (-10, 0, 0).
      want = target->position() + f->trackedObjectOffset - (rot * Vec3::forward()) * f->cameraDistance;
      damping = f->damping;
    } else {
      want = target->position() + followOffset;
    }
    pos = Vec3::LerpUnclamped(pos, want, DampFactor(damping, dt));
  }
  t.SetPositionAndRotation(pos, rot);
}

// --- brain ----------------------------------------------------------------------------------

void CameraBrain::OnEnable() { CameraRigSystem::Current().Add(this); }
void CameraBrain::OnDisable() {
  if (auto* s = Engine::Current().GetSystem<CameraRigSystem>()) s->Remove(this);
}

void CameraBrain::Step(VirtualCamera* live, float dt) {
  if (!live) {
    // state_ and hasState_ are kept, so a camera that becomes live later can blend from the last
    // view shown.
    live_.reset();
    return;
  }
  CameraState target;
  target.position = live->transform().position();
  target.rotation = live->transform().rotation();
  target.lens = live->lens;
  if (ImpulseListener* l = live->GetComponent<ImpulseListener>(); l && l->isActiveAndEnabled())
    target.position += l->offset();

  if (live_.get() != live) {
    // A new live camera: blend from what the camera showed last.
    if (hasState_ && blendTime > 0.0f) {
      // state_ may itself be a mix from an unfinished blend, so a switch midway continues from the
      // view on screen without a jump.
      blendFrom_ = state_;
      blendLeft_ = blendTime;
    } else {
      blendLeft_ = 0.0f;
    }
    live_ = live;
  }
  if (blendLeft_ > 0.0f) {
    blendLeft_ = std::max(0.0f, blendLeft_ - std::max(dt, 0.0f));
    // With blendTime 2 and 1.5 seconds left, progress is 0.25 and k about 0.16. The target is read
    // anew each frame, so the blend follows a moving camera.
    const float k = Smooth01(1.0f - blendLeft_ / blendTime);
    state_.position = Vec3::Lerp(blendFrom_.position, target.position, k);
    state_.rotation = Quat::Slerp(blendFrom_.rotation, target.rotation, k);
    state_.lens.fieldOfView = mathf::Lerp(blendFrom_.lens.fieldOfView, target.lens.fieldOfView, k);
    state_.lens.nearClipPlane = mathf::Lerp(blendFrom_.lens.nearClipPlane, target.lens.nearClipPlane, k);
    state_.lens.farClipPlane = mathf::Lerp(blendFrom_.lens.farClipPlane, target.lens.farClipPlane, k);
  } else {
    state_ = target;
  }
  hasState_ = true;
  transform().SetPositionAndRotation(state_.position, state_.rotation);
  if (Camera* cam = GetComponent<Camera>()) {
    cam->fieldOfView = state_.lens.fieldOfView;
    cam->nearClipPlane = state_.lens.nearClipPlane;
    cam->farClipPlane = state_.lens.farClipPlane;
  }
  if (onOutput) Engine::Guard(this, "onOutput", [&] { onOutput(state_); });
}

// --- system ---------------------------------------------------------------------------------

CameraRigSystem& CameraRigSystem::Current() { return Engine::Current().AddSystem<CameraRigSystem>(kOrder); }

double CameraRigSystem::Now(bool unscaled) const {
  const Clock& c = Engine::Current().clock();
  return unscaled ? c.unscaledTime : c.time;
}

void CameraRigSystem::Emit(const ImpulseDefinition& definition, Vec3 origin, Vec3 velocity) {
  const float strength = velocity.Magnitude();
  // Refuses zero and NaN lengths, so the division that makes the direction unit length is well
  // defined.
  if (!(strength > 0.0f) || !(definition.duration > 0.0f)) return;
  ActiveImpulse a;
  a.definition = definition;
  // The velocity overrides the configured strength: (0, -3, 4) gives amplitude 5 and direction (0,
  // -0.6, 0.8).
  a.definition.amplitude = strength;
  a.origin = origin;
  a.direction = velocity / strength;
  a.perpendicular = Vec3::AnyPerpendicular(a.direction);
  a.startTime = Now(definition.ignoreTimeScale);
  impulses_.push_back(a);
}

Vec3 CameraRigSystem::ImpulseAt(Vec3 position, uint32_t mask) const {
  Vec3 sum;
  for (const ActiveImpulse& a : impulses_) {
    if ((a.definition.channels & mask) == 0) continue;
    float weight = 1.0f;
    if (a.definition.radius > 0.0f) {
      // With radius 10, a listener 4 units away feels 0.6 of the impulse.
      weight = 1.0f - Vec3::Distance(position, a.origin) / a.definition.radius;
      if (weight <= 0.0f) continue;
    }
    // Subtracting as doubles before narrowing keeps short elapsed times precise after a long run.
    const float t = float(Now(a.definition.ignoreTimeScale) - a.startTime);
    sum += a.definition.Displacement(t, a.direction, a.perpendicular) * weight;
  }
  return sum;
}

bool CameraRigSystem::IsLive(const VirtualCamera* c) const {
  for (const auto& r : brains_)
    if (CameraBrain* b = r.get(); b && b->isActiveAndEnabled() && b->liveCamera() == c) return true;
  return false;
}

VirtualCamera* CameraRigSystem::HighestPriority() const {
  VirtualCamera* best = nullptr;
  for (const auto& r : cameras_) {
    VirtualCamera* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // Activation numbers break ties, so the order of cameras_ does not decide the winner.
    if (!best || c->priority() > best->priority() ||
        (c->priority() == best->priority() && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  return best;
}

void CameraRigSystem::LateUpdate(Engine& engine) {
  // Impulses that have run their course are gone before anyone reads them this frame.
  std::erase_if(impulses_, [this](const ActiveImpulse& a) {
    return Now(a.definition.ignoreTimeScale) - a.startTime >= a.definition.duration;
  });
  const float dt = float(engine.clock().deltaTime);
  for (const auto& r : cameras_)
    if (VirtualCamera* c = r.get(); c && c->isActiveAndEnabled())
      Engine::Guard(c, "VirtualCamera.UpdatePose", [&] { c->UpdatePose(dt); });
  // Runs after the cameras are posed, so falloff is measured from this frame's positions.
  for (const auto& r : listeners_)
    if (ImpulseListener* l = r.get())
      l->offset_ = ImpulseAt(l->transform().position(), l->channelMask) * l->gain;
  VirtualCamera* live = HighestPriority();
  for (const auto& r : brains_)
    if (CameraBrain* b = r.get(); b && b->isActiveAndEnabled()) {
      // A brain that ignores the time scale keeps blending while scaled time stands still.
      const float bdt = b->ignoreTimeScale ? float(engine.clock().unscaledDeltaTime) : dt;
      b->Step(live, bdt);
    }
}

}  // namespace korrin
