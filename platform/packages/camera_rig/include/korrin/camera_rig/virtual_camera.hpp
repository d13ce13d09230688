#pragma once
// Virtual cameras: placements a real camera can take, each computed from targets every frame.
//
// Every frame, after the game's updates, tweens and constraints (the rig runs in LateUpdate,
// order 200), each enabled virtual camera on an active object works out its pose and writes it
// to its own transform:
//   1. aim: with a `lookAt` target, turn to look at it (plus `lookAtOffset`);
//   2. body: with a `follow` target and a FramingTransposer on the same object, stand
//      `cameraDistance` behind the target along the camera's own forward (so the target sits in
//      the middle of the view); with a follow target and no framing, stand at the target plus
//      `followOffset` (world). Without targets the camera stays where its transform puts it.
// The main camera (CameraBrain) then copies the pose and lens of the live virtual camera: the
// enabled one with the highest priority; on a tie, the one enabled or re-prioritised last.
#include <cstdint>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"
#include "korrin/core/transform.hpp"

namespace korrin {

struct Lens {
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
};

// Framing body of a virtual camera: keeps the follow target at a set distance in front.
class FramingTransposer : public Component {
 public:
  FramingTransposer() : Component(Ticks::No) {}
  float cameraDistance = 10.0f;  // world units from the camera to the target along the view
  Vec3 trackedObjectOffset;      // added to the target's position (world)
  // Seconds over which the camera closes about two thirds of the gap to where it should be;
  // 0 follows at once.
  float damping = 0.0f;
};

class VirtualCamera : public Component {
 public:
  VirtualCamera() : Component(Ticks::No) {}
  VirtualCamera(const VirtualCamera& other);

  int priority() const { return priority_; }
  // Counts as the latest activation for breaking ties.
  void SetPriority(int priority);

  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vec3 followOffset;  // without a FramingTransposer
  Vec3 lookAtOffset;
  // Seconds over which the aim closes about two thirds of its turn; 0 turns at once.
  float lookAtDamping = 0.0f;
  Lens lens;

  // True while a brain shows this camera (fully or as the target of a blend).
  bool isLive() const;
  // Recomputes the pose now (the rig does this every frame); `deltaTime` drives damping,
  // a negative value snaps.
  void UpdatePose(float deltaTime);

  uint64_t activationOrder() const { return activation_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int priority_ = 10;
  uint64_t activation_ = 0;
};

}  // namespace korrin
