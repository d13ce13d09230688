// The physics layer's screen-point rays come from the main camera.
#include <gtest/gtest.h>

#include "korrin/core/screen.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/render/camera.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

using CameraRaysTest = korrin_test::EngineTest;

TEST_F(CameraRaysTest, PhysicsScreenRayIsTheMainCamerasRay) {
  Screen::SetSize(540, 960);
  // No camera exists yet at this point. The provider has to look up the main camera on every call,
  // because the test later switches cameras without installing it again.
  InstallScreenRays(engine);
  SceneObject* a = SceneObject::Create("A");
  a->transform().SetPosition({0, 10, -10});
  a->transform().LookAt(Vec3::zero());
  Camera* first = a->AddComponent<Camera>();
  ASSERT_TRUE(Physics::hasScreenRayProvider());
  const Vec2 p{100, 700};
  Ray r = Physics::ScreenPointToRay(p);
  EXPECT_EQ(r.origin, first->ScreenPointToRay(p).origin);
  EXPECT_EQ(r.direction, first->ScreenPointToRay(p).direction);

  // It follows whichever camera is main at the time of the call.
  SceneObject* b = SceneObject::Create("B");
  // The tag puts this camera ahead of the first, which is still enabled, so the ray's origin must
  // move.
  b->SetTag("MainCamera");
  b->transform().SetPosition({5, 1, 0});
  Camera* second = b->AddComponent<Camera>();
  EXPECT_EQ(Physics::ScreenPointToRay(p).origin, second->ScreenPointToRay(p).origin);

  // Both go off, since with only the second disabled the first would be main again.
  second->SetEnabled(false);
  first->SetEnabled(false);
  EXPECT_THROW(Physics::ScreenPointToRay(p), MissingReference);
  Screen::Reset();
}

TEST_F(CameraRaysTest, CameraEnabledInAnExistingPhysicsWorldFillsTheProvider) {
  Physics::World();
  ASSERT_FALSE(Physics::hasScreenRayProvider());
  // Nothing calls InstallScreenRays here: adding the camera is enough once the world exists.
  SceneObject::Create("Camera")->AddComponent<Camera>();
  EXPECT_TRUE(Physics::hasScreenRayProvider());
}

}  // namespace
