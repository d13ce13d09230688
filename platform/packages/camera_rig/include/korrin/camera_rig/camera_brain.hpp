#pragma once
// The main camera's side of the rig, and the engine system that runs it.
//
// A CameraBrain on the main camera's object copies the live virtual camera (highest priority)
// into its own transform and lens every frame, adding that camera's ImpulseListener shake.
// When the live camera changes, the brain blends from where it was over `blendTime` seconds
// (smooth in and out); 0 cuts at once. With no virtual camera enabled the brain leaves its
// camera alone.
//
// Output: the brain's transform and `lens()`; a renderer Camera on the same object gets the
// lens (vertical field of view, clip planes) too. `onOutput`, when set, is told every frame as
// well, for any other consumer.
#include <functional>
#include <vector>

#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/core/engine.hpp"

namespace korrin {

struct CameraState {
  Vec3 position;
  Quat rotation;
  Lens lens;
};

class CameraBrain : public Component {
 public:
  CameraBrain() : Component(Ticks::No) {}

  float blendTime = 0.0f;  // seconds
  bool ignoreTimeScale = false;
  std::function<void(const CameraState&)> onOutput;

  VirtualCamera* liveCamera() const { return live_.get(); }
  const Lens& lens() const { return state_.lens; }
  const CameraState& state() const { return state_; }
  bool isBlending() const { return blendLeft_ > 0.0f; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraRigSystem;
  void Step(VirtualCamera* live, float deltaTime);

  Ref<VirtualCamera> live_;
  CameraState state_;
  CameraState blendFrom_;
  float blendLeft_ = 0.0f;
  bool hasState_ = false;
};

// Engine system (LateUpdate, order 200): poses virtual cameras, runs impulses, feeds brains.
// Created on first use by any rig component.
class CameraRigSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 200;
  static CameraRigSystem& Current();

  struct ActiveImpulse {
    ImpulseDefinition definition;
    Vec3 origin;
    Vec3 direction;       // unit
    Vec3 perpendicular;   // unit, across the direction
    double startTime;     // on the clock chosen by the definition
  };

  void Emit(const ImpulseDefinition& definition, Vec3 origin, Vec3 velocity);
  // Sum of the running impulses felt at `position` by a listener of `mask`.
  Vec3 ImpulseAt(Vec3 position, uint32_t mask) const;
  int activeImpulseCount() const { return static_cast<int>(impulses_.size()); }
  void ClearImpulses() { impulses_.clear(); }

  // The enabled virtual camera with the highest priority (ties: the latest activation).
  VirtualCamera* HighestPriority() const;
  uint64_t NextActivation() { return ++activations_; }
  // Shown by an enabled brain.
  bool IsLive(const VirtualCamera* camera) const;

  void Add(VirtualCamera* c) { Put(cameras_, c); }
  void Remove(VirtualCamera* c) { Drop(cameras_, c); }
  void Add(ImpulseListener* l) { Put(listeners_, l); }
  void Remove(ImpulseListener* l) { Drop(listeners_, l); }
  void Add(CameraBrain* b) { Put(brains_, b); }
  void Remove(CameraBrain* b) { Drop(brains_, b); }

  void LateUpdate(Engine& engine) override;

 private:
  template <class T>
  static void Put(std::vector<Ref<T>>& list, T* item) {
    for (auto& r : list)
      if (r.get() == item) return;
    list.push_back(item);
  }
  template <class T>
  static void Drop(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return r.get() == item || !r; });
  }
  double Now(bool unscaled) const;

  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<ImpulseListener>> listeners_;
  std::vector<Ref<CameraBrain>> brains_;
  std::vector<ActiveImpulse> impulses_;
  uint64_t activations_ = 0;
};

}  // namespace korrin
