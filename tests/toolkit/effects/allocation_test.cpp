// Steady frames of the feedback effects allocate nothing, restarts included.
#include <gtest/gtest.h>

#include "effects/ColorFlicker.hpp"
#include "effects/CoolDown.hpp"
#include "effects/ModelFlicker.hpp"
#include "effects/ScaleFlicker.hpp"
#include "effects/ScreenShake.hpp"
#include "effects/TimeScale.hpp"
#include "effects/Vibrator.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;

// Hits its block every few frames, as the enemies' hit reactions do.
class Hitter : public korrin::Component {
 public:
  korrin::Ref<ColorFlicker> colour;
  korrin::Ref<ScaleFlicker> scale;
  korrin::Ref<ModelFlicker> model;
  korrin::Ref<Vibrator> vibrator;
  korrin::Ref<CoolDown> coolDown;
  // Counts this component's own updates and picks the trigger frames. The warm-up updates count as
  // well, so the measured window covers updates 101 to 400.
  int frame = 0;
  int callbacks = 0;
  // 7, 11 and 29 share no factor, so the triggers drift against each other and also meet: update
  // 77 blinks and shakes, 203 blinks and pauses, 319 shakes and pauses. The first 100 updates
  // already fire all three, so the first use of each effect falls into the warm-up.
  void OnUpdate() override {
    ++frame;
    if (frame % 7 == 0) {
      colour->Blink();
      scale->Blink();
      model->Blink();
      vibrator->Shake();
      coolDown->ResetCD();
    }
    if (frame % 11 == 0) ScreenShake::LightShake();
    if (frame % 29 == 0) TimeScale::FramePause(2);
  }
};

using EffectAllocations = korrin_test::EngineTest;

TEST_F(EffectAllocations, SteadyFramesAllocateNothing) {
  TimeScale::ResetTimeScale();
  SceneObject* cam = SceneObject::Create("Main Camera");
  cam->AddComponent<korrin::CameraBrain>();
  SceneObject* vcam = SceneObject::Create("vcam");
  vcam->AddComponent<korrin::VirtualCamera>();
  vcam->AddComponent<korrin::ImpulseListener>();
  SceneObject* shakeGo = SceneObject::Create("shake");
  auto* source = shakeGo->AddComponent<korrin::ImpulseSource>();
  // Only the light source is set, because Hitter calls no other strength.
  shakeGo->AddComponentWith<ScreenShake>([&](ScreenShake& s) { s.sourceLight = source; });

  SceneObject* block = SceneObject::Create("block");
  auto* renderer = block->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube);
  SceneObject* model = SceneObject::CreateChild(block->transform(), "model");
  Hitter* hitter = block->AddComponentWith<Hitter>([&](Hitter& h) {
    h.colour = block->AddComponentWith<ColorFlicker>([&](ColorFlicker& f) {
      f.mainRenderer = renderer;
      // With this flag each Blink() resets first, and a reset runs the callback. That keeps the
      // count rising although a new blink comes every 7 frames, before the previous one is
      // through.
      f.resetWhenStart = true;
      // The capture refers to the Hitter component itself, not to a local of this setup, so it
      // still holds when the callback runs in later frames.
      f.callback = [&h] { ++h.callbacks; };
    });
    h.scale = block->AddComponentWith<ScaleFlicker>([&](ScaleFlicker& f) { f.mainRenderer = &block->transform(); });
    h.model = block->AddComponentWith<ModelFlicker>([&](ModelFlicker& f) { f.go = model; });
    h.vibrator = block->AddComponentWith<Vibrator>([](Vibrator& v) { v._x = v._y = v._z = true; });
    h.coolDown = block->AddComponent<CoolDown>();
  });
  Step(100);  // warm up: the material instance, the rig's impulse list and the tween pool exist

  // Opened after the warm-up, so one-time allocations made there stay out of the measurement.
  korrin_test::AllocationWindow window;
  Step(300);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  // 400 updates hold 57 multiples of 7, and each of those blinks calls back at least once through
  // its reset. The bound shows that the quiet window really contained restarts.
  EXPECT_GT(hitter->callbacks, 40);
  TimeScale::ResetTimeScale();
}

}  // namespace
