#pragma once
// AimLine: draws the preview spline's points as the aim line (a dashed line renderer on the
// same object), each frame the spline was rebuilt. Its buffers and the line's are sized for the
// longest preview when it is created, so aiming allocates nothing.
#include <cstdint>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"

namespace korrin {
class Spline;
}

class AimLine : public korrin::Component {
 public:
  korrin::Ref<korrin::Spline> spline;
  float lift = 0.02f;  // drawn this far above the path, clear of the floor

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Draw();
  std::vector<korrin::Vec3> points_;
  uint32_t drawnVersion_ = 0;
  bool drawn_ = false;
};
