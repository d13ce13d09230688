#pragma once
// Scene labels: a SceneLabelAgent on any scene object gets a text label from the scene's
// SceneLabelManager, which keeps the label over the object's screen point.
//
// The manager sits on a screen-space interface layer (its world space is screen pixels). When an
// agent starts, the manager copies `labelPrefab` under itself and hands it to the agent, which
// writes its `text` into it. Every frame, after the camera rig has posed the cameras (a shake
// included), each label is put at the main camera's screen point of its agent: x and y in pixels,
// z the distance in front of the camera. Placing after the camera moved, not on the fixed step,
// means a label never shows where its object was on screen a frame earlier.
//
// A label is shown only while its agent is active and enabled and the agent's point lies beyond
// the camera's near plane: a point behind the camera projects mirrored through the centre, so its
// label is hidden there rather than drawn at the wrong place. The manager owns the active flag of
// the label copies for that.
//
// Single instance: a new manager destroys the older component at creation; labels the older one
// made go with it (nothing would place them any more). Agents that start while no manager exists
// get no label, and a manager made later does not look for them. When an agent goes, the label
// copy the manager made for it goes too; a label that came from elsewhere loses its text only.
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/ui/label.hpp"

class SceneLabelAgent;

class SceneLabelManager : public korrin::Component {
 public:
  SceneLabelManager() : Component(Ticks::No) {}

  std::vector<korrin::Ref<SceneLabelAgent>> list;  // registration order
  korrin::Ref<korrin::Label> labelPrefab;           // set per scene: a label on a template
  korrin::Ref<korrin::Camera> mainCam;              // taken when the manager starts

  static inline korrin::Ref<SceneLabelManager> instance;
  // A live manager exists.
  static bool hasSceneLabel() { return instance.get() != nullptr; }

  // Appends the agent, copies the prefab under the manager and gives the copy to the agent.
  void Register(SceneLabelAgent& agent);
  // Destroys the agent's label (see above) and removes the agent from the list.
  void UnRegister(SceneLabelAgent& agent);
  // Puts every label over its agent now (the engine calls it every frame after the cameras moved).
  void PlaceLabels();

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;
};

class SceneLabelAgent : public korrin::Component {
 public:
  SceneLabelAgent() : Component(Ticks::No) {}

  std::string text;  // set per scene
  korrin::Ref<korrin::Label> label;

  // Activates the label's object, keeps the label and writes `text` into it.
  void SetLabel(korrin::Label& labelInput);

  void OnStart() override;
  void OnDestroy() override;
};
