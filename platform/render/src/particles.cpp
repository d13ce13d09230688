/*
 * Runs a particle emitter on the CPU and draws its particles as camera-facing quads. OnUpdate
 * drives Simulate, which ages and moves the live particles, then emits new ones from bursts, time
 * and distance travelled. Live particles fill the first count_ slots of a fixed pool, and Reserve
 * sizes the pool and a quad mesh to match it. Submit rewrites the used part of that mesh and
 * queues one draw item.
 */
#include "korrin/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/core/engine.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/time.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

// Keys beyond the eighth are ignored. Add them in rising time order, because Evaluate takes the
// first key at or after t.
void FloatCurve::AddKey(float time, float value) {
  if (count >= 8) return;
  keys[count++] = {time, value};
}

// Linear between keys and constant outside them. With no keys it returns 1, so as a multiplier it
// changes nothing. Keys (0, 1) and (1, 0) give 0.75 at t = 0.25.
float FloatCurve::Evaluate(float t) const {
  if (count == 0) return 1.0f;
  if (t <= keys[0].time) return keys[0].value;
  for (int i = 1; i < count; ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      const float u = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * u;
    }
  }
  return keys[count - 1].value;
}

namespace {
uint64_t FreshSeed() {
  Rng& g = Random::Global();
  return (static_cast<uint64_t>(g.NextUInt()) << 32) | g.NextUInt();
}
}  // namespace

ParticleEmitter::ParticleEmitter()
    : rng_(FreshSeed()), quads_("Particles"), ownMaterial_(&Shader::Particle(), "Particles") {
  castShadows = false;
  sizeOverLifetime = FloatCurve(1.0f, 1.0f);
}

// Copies the settings but no live particles or playback state, so the copy starts with an empty
// pool that Reserve fills later. The list is written by hand: a new setting must be added here or
// copies get its default.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Renderer(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      maxParticles(other.maxParticles),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startRotation(other.startRotation),
      angularVelocity(other.angularVelocity),
      startColor(other.startColor),
      startColorMax(other.startColorMax),
      gravityModifier(other.gravityModifier),
      drag(other.drag),
      simulationSpace(other.simulationSpace),
      useUnscaledTime(other.useUnscaledTime),
      stopAction(other.stopAction),
      rateOverTime(other.rateOverTime),
      rateOverDistance(other.rateOverDistance),
      bursts(other.bursts),
      shape(other.shape),
      radius(other.radius),
      angle(other.angle),
      boxSize(other.boxSize),
      sizeOverLifetime(other.sizeOverLifetime),
      colorOverLifetime(other.colorOverLifetime),
      speedOverLifetime(other.speedOverLifetime),
      additive(other.additive),
      rng_(FreshSeed()),  // copies must not repeat the original's randomness
      texture_(other.texture_),
      quads_("Particles"),
      ownMaterial_(other.ownMaterial_) {}

// Fits the pool and mesh to maxParticles, with a minimum of one, and does nothing when the size
// already matches. When the limit drops, particles past it are lost.
void ParticleEmitter::Reserve() {
  const int cap = std::max(1, maxParticles);
  if (static_cast<int>(particles_.size()) == cap) return;
  particles_.resize(static_cast<size_t>(cap));
  count_ = std::min(count_, cap);
  verts_.assign(static_cast<size_t>(cap) * 4, Vec3::zero());
  uvs_.resize(static_cast<size_t>(cap) * 4);
  cols_.assign(static_cast<size_t>(cap) * 4, Color::clear());
  idx_.resize(static_cast<size_t>(cap) * 6);
  for (int i = 0; i < cap; ++i) {
    const uint32_t b = static_cast<uint32_t>(i * 4);
    uvs_[static_cast<size_t>(b)] = {0, 0};
    uvs_[static_cast<size_t>(b) + 1] = {0, 1};
    uvs_[static_cast<size_t>(b) + 2] = {1, 1};
    uvs_[static_cast<size_t>(b) + 3] = {1, 0};
    // Corners run bottom left, top left, top right, bottom right, so both triangles wind
    // counter-clockwise on screen. Particle 1 has b = 4 and gets 4, 7, 6 and 4, 6, 5. This pattern
    // stays fixed; each frame changes just positions and colours.
    const uint32_t tri[6] = {b, b + 3, b + 2, b, b + 2, b + 1};
    std::copy(tri, tri + 6, idx_.begin() + i * 6);
  }
  // Vertices go first, since the other setters check their input against the vertex count.
  quads_.SetVertices(verts_);
  quads_.SetUV(uvs_);
  quads_.SetColors(cols_);
  quads_.SetTriangles(idx_);
}

void ParticleEmitter::Play() {
  Reserve();
  // Restarts the cycle only when emission was not already running, so a repeated call does not
  // fire the bursts again. Live particles are kept.
  if (!playing_ || !emitting_) {
    time_ = 0.0f;
    emitAccumulator_ = 0.0f;
    distanceAccumulator_ = 0.0f;
    burstFired_.assign(bursts.size(), 0);
  }
  playing_ = emitting_ = true;
  // Forgets the old position, so a move made before this call does not emit by distance.
  hasLastPosition_ = false;
}

// Without clear, live particles finish their lives and Simulate then runs the stop action. If none
// are left here, playing_ drops at once and Simulate does not run that action.
void ParticleEmitter::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
  if (count_ == 0) playing_ = false;
}

void ParticleEmitter::Clear() { count_ = 0; }

void ParticleEmitter::Emit(int count) {
  Reserve();
  const Mat4& world = transform().localToWorldMatrix();
  for (int i = 0; i < count; ++i) EmitOne(world);
}

void ParticleEmitter::EmitOne(const Mat4& world) {
  // With the pool full, new particles are dropped and no live one is replaced.
  if (count_ >= static_cast<int>(particles_.size())) return;
  auto pick = [&](const FloatRange& r) { return r.min == r.max ? r.min : rng_.Range(r.min, r.max); };
  Vec3 pos = Vec3::zero(), dir = Vec3::forward();
  switch (shape) {
    case EmitterShape::Point: dir = rng_.OnUnitSphere(); break;
    case EmitterShape::Sphere: {
      Vec3 p = rng_.InsideUnitSphere();
      pos = p * radius;
      // Too near the centre there is no usable outward direction, so a random one is drawn.
      dir = p.SqrMagnitude() > 1e-8f ? p.Normalized() : rng_.OnUnitSphere();
      break;
    }
    case EmitterShape::Cone: {
      Vec2 d = rng_.InsideUnitCircle();
      pos = Vec3{d.x, d.y, 0.0f} * radius;
      // Directions spread uniformly over the cone's solid angle.
      const float cosMax = std::cos(mathf::Clamp(angle, 0.0f, 90.0f) * mathf::kDeg2Rad);
      // The angle is measured from the z axis: 60 degrees gives cosMax = 0.5 and z between 0.5 and
      // 1.
      const float z = 1.0f - rng_.Value() * (1.0f - cosMax);
      const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      const float phi = rng_.Range(0.0f, 2.0f * mathf::kPi);
      dir = {s * std::cos(phi), s * std::sin(phi), z};
      break;
    }
    case EmitterShape::Box:
      pos = {rng_.Range(-0.5f, 0.5f) * boxSize.x, rng_.Range(-0.5f, 0.5f) * boxSize.y, rng_.Range(-0.5f, 0.5f) * boxSize.z};
      break;
  }
  Particle& p = particles_[static_cast<size_t>(count_++)];
  const float speed = pick(startSpeed);
  if (simulationSpace == SimulationSpace::World) {
    p.position = world.MultiplyPoint3x4(pos);
    // Normalised after the transform, so the emitter's scale does not alter the speed.
    p.velocity = world.MultiplyVector(dir).Normalized() * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  p.color = Color::Lerp(startColor, startColorMax, startColor == startColorMax ? 0.0f : rng_.Value());
  p.size = pick(startSize);
  p.rotation = pick(startRotation);
  p.angularVelocity = pick(angularVelocity);
  p.age = 0.0f;
  // The lower limit keeps age / lifetime from dividing by zero.
  p.lifetime = std::max(pick(startLifetime), 1e-4f);
}

// Fires all burst cycles due before the given time. The count in burstFired_ keeps repeated calls
// from firing a cycle twice. With time 0.5, interval 1 and three cycles, a call with 2 fires those
// at 0.5 and 1.5.
void ParticleEmitter::RunBursts(float to) {
  if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), 0);  // bursts edited
  const Mat4& world = transform().localToWorldMatrix();
  for (size_t b = 0; b < bursts.size() && b < burstFired_.size(); ++b) {
    const Burst& burst = bursts[b];
    int& fired = burstFired_[b];
    for (;;) {
      if (burst.cycles > 0 && fired >= burst.cycles) break;
      // Zero or fewer cycles means no limit. Without a positive interval the due time would never
      // advance and the loop would not end, so such a burst fires once.
      if (burst.cycles <= 0 && burst.interval <= 0.0f && fired >= 1) break;
      const float at = burst.time + static_cast<float>(fired) * std::max(burst.interval, 0.0f);
      if (at >= to) break;
      for (int i = 0; i < burst.count; ++i) EmitOne(world);
      ++fired;
    }
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  if (!playing_ && count_ == 0) return;
  Reserve();
  // Age and move what is alive (new particles start moving next step).
  const Vec3 gravity = Vec3{0.0f, -9.81f, 0.0f} * gravityModifier;
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle moves into the gap. The index stays put because that particle has
      // not been aged in this step.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity += gravity * dt;
    // Held at zero so that a long step or strong drag stops the particle instead of reversing it.
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    // The curve scales this step's movement but not the stored velocity, so its effect does not
    // build up.
    p.position += p.velocity * (speedOverLifetime.Evaluate(p.age / p.lifetime) * dt);
    p.rotation += p.angularVelocity * dt;
    ++i;
  }
  if (emitting_) {
    const Mat4& world = transform().localToWorldMatrix();
    time_ += dt;
    // A burst at the very end of a one-shot cycle still fires; in a loop it is the next start.
    RunBursts(time_ < duration ? time_ : (looping ? duration : duration + 1e-6f));
    // A one-shot cycle emits only for the part of this step inside its duration.
    const float emitDt = (!looping && time_ > duration) ? std::max(0.0f, duration - (time_ - dt)) : dt;
    // The fraction is carried over: rate 10 with a step of 0.25 adds 2.5, emits two and keeps 0.5
    // for later.
    if (rateOverTime > 0.0f) {
      emitAccumulator_ += rateOverTime * emitDt;
      while (emitAccumulator_ >= 1.0f) {
        emitAccumulator_ -= 1.0f;
        EmitOne(world);
      }
    }
    const Vec3 here = transform().position();
    if (rateOverDistance > 0.0f && hasLastPosition_) {
      distanceAccumulator_ += Vec3::Distance(here, lastPosition_) * rateOverDistance;
      while (distanceAccumulator_ >= 1.0f) {
        distanceAccumulator_ -= 1.0f;
        EmitOne(world);
      }
    }
    lastPosition_ = here;
    hasLastPosition_ = true;
    if (time_ >= duration) {
      // The test for a positive duration keeps the subtraction below from looping forever. After
      // the wrap, bursts count from zero again and those due in the remainder fire now; time 5.1
      // with duration 5 leaves 0.1.
      if (looping && duration > 0.0f) {
        while (time_ >= duration) time_ -= duration;
        std::fill(burstFired_.begin(), burstFired_.end(), 0);
        RunBursts(time_);
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && count_ == 0 && playing_) {
    // Cleared before the stop action, so the action runs once per playback.
    playing_ = false;
    if (stopAction == StopAction::Disable) sceneObject().SetActive(false);
    else if (stopAction == StopAction::Destroy) Destroy(&sceneObject());
  }
}

void ParticleEmitter::OnEnable() {
  Renderer::OnEnable();
  if (playOnAwake) Play();
}

void ParticleEmitter::OnUpdate() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

Bounds ParticleEmitter::localBounds() const {
  if (count_ == 0) return {};
  const Mat4 toLocal = simulationSpace == SimulationSpace::World ? transform().worldToLocalMatrix() : Mat4::identity();
  // Starts at the first particle, so the emitter's own position is not included by default.
  Bounds b{toLocal.MultiplyPoint3x4(particles_[0].position), {}};
  for (int i = 1; i < count_; ++i) b.Encapsulate(toLocal.MultiplyPoint3x4(particles_[static_cast<size_t>(i)].position));
  return b;
}

void ParticleEmitter::Submit(RenderQueue& queue) {
  if (count_ == 0) return;
  const Vec3 right = queue.cameraRight(), up = queue.cameraUp();
  const Mat4& world = transform().localToWorldMatrix();
  const bool local = simulationSpace == SimulationSpace::Local;
  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    const float t = p.age / p.lifetime;
    const float half = p.size * sizeOverLifetime.Evaluate(t) * 0.5f;
    const float a = p.rotation * mathf::kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    // The camera axes are turned by the particle's rotation; at 90 degrees r points along up and u
    // along minus right, a counter-clockwise turn.
    const Vec3 r = (right * c + up * s) * half;
    const Vec3 u = (up * c - right * s) * half;
    const Vec3 centre = local ? world.MultiplyPoint3x4(p.position) : p.position;
    const size_t b = static_cast<size_t>(i) * 4;
    verts_[b] = centre - r - u;
    verts_[b + 1] = centre - r + u;
    verts_[b + 2] = centre + r + u;
    verts_[b + 3] = centre + r - u;
    const Color col = p.color * colorOverLifetime.Evaluate(t);
    cols_[b] = cols_[b + 1] = cols_[b + 2] = cols_[b + 3] = col;
  }
  auto v = quads_.EditVertices();
  // Only live quads are copied. The rest of the mesh keeps old data, which indexCount below leaves
  // out of the draw.
  std::copy(verts_.begin(), verts_.begin() + count_ * 4, v.begin());
  auto cl = quads_.EditColors();
  std::copy(cols_.begin(), cols_.begin() + count_ * 4, cl.begin());

  const Material* mat = DrawMaterial(0);
  // An assigned material wins; the additive switch then has no effect here.
  if (!mat) {
    if (materialAdditive_ != additive) {
      ownMaterial_.SetShader(additive ? Shader::ParticleAdditive() : Shader::Particle());
      materialAdditive_ = additive;
    }
    mat = &ownMaterial_;
  }
  DrawItem item;
  // The item points to the emitter's own mesh, so the emitter must outlive the queue's use of it.
  item.mesh = &quads_;
  item.subMesh = -1;
  item.indexCount = count_ * 6;
  item.material = mat;
  item.model = Mat4::identity();  // vertices are in world space
  item.sortPoint = transform().position();
  item.hasSortPoint = true;
  item.textureOverride = texture_.get();  // none: the shader draws a soft dot
  item.sortingOrder = sortingOrder;
  queue.Add(item);
}

}  // namespace korrin
