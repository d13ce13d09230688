/*
 * Sets up what a scene label needs to be placed: a tagged camera that a virtual camera and an
 * impulse listener can move, a canvas, a label template and a manager that uses both. Build must
 * run first, as the other members are null until then; afterwards Agent adds labelled objects and
 * the next engine step gives them their labels. The screen size it sets is global, so the test
 * classes using it call Screen::Reset when they are destroyed.
 */
#pragma once
// A screen-space canvas holding the scene label manager and its label template, and a main camera
// at the origin looking along +z, driven by the camera rig so that screen shakes move it.
#include "effects/ScreenShake.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/camera_rig/impulse.hpp"
#include "korrin/camera_rig/virtual_camera.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/ui.hpp"
#include "ui/SceneLabelManager.hpp"

namespace scene_test {

struct LabelScene {
  korrin::SceneObject* camera = nullptr;
  korrin::Camera* cam = nullptr;
  korrin::Canvas* canvas = nullptr;
  korrin::Label* prefab = nullptr;
  SceneLabelManager* manager = nullptr;
  ScreenShake* shake = nullptr;

  void Build(korrin::Engine& engine) {
    korrin::Screen::SetSize(1080, 1920);
    camera = korrin::SceneObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    cam = camera->AddComponent<korrin::Camera>();
    camera->AddComponent<korrin::CameraBrain>();
    korrin::SceneObject* vcam = korrin::SceneObject::Create("vcam");
    vcam->AddComponent<korrin::VirtualCamera>();
    vcam->AddComponent<korrin::ImpulseListener>();
    korrin::SceneObject* shakeObj = korrin::SceneObject::Create("shake");
    // One heavy source serves all three strengths below, so a shake of any strength uses the same
    // preset.
    auto* source = korrin::SceneObject::CreateChild(shakeObj->transform(), "source")->AddComponent<korrin::ImpulseSource>();
    source->ApplyPreset(korrin::ImpulsePreset::Heavy);
    shake = shakeObj->AddComponentWith<ScreenShake>([&](ScreenShake& s) {
      s.sourceLight = source;
      s.sourceMedium = source;
      s.sourceHeavy = source;
    });

    canvas = korrin::Canvas::Create("Canvas");
    prefab = engine.CreateTemplate("Scene Label")->AddComponent<korrin::Label>();
    prefab->SetText("prefab text");
    manager = MakeManager();
  }

  // Separate from Build so that a test can add another manager later, on the same canvas and with
  // the same template; both must already exist.
  SceneLabelManager* MakeManager() {
    return korrin::CreateUiObject("Scene Labels", &canvas->transform())
        ->AddComponentWith<SceneLabelManager>([&](SceneLabelManager& m) { m.labelPrefab = prefab; });
  }

  // The text serves as the object's name and as the label's wording. The position is set before
  // the component is added, so the agent never exists at the origin first.
  static SceneLabelAgent* Agent(const char* text, korrin::Vec3 at) {
    korrin::SceneObject* o = korrin::SceneObject::Create(text);
    o->transform().SetPosition(at);
    return o->AddComponentWith<SceneLabelAgent>([&](SceneLabelAgent& a) { a.text = text; });
  }
};

}  // namespace scene_test
