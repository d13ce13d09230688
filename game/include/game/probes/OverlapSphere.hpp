#pragma once
// OverlapSphere: which colliders lie within a radius of the component's position. The result array
// is made when the component starts, `resultMax` long; changing `resultMax` later does not resize
// it, and Overlap before the start fails because the array does not exist yet.
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics.hpp"

class OverlapSphere : public korrin::Component {
 public:
  OverlapSphere() : korrin::Component(Ticks::No) {}

  int resultMax = 20;
  float radius = 5;
  korrin::LayerMask layerMask = 0;  // set per scene

  int overlapCount = 0;
  std::vector<korrin::Ref<korrin::Collider>> hitResult;  // made at the start, resultMax long

  bool hasOverlaped() const { return overlapCount > 0; }

  // Fills hitResult with the colliders of layerMask touching or inside the sphere (at most the
  // array's size) and sets overlapCount; true when there was any.
  bool Overlap();
  // Sets radius, then Overlap().
  bool Overlap(float _radius);

  void OnStart() override;

 private:
  bool arrayMade_ = false;
};
