/*
 * Checks that DollyZoom holds the framed width by trading field of view against distance: setting
 * one computes the other and writes both to the camera components on the same object. The width
 * comes from StoreWidth, which takes it from the current lens and distance, or is set directly,
 * and must be there before either setter is called.
 */
#include <gtest/gtest.h>

#include "effects/DollyZoom.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/core/log.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class DollyZoomTest : public korrin_test::EngineTest {
 protected:
  DollyZoomTest() {
    SceneObject* o = SceneObject::Create("vcam");
    cam = o->AddComponent<VirtualCamera>();
    framing = o->AddComponent<FramingTransposer>();
    zoom = o->AddComponent<DollyZoom>();
  }
  VirtualCamera* cam;
  FramingTransposer* framing;
  DollyZoom* zoom;
};

TEST_F(DollyZoomTest, StoredWidthIsKeptWhenTheFieldOfViewChanges) {
  cam->lens.fieldOfView = 60;
  cam->lens.nearClipPlane = 0.7f;
  framing->cameraDistance = 10;
  zoom->StoreWidth();
  // Width is 2 x distance x tan(fov / 2): 2 x 10 x tan 30° = 11.547.
  EXPECT_NEAR(zoom->width, 11.547f, 1e-3);
  zoom->SetFieldOfView(30);
  EXPECT_FLOAT_EQ(cam->lens.fieldOfView, 30);
  // The same width at 30 degrees needs 11.547 / (2 x tan 15°) = 21.547.
  EXPECT_NEAR(framing->cameraDistance, 21.547f, 1e-3);
  EXPECT_NEAR(zoom->distance, 21.547f, 1e-3);
  EXPECT_FLOAT_EQ(cam->lens.nearClipPlane, 0.7f);  // the rest of the lens is left alone
}

TEST_F(DollyZoomTest, DistanceChangeGivesTheFieldOfViewThatKeepsTheWidth) {
  zoom->width = 5;
  zoom->SetDistance(5);
  // Solved for the angle: 2 x atan(5 / (2 x 5)) = 53.13 degrees.
  EXPECT_NEAR(cam->lens.fieldOfView, 53.13f, 1e-2);
  EXPECT_NEAR(zoom->fieldOfView, 53.13f, 1e-2);
  EXPECT_FLOAT_EQ(framing->cameraDistance, 5);
  // Round trip: the field of view found gives the distance back.
  zoom->SetFieldOfView(zoom->fieldOfView);
  EXPECT_NEAR(framing->cameraDistance, 5, 1e-4);
}

TEST_F(DollyZoomTest, ValuesWithoutAWidthKeepingCounterpartChangeNothing) {
  cam->lens.fieldOfView = 40;
  framing->cameraDistance = 8;
  zoom->StoreWidth();
  for (float d : {0.0f, -3.0f}) {
    zoom->SetDistance(d);
    EXPECT_FLOAT_EQ(framing->cameraDistance, 8) << d;
    EXPECT_FLOAT_EQ(cam->lens.fieldOfView, 40) << d;
  }
  // Half of these angles has a tangent of zero, without bound, or negative, so no positive finite
  // distance would keep the width.
  for (float fov : {0.0f, 180.0f, -10.0f}) {
    zoom->SetFieldOfView(fov);
    EXPECT_FLOAT_EQ(framing->cameraDistance, 8) << fov;
    EXPECT_FLOAT_EQ(cam->lens.fieldOfView, 40) << fov;
  }
}

TEST_F(DollyZoomTest, WithoutTheRigComponentsTheCallStopsWithAMissingReference) {
  auto* bare = SceneObject::Create("bare")->AddComponent<DollyZoom>();
  EXPECT_THROW(bare->StoreWidth(), MissingReference);
}
