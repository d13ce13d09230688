#pragma once
// Shared set-up for the tweening library's tests: the headless engine stepped by a binary-exact
// frame time, so leg ends fall on whole frames without rounding doubts.
#include <gtest/gtest.h>

#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace korrin_test {

class TweenTest : public EngineTest {
 protected:
  static constexpr double kDt = 1.0 / 64.0;  // 16 frames per quarter second

  // n frames of kDt (or dt).
  void Frames(int n, double dt = kDt) { Step(n, dt); }
  korrin::SceneObject* Obj(const char* name = "obj") { return korrin::SceneObject::Create(name); }
  korrin::Transform& Tf(const char* name = "obj") { return Obj(name)->transform(); }
};

inline void ExpectVec(const korrin::Vec3& a, const korrin::Vec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace korrin_test
