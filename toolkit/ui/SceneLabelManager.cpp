/*
 * Gives agents text labels and moves those labels to the agents' screen points. Agents register in
 * OnStart and unregister in OnDestroy through the static instance, while an engine system calls
 * PlaceLabels in each late update. The list holds references, so entries whose agent or label has
 * gone are skipped when placing.
 */
#include "ui/SceneLabelManager.hpp"

#include <algorithm>

#include "korrin/camera_rig/camera_brain.hpp"

using korrin::Ref;

namespace {

// Calls the live manager every frame once the camera rig has posed the cameras.
class SceneLabelPlacement : public korrin::EngineSystem {
 public:
  // Running after the camera rig means WorldToScreenPoint sees this frame's camera pose.
  static constexpr int kOrder = korrin::CameraRigSystem::kOrder + 100;

  // The system is added once per engine and looks up the live manager each frame, so enabling
  // again or replacing the manager needs no second one.
  static void Ensure() {
    korrin::Engine& engine = korrin::Engine::Current();
    if (!engine.GetSystem<SceneLabelPlacement>()) engine.AddSystem<SceneLabelPlacement>(kOrder);
  }

  void LateUpdate(korrin::Engine&) override {
    SceneLabelManager* m = SceneLabelManager::instance.get();
    if (!m || !m->isActiveAndEnabled() || m->markedForDestroy()) return;
    korrin::Engine::Guard(m, "PlaceLabels", [m] { m->PlaceLabels(); });
  }
};

// Parentage is the ownership mark: Register creates its copies directly under the manager, so
// reparenting a copy makes it count as foreign.
bool MadeBy(const korrin::Label& l, const SceneLabelManager& m) {
  return l.transform().parent() == &m.transform();
}

}  // namespace

void SceneLabelManager::OnCreate() {
  SceneLabelManager* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
  list.reserve(32);
}

void SceneLabelManager::OnStart() { mainCam = korrin::Camera::main(); }

void SceneLabelManager::OnEnable() { SceneLabelPlacement::Ensure(); }

void SceneLabelManager::OnDestroy() {
  for (const Ref<SceneLabelAgent>& a : list) {
    SceneLabelAgent* agent = a.get();
    korrin::Label* l = agent ? agent->label.get() : nullptr;
    if (l && MadeBy(*l, *this)) korrin::Destroy(&l->sceneObject());
  }
  // A replaced manager may be destroyed after its successor has taken over instance, and must not
  // clear the successor's reference.
  if (instance.get() == this) instance = Ref<SceneLabelManager>();
}

void SceneLabelManager::Register(SceneLabelAgent& agent) {
  list.emplace_back(&agent);
  korrin::SceneObject* copy = korrin::Instantiate(labelPrefab->sceneObject(), &transform());
  agent.SetLabel(copy->RequireComponent<korrin::Label>());
}

void SceneLabelManager::UnRegister(SceneLabelAgent& agent) {
  // For a copy made here the whole object goes; for a foreign label only the Label component is
  // destroyed and its object stays.
  if (korrin::Label* l = agent.label.get()) {
    if (MadeBy(*l, *this))
      korrin::Destroy(&l->sceneObject());
    else
      korrin::Destroy(l);
  }
  auto it = std::find(list.begin(), list.end(), &agent);
  if (it != list.end()) list.erase(it);
}

void SceneLabelManager::PlaceLabels() {
  // The camera is looked up again once the kept one is gone; with none at all, labels stay as they
  // are.
  if (!mainCam.get()) mainCam = korrin::Camera::main();
  const korrin::Camera* cam = mainCam.get();
  if (!cam) return;
  for (const Ref<SceneLabelAgent>& a : list) {
    SceneLabelAgent* agent = a.get();
    korrin::Label* l = agent ? agent->label.get() : nullptr;
    if (!l || l->markedForDestroy()) continue;
    const korrin::Vec3 screen = cam->WorldToScreenPoint(agent->transform().position());
    // With a near plane at 0.3, an agent at depth 0.2 or behind the camera, where z is negative,
    // gets its label hidden.
    const bool shown = agent->isActiveAndEnabled() && screen.z > cam->nearClipPlane;
    // The position is set before activation, so a reappearing label does not show at its old
    // place.
    if (shown) l->transform().SetPosition(screen);
    korrin::SceneObject& o = l->sceneObject();
    if (o.activeSelf() != shown) o.SetActive(shown);
  }
}

void SceneLabelAgent::SetLabel(korrin::Label& labelInput) {
  // A copy of an inactive template would otherwise start inactive.
  labelInput.sceneObject().SetActive(true);
  label = &labelInput;
  labelInput.SetText(text);
}

void SceneLabelAgent::OnStart() {
  if (SceneLabelManager::hasSceneLabel()) SceneLabelManager::instance->Register(*this);
}

void SceneLabelAgent::OnDestroy() {
  if (SceneLabelManager::hasSceneLabel()) SceneLabelManager::instance->UnRegister(*this);
}
