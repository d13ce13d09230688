// Cameras: projections of world points onto the screen and rays back through it.
#include <gtest/gtest.h>

#include "korrin/core/screen.hpp"
#include "korrin/render/camera.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Pins the screen to 540 by 960, which the expected pixels rely on: the centre is (270, 480) and
// the aspect 0.5625. The size is static state shared with other tests, so the destructor resets it
// even when an ASSERT leaves a test early.
class CameraTest : public korrin_test::EngineTest {
 protected:
  CameraTest() { Screen::SetSize(540, 960); }
  ~CameraTest() override { Screen::Reset(); }

  // Makes an untagged camera on an object of its own. Calls in a loop pile cameras up, so tests
  // work through the returned pointer and not through Camera::main().
  Camera* MakeCamera(Vec3 position, Vec3 euler) {
    SceneObject* o = SceneObject::Create("Camera");
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
};

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, PointInFrontOfCentreLandsOnCentrePixelWithItsDistance) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  // Half of 540 and of 960, with z the distance along the view: 0 - (-10) = 10.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {270, 480, 10}, 1e-3f, "centre");
  // Points behind the camera report a negative distance.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0.0f);
}

TEST_F(CameraTest, EdgesOfTheFieldOfViewMapToScreenEdges) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 90.0f;  // tan(45) = 1: at depth d the view is 2d high
  const float aspect = 540.0f / 960.0f;
  // The field of view is vertical. At depth 5 the half height is 5, so y = 5 lands on row 960:
  // screen y grows upwards. The half width is 5 * 0.5625 = 2.8125, which puts the next point in
  // the corner (540, 0).
  ExpectNear(cam->WorldToScreenPoint({0, 5, 5}), {270, 960, 5}, 1e-2f, "top edge");
  ExpectNear(cam->WorldToScreenPoint({5 * aspect, -5, 5}), {540, 0, 5}, 1e-2f, "bottom right corner");
}

struct RoundTrip {
  const char* name;
  Vec3 position, euler;
  bool orthographic;
  Vec3 screenPoint;  // x, y pixels; z distance
};

TEST_F(CameraTest, ScreenToWorldAndBackRoundTrips) {
  const RoundTrip cases[] = {
      {"level", {0, 0, -10}, {0, 0, 0}, false, {100, 800, 7}},
      {"pitched down and turned", {3, 12, -8}, {50, 20, 0}, false, {500, 30, 25}},
      {"rolled", {-2, 1, 4}, {10, -130, 35}, false, {0, 960, 0.5f}},
      {"orthographic", {1, 5, -3}, {30, 45, 0}, true, {400, 200, 12}},
  };
  for (const RoundTrip& c : cases) {
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->orthographic = c.orthographic;
    // A pixel alone only names a line through the scene; the z of the screen point picks the
    // distance along the view, and must come back unchanged too.
    Vec3 world = cam->ScreenToWorldPoint(c.screenPoint);
    ExpectNear(cam->WorldToScreenPoint(world), c.screenPoint, 2e-2f, c.name);
  }
}

TEST_F(CameraTest, ScreenRayPassesThroughThePointsItProjectsFrom) {
  struct Case {
    const char* name;
    Vec3 position, euler;
    bool orthographic;
    Vec2 pixel;
  };
  const Case cases[] = {
      {"perspective centre", {0, 0, -10}, {0, 0, 0}, false, {270, 480}},
      {"perspective corner", {4, 9, -6}, {55, -15, 0}, false, {12, 940}},
      {"orthographic", {0, 10, 0}, {90, 0, 0}, true, {60, 300}},
  };
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->orthographic = c.orthographic;
    Ray ray = cam->ScreenPointToRay(c.pixel);
    EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-4f) << c.name;
    // The ray starts on the near plane and every point along it projects back onto the pixel.
    EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f) << c.name;
    // The direction has unit length, so d is in world units from the near plane, not a depth from
    // the camera.
    for (float d : {1.0f, 10.0f, 50.0f}) {
      Vec3 s = cam->WorldToScreenPoint(ray.GetPoint(d));
      EXPECT_NEAR(s.x, c.pixel.x, 2e-2f) << c.name << " at " << d;
      EXPECT_NEAR(s.y, c.pixel.y, 2e-2f) << c.name << " at " << d;
    }
  }
}

TEST_F(CameraTest, ViewportRectOffsetsScreenPoints) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  cam->rect = {0.5f, 0.0f, 0.5f, 0.5f};  // bottom-right quarter
  // The rect holds fractions of the screen: x 0.5 * 540 = 270, width 270, height 0.5 * 960 = 480.
  EXPECT_EQ(cam->pixelRect(), (Rect{270, 0, 270, 480}));
  // The centre of that rect is 270 + 270 / 2 = 405 across and 480 / 2 = 240 up. Viewport
  // coordinates are relative to the camera's own rect, so there the same point stays at 0.5, 0.5.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {405, 240, 10}, 1e-3f, "viewport centre");
  ExpectNear(cam->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10}, 1e-4f, "viewport point");
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithWorldToScreen) {
  Camera* cam = MakeCamera({2, 3, -7}, {15, 10, 0});
  const Vec3 world{1.5f, 2.0f, 4.0f};
  Vec3 ndc = cam->viewProjectionMatrix().MultiplyPoint(world);
  Vec3 s = cam->WorldToScreenPoint(world);
  // Maps -1..1 to 0..1 and then to pixels, so 0 gives 270. This holds only if MultiplyPoint has
  // already divided by w.
  EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 540.0f, s.x, 1e-2f);
  EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 960.0f, s.y, 1e-2f);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOneThenTheFirstEnabled) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, {});
  Camera* second = MakeCamera({}, {});
  EXPECT_EQ(Camera::main(), first);
  second->sceneObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  // Deactivating the object rules its camera out just as disabling the component does, which
  // leaves no candidate.
  first->sceneObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CamerasListInDepthOrder) {
  Camera* a = MakeCamera({}, {});
  Camera* b = MakeCamera({}, {});
  Camera* c = MakeCamera({}, {});
  a->depth = 2;
  b->depth = -1;
  // Ties with the first camera at depth 2; the expected order b, a, c has equal depths keep their
  // creation order.
  c->depth = 2;
  std::vector<Camera*> all;
  Camera::AllCameras(all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], b);
  EXPECT_EQ(all[1], a);
  EXPECT_EQ(all[2], c);
}

}  // namespace

namespace {
struct AimsWithTheMainCamera : Component {
  int aimed = 0;
  void OnUpdate() override {
    (void)Camera::RequireMain().ScreenPointToRay(Vec2{10, 10});
    // Reached only when RequireMain returns, so the count shows updates that ran to the end.
    ++aimed;
  }
};
}  // namespace

TEST_F(CameraTest, RequireMainWithoutACameraStopsTheCallAndTheFrameGoesOn) {
  LogCapture capture;
  auto* aim = SceneObject::Create("Aim")->AddComponent<AimsWithTheMainCamera>();
  // The throw ends this OnUpdate and is logged with the component, method and object names, while
  // the frame itself still completes and is counted.
  Step();
  EXPECT_EQ(aim->aimed, 0);
  EXPECT_EQ(capture.Count(LogLevel::Error, "AimsWithTheMainCamera.OnUpdate on 'Aim': no main camera"), 1);
  EXPECT_EQ(Time::frameCount(), 1);
  Camera* cam = MakeCamera({}, {});
  EXPECT_EQ(&Camera::RequireMain(), cam);
  // The failed update did not switch the component off, so it runs again now that an untagged
  // camera can serve as main.
  Step();
  EXPECT_EQ(aim->aimed, 1);
}
