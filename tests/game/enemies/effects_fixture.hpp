/*
 * Builds the objects that hit effects need and hands out pointers to them. Build has to run before
 * a test uses a member or calls the managers' static functions. A shake travels from an impulse
 * source through the listener on the virtual camera, and the brain then moves the main camera,
 * which in turn decides where figures belong on the screen.
 */
#pragma once
// A small level set-up for the hit effects: a main camera driven by the camera rig (so screen
// shakes move it), a screen shake, a screen-space canvas with the figure manager and its label
// template, and the effect manager with two emitter templates.
#include <gtest/gtest.h>

#include "effects/ScreenShake.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/particles.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace enemies_test {

using korrin::SceneObject;
using korrin::Vec3;

// Frame steps every timing test runs at.
inline constexpr double kSteps[] = {1.0 / 50.0, 1.0 / 60.0};

// The members are plain pointers to objects the engine owns, null until Build. They do not notice
// destruction, so a test that outlives an object or loads another scene should hold a Ref instead.
struct EffectsScene {
  SceneObject* camera = nullptr;
  korrin::Camera* cam = nullptr;
  SceneObject* vcam = nullptr;
  ScreenShake* shake = nullptr;
  korrin::Canvas* canvas = nullptr;
  UIFigureManager* figures = nullptr;
  korrin::Label* labelTemplate = nullptr;
  VFXManager* vfx = nullptr;
  korrin::ParticleEmitter* hitTemplate = nullptr;
  korrin::ParticleEmitter* deadTemplate = nullptr;

  // Static, so that a test can make a further template without building a second scene.
  static korrin::ParticleEmitter* MakeEmitterTemplate(korrin::Engine& engine, const char* name) {
    SceneObject* t = engine.CreateTemplate(name);
    return t->AddComponentWith<korrin::ParticleEmitter>([](korrin::ParticleEmitter& e) {
      // The burst at time 0 is the sole source of particles, since the rate is 0. That lets a test
      // expect exactly 12 after the first frame, well under the limit of 32.
      e.bursts.push_back({0.0f, 12, 1, 0.0f});
      e.rateOverTime = 0;
      e.maxParticles = 32;
    });
  }

  void Build(korrin::Engine& engine, Vec3 cameraPos = {0, 8, -6}, Vec3 lookAt = {0, 0, 4}) {
    camera = SceneObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition(cameraPos);
    camera->transform().LookAt(lookAt);
    cam = camera->AddComponent<korrin::Camera>();
    camera->AddComponent<korrin::CameraBrain>();
    vcam = SceneObject::Create("vcam");
    // The same pose as the main camera, so the brain taking over does not shift the picture;
    // movement seen later comes from a shake.
    vcam->transform().SetPosition(cameraPos);
    vcam->transform().LookAt(lookAt);
    vcam->AddComponent<korrin::VirtualCamera>();
    vcam->AddComponent<korrin::ImpulseListener>();

    SceneObject* shakeObj = SceneObject::Create("shake");
    korrin::ImpulseSource* sources[3];
    const korrin::ImpulsePreset presets[] = {korrin::ImpulsePreset::Light, korrin::ImpulsePreset::Medium,
                                             korrin::ImpulsePreset::Heavy};
    for (int i = 0; i < 3; ++i) {
      // The index ties a source to its preset and to the field set below: 0 light, 1 medium, 2
      // heavy. Reordering one list means reordering the others.
      sources[i] = SceneObject::CreateChild(shakeObj->transform(), "source")->AddComponent<korrin::ImpulseSource>();
      sources[i]->ApplyPreset(presets[i]);
    }
    shake = shakeObj->AddComponentWith<ScreenShake>([&](ScreenShake& s) {
      s.sourceLight = sources[0];
      s.sourceMedium = sources[1];
      s.sourceHeavy = sources[2];
    });

    canvas = korrin::Canvas::Create("Canvas");
    SceneObject* labelT = engine.CreateTemplate("Figure");
    labelTemplate = labelT->AddComponent<korrin::Label>();
    labelTemplate->fontSize = 48;
    SceneObject* figureObj = korrin::CreateUiObject("Figures", &canvas->transform());
    figures = figureObj->AddComponentWith<UIFigureManager>([&](UIFigureManager& m) { m.labelTemplate = labelTemplate; });

    hitTemplate = MakeEmitterTemplate(engine, "Hit VFX");
    deadTemplate = MakeEmitterTemplate(engine, "Dead VFX");
    vfx = SceneObject::Create("VFX")->AddComponentWith<VFXManager>([&](VFXManager& v) {
      v.enemyHit = hitTemplate;
      v.enemyDead = deadTemplate;
    });
  }

  // Every live figure copy under the manager.
  std::vector<korrin::Label*> Figures() const {
    std::vector<korrin::Label*> out;
    // Finished figures can remain as children, inactive or waiting to be destroyed, so both kinds
    // are skipped. The result keeps the order of the children.
    for (korrin::Transform* c : figures->transform().children())
      if (!c->sceneObject().markedForDestroy() && c->sceneObject().activeSelf())
        if (auto* l = c->sceneObject().GetComponent<korrin::Label>()) out.push_back(l);
    return out;
  }
};

}  // namespace enemies_test
