// Camera rig: the main camera follows the highest-priority virtual camera; framing, aiming,
// blending; impulses shake listening cameras and come to rest.
#include <gtest/gtest.h>

#include <cmath>

#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/core/screen.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  // The tolerance is an absolute distance between the two points, not a per-axis or relative one.
  // A NaN in either point makes the comparison false, so it is reported as a failure rather than
  // slipping through.
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Each test starts with a brain that has no virtual camera and a target 10 units ahead of the
// origin. Tests add the virtual cameras they need through MakeVcam, so priorities and creation
// order are visible in the test itself.
class CameraRigTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    mainCam = SceneObject::Create("Main Camera");
    brain = mainCam->AddComponent<CameraBrain>();
    target = SceneObject::Create("target");
    target->transform().SetPosition({0, 0, 10});
  }
  // The object is placed before the component is added, and the priority is set before the caller
  // steps the engine, so the brain's first look at the camera finds both in place.
  VirtualCamera* MakeVcam(const char* name, int priority, Vec3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    VirtualCamera* v = o->AddComponent<VirtualCamera>();
    v->SetPriority(priority);
    return v;
  }
  SceneObject* mainCam = nullptr;
  CameraBrain* brain = nullptr;
  SceneObject* target = nullptr;
};

}  // namespace

TEST_F(CameraRigTest, MainCameraTakesTheHighestPriorityVirtualCamera) {
  VirtualCamera* a = MakeVcam("a", 10, {1, 0, 0});
  VirtualCamera* b = MakeVcam("b", 20, {2, 0, 0});
  a->lens.fieldOfView = 40;
  b->lens.fieldOfView = 70;
  Step();
  EXPECT_EQ(brain->liveCamera(), b);
  EXPECT_TRUE(b->isLive());
  EXPECT_FALSE(a->isLive());
  EXPECT_TRUE(Near(mainCam->transform().position(), {2, 0, 0}));
  EXPECT_FLOAT_EQ(brain->lens().fieldOfView, 70);

  a->SetPriority(30);
  Step();
  EXPECT_EQ(brain->liveCamera(), a);
  // An exact 40 one step after the switch from b means that the brain's default is a cut. A
  // default blend would leave the lens somewhere between 70 and 40 here.
  EXPECT_FLOAT_EQ(brain->lens().fieldOfView, 40);

  a->SetEnabled(false);  // back to the next in line
  Step();
  EXPECT_EQ(brain->liveCamera(), b);

  a->SetEnabled(true);
  a->SetPriority(20);  // a tie: the latest to be activated wins
  Step();
  EXPECT_EQ(brain->liveCamera(), a);
  // b has had priority 20 since it was made, so this call repeats the old value. It still counts
  // as an activation and wins the tie from a, so a shortcut in SetPriority for equal values would
  // break this check.
  b->SetPriority(20);
  Step();
  EXPECT_EQ(brain->liveCamera(), b);
}

TEST_F(CameraRigTest, NoVirtualCameraLeavesTheMainCameraAlone) {
  mainCam->transform().SetPosition({5, 5, 5});
  // Several steps, so that a brain writing a default pose or drifting a little each frame would be
  // noticed.
  Step(3);
  EXPECT_EQ(brain->liveCamera(), nullptr);
  EXPECT_TRUE(Near(mainCam->transform().position(), {5, 5, 5}));
}

TEST_F(CameraRigTest, FramingKeepsTheTargetAtTheCameraDistanceInFront) {
  VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
  v->transform().SetRotation(Quat::AngleAxis(30, Vec3::right()));  // pitched down 30 degrees
  FramingTransposer* f = v->sceneObject().AddComponent<FramingTransposer>();
  f->cameraDistance = 8;
  v->follow = &target->transform();
  // The damping is left at its default, and the checks below want the final place after a single
  // step. Forward is (0, -0.5, 0.866), so the camera belongs at about (0, 4, 3.07).
  Step();
  // Read once and used again after the target has moved: framing shifts the camera but must not
  // turn it, or the second position check fails.
  const Vec3 fwd = v->transform().forward();
  EXPECT_TRUE(Near(v->transform().position(), Vec3{0, 0, 10} - fwd * 8));
  EXPECT_TRUE(Near(mainCam->transform().position(), v->transform().position()));
  // The distance is a live setting (a dolly zoom writes it every frame).
  f->cameraDistance = 4;
  // With distance 4 the camera now belongs at about (3, 2, 6.54). Target and distance change
  // together, and one step must take in both.
  target->transform().SetPosition({3, 0, 10});
  Step();
  EXPECT_TRUE(Near(v->transform().position(), Vec3{3, 0, 10} - fwd * 4));
  EXPECT_NEAR(Vec3::Distance(v->transform().position(), target->transform().position()), 4.0f, 1e-4f);
}

TEST_F(CameraRigTest, LookAtAimsAtTheTargetAndFollowOffsetPlacesTheCamera) {
  VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
  v->follow = &target->transform();
  // No framing component here, so the offset is simply added to the target: (0, 0, 10) + (0, 5,
  // -5) = (0, 5, 5). The wanted aim from there is (0, -5, 5).
  v->followOffset = {0, 5, -5};
  v->lookAt = &target->transform();
  Step();
  EXPECT_TRUE(Near(v->transform().position(), {0, 5, 5}));
  Step();  // the aim uses the position of the frame before; it has settled now
  EXPECT_TRUE(Near(v->transform().forward(), Vec3{0, -5, 5}.Normalized(), 1e-3f));
}

TEST_F(CameraRigTest, FramingDampingClosesTheGapGradually) {
  VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
  FramingTransposer* f = v->sceneObject().AddComponent<FramingTransposer>();
  f->cameraDistance = 10;
  f->damping = 0.5f;
  v->follow = &target->transform();  // wants (0, 0, 0): already there
  // Settles the camera at its wanted place first, so that the damped move measured below starts
  // from x = 0.
  Step();
  target->transform().SetPosition({10, 0, 10});  // now wants (10, 0, 0)
  RunFor(0.5);
  // One time constant: about 63 % of the way.
  EXPECT_NEAR(v->transform().position().x, 10 * (1 - std::exp(-1.0f)), 0.05f);
  // Ten more time constants: the gap left is 10 * exp(-11), about 0.0002, well inside the
  // tolerance.
  RunFor(5);
  EXPECT_NEAR(v->transform().position().x, 10, 1e-3f);
}

TEST_F(CameraRigTest, SwitchingCamerasBlendsOverTheBlendTime) {
  brain->blendTime = 1.0f;
  MakeVcam("a", 10, {0, 0, 0});
  // Makes a live before b exists. Without a camera to come from there would be nothing to blend.
  Step();
  VirtualCamera* b = MakeVcam("b", 20, {10, 0, 0});
  b->lens.fieldOfView = 90;
  Step();
  EXPECT_TRUE(brain->isBlending());
  // 0.48 and not 0.5, because the step above has already used up the first slice of the blend.
  RunFor(0.48);  // half way through the blend (smooth in and out)
  EXPECT_NEAR(mainCam->transform().position().x, 5.0f, 0.2f);
  // The middle between b's 90 and the untouched lens of a, which therefore has to default to 60.
  EXPECT_NEAR(brain->lens().fieldOfView, 75.0f, 1.0f);
  RunFor(0.6);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_TRUE(Near(mainCam->transform().position(), {10, 0, 0}));
  EXPECT_FLOAT_EQ(brain->lens().fieldOfView, 90);
}

TEST_F(CameraRigTest, ImpulsesShakeEveryListeningCameraAndComeToRest) {
  VirtualCamera* live = MakeVcam("live", 20, {0, 0, 0});
  VirtualCamera* other = MakeVcam("other", 10, {50, 0, 0});
  // The second listener sits on a camera that is not live. It must feel the impulse too, so that a
  // switch in the middle of a shake finds it already shaking.
  ImpulseListener* liveEar = live->sceneObject().AddComponent<ImpulseListener>();
  ImpulseListener* otherEar = other->sceneObject().AddComponent<ImpulseListener>();
  ImpulseListener* deaf = MakeVcam("deaf", 0, {0, 0, 0})->sceneObject().AddComponent<ImpulseListener>();
  deaf->channelMask = 2;  // listens on another channel
  ImpulseSource* source = SceneObject::Create("boom")->AddComponent<ImpulseSource>();
  source->ApplyPreset(ImpulsePreset::Heavy);
  Step();
  source->GenerateImpulse();

  float peak = 0, latePeak = 0;
  bool otherFelt = false;
  // t is the test's own clock and assumes that one Step lasts 0.02 s. The offsets are read after
  // the step, so they are one step ahead of t.
  for (float t = 0; t < source->definition.duration; t += 0.02f) {
    Step();
    const float m = liveEar->offset().Magnitude();
    // The peak comes from the first half and the late peak from the last fifth; samples in between
    // count for neither, which keeps the two well apart.
    if (t < source->definition.duration * 0.5f) peak = std::max(peak, m);
    else if (t > source->definition.duration * 0.8f) latePeak = std::max(latePeak, m);
    otherFelt |= otherEar->offset().Magnitude() > 0;
    EXPECT_EQ(deaf->offset().Magnitude(), 0.0f);
    // The live camera's shake shows on the main camera; the virtual camera itself stays put.
    EXPECT_TRUE(Near(mainCam->transform().position(), liveEar->offset()));
    EXPECT_TRUE(Near(live->transform().position(), {0, 0, 0}));
  }
  EXPECT_TRUE(otherFelt);
  EXPECT_GT(peak, 0.2f);
  EXPECT_LT(latePeak, peak * 0.1f);  // decaying
  // Carries the impulse past its end, so that the system can drop it and the listeners can fall
  // back to zero.
  Step(2);
  EXPECT_EQ(CameraRigSystem::Current().activeImpulseCount(), 0);
  EXPECT_EQ(liveEar->offset(), Vec3::zero());
  // Compared without tolerance: offsets piled up on the main camera frame by frame would leave a
  // rounding error behind.
  EXPECT_EQ(mainCam->transform().position(), Vec3::zero());  // at rest exactly
}

TEST_F(CameraRigTest, PresetsGrowFromLightToHeavy) {
  // Starting from zero also demands that the lightest preset moves at all and lasts some time.
  float last = 0, lastDuration = 0;
  for (ImpulsePreset p : {ImpulsePreset::Light, ImpulsePreset::Medium, ImpulsePreset::Heavy}) {
    const ImpulseDefinition d = ImpulseDefinition::Preset(p);
    float peak = 0;
    // Displacement is a plain function of time, so the curve can be sampled finely without
    // stepping the engine.
    for (float t = 0; t < d.duration; t += 0.001f)
      peak = std::max(peak, d.Displacement(t, Vec3::down(), Vec3::right()).Magnitude());
    EXPECT_GT(peak, last) << int(p);
    EXPECT_GT(d.duration, lastDuration) << int(p);
    last = peak;
    lastDuration = d.duration;
  }
}

TEST_F(CameraRigTest, EveryShapeStartsAndEndsAtRest) {
  for (ImpulseShape s : {ImpulseShape::Bump, ImpulseShape::Recoil, ImpulseShape::Explosion, ImpulseShape::Rumble}) {
    ImpulseDefinition d;
    d.shape = s;
    // With amplitude 1 the bounds below read as fractions of the amplitude: a shape must reach 30
    // % of it and may overshoot by 20 %.
    d.amplitude = 1;
    d.duration = 0.5f;
    EXPECT_LT(d.Displacement(0.0f, Vec3::up(), Vec3::right()).Magnitude(), 1e-3f) << ToString(s);
    EXPECT_LT(d.Displacement(0.4999f, Vec3::up(), Vec3::right()).Magnitude(), 1e-2f) << ToString(s);
    // The end itself is already outside the impulse: exactly zero, not merely small.
    EXPECT_EQ(d.Displacement(0.5f, Vec3::up(), Vec3::right()), Vec3::zero()) << ToString(s);
    float peak = 0;
    for (float t = 0; t < 0.5f; t += 0.001f) peak = std::max(peak, d.Displacement(t, Vec3::up(), Vec3::right()).Magnitude());
    EXPECT_GT(peak, 0.3f) << ToString(s);
    EXPECT_LE(peak, 1.2f) << ToString(s);
  }
}

TEST_F(CameraRigTest, RadiusWeakensImpulsesWithDistance) {
  VirtualCamera* near = MakeVcam("near", 10, {0, 0, 0});
  VirtualCamera* far = MakeVcam("far", 5, {20, 0, 0});
  ImpulseListener* nearEar = near->sceneObject().AddComponent<ImpulseListener>();
  ImpulseListener* farEar = far->sceneObject().AddComponent<ImpulseListener>();
  ImpulseSource* source = SceneObject::Create("src")->AddComponent<ImpulseSource>();
  source->definition.radius = 10;
  source->definition.duration = 1;
  source->transform().SetPosition({5, 0, 0});  // half the radius from the near camera
  // The near camera is 5 away with radius 10, which leaves half the strength. The far one is 15
  // away, outside the radius, and must get exactly nothing.
  source->GenerateImpulse();
  RunFor(0.5);  // the bump's top
  EXPECT_NEAR(nearEar->offset().Magnitude(), source->definition.amplitude * 0.5f, 0.01f);
  EXPECT_EQ(farEar->offset().Magnitude(), 0.0f);
}

TEST_F(CameraRigTest, UnscaledImpulsesRunWhileTheGameIsPaused) {
  VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
  ImpulseListener* ear = v->sceneObject().AddComponent<ImpulseListener>();
  ImpulseSource* source = SceneObject::Create("src")->AddComponent<ImpulseSource>();
  source->definition.ignoreTimeScale = true;
  Time::SetTimeScale(0);
  source->GenerateImpulse();
  Step(5);
  EXPECT_GT(ear->offset().Magnitude(), 0.0f);
  // Long enough for the default duration to run out in unscaled time. On scaled time the impulse
  // would stay active for as long as the scale is 0.
  RunFor(0.3);
  EXPECT_EQ(CameraRigSystem::Current().activeImpulseCount(), 0);
  // The time scale is set through a static call, so it is put back for whatever runs next. The
  // checks above do not return on failure, so this line is still reached.
  Time::SetTimeScale(1);
}

TEST_F(CameraRigTest, OutputCallbackGetsTheState) {
  VirtualCamera* v = MakeVcam("v", 10, {1, 2, 3});
  v->lens.fieldOfView = 33;
  CameraState seen;
  int calls = 0;
  brain->onOutput = [&](const CameraState& s) {
    seen = s;
    ++calls;
  };
  Step(2);
  // One call for each step, even though nothing moves between the two.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Near(seen.position, {1, 2, 3}));
  EXPECT_FLOAT_EQ(seen.lens.fieldOfView, 33);
}

TEST_F(CameraRigTest, DrivesTheRenderCameraOnTheBrainsObject) {
  Camera* cam = mainCam->AddComponent<Camera>();
  mainCam->SetTag("MainCamera");
  VirtualCamera* v = MakeVcam("v", 10, {0, 3, -8});
  v->lens.fieldOfView = 35;
  v->lens.nearClipPlane = 0.5f;
  v->lookAt = &target->transform();
  Step(2);
  // The main camera is looked up through the tag set above; the object's name differs from it by a
  // space.
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 35);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.5f);
  // The target sits in the middle of the picture.
  const Vec3 screen = cam->WorldToScreenPoint(target->transform().position());
  // Looking straight at a point projects it to the centre, so half a pixel of tolerance checks the
  // brain's pose and the render camera's projection together.
  EXPECT_NEAR(screen.x, Screen::width() * 0.5f, 0.5f);
  EXPECT_NEAR(screen.y, Screen::height() * 0.5f, 0.5f);
}
