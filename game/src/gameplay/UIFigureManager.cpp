#include "game/gameplay/UIFigureManager.hpp"

#include <algorithm>

#include "events/TweenExt.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/tween/tweens.hpp"
#include "ui/NumberText.hpp"

using korrin::Camera;
using korrin::Ref;
using korrin::Vec3;

namespace {

// Places every live figure after the camera rig has posed the cameras for the frame.
class FigurePlacement : public korrin::EngineSystem {
 public:
  static constexpr int kOrder = korrin::CameraRigSystem::kOrder + 100;

  static FigurePlacement& Get() {
    korrin::Engine& engine = korrin::Engine::Current();
    if (auto* s = engine.GetSystem<FigurePlacement>()) return *s;
    return engine.AddSystem<FigurePlacement>(kOrder);
  }

  FigurePlacement() { figures_.reserve(64); }

  void Track(UIFigureManager::Figure& f) { figures_.push_back(Ref<UIFigureManager::Figure>(&f)); }

  void LateUpdate(korrin::Engine&) override {
    size_t kept = 0;
    for (size_t i = 0; i < figures_.size(); ++i) {
      UIFigureManager::Figure* f = figures_[i].get();
      if (!f || f->markedForDestroy()) continue;
      figures_[kept++] = figures_[i];
      korrin::Engine::Guard(f, "Place", [f] { f->Place(); });
    }
    figures_.resize(kept);
  }

 private:
  std::vector<Ref<UIFigureManager::Figure>> figures_;
};

}  // namespace

void UIFigureManager::OnCreate() {
  UIFigureManager* older = instance.get();
  if (older && older != this) korrin::Destroy(older);
  instance = this;
}

void UIFigureManager::OnStart() {
  if (!mainCam.get()) mainCam = Camera::main();
}

void UIFigureManager::Figure::Place() {
  const Vec3 screen = camera->WorldToScreenPoint(worldPoint);
  korrin::Transform& t = transform();
  t.SetPosition({screen.x, screen.y, 0});
  Vec3 local = t.localPosition();
  local.y += rise;
  t.SetLocalPosition(local);
}

void UIFigureManager::PlayDelta(Vec3 playPos, float value) {
  UIFigureManager& self = *instance;
  if (!self.mainCam.get()) self.mainCam = &Camera::RequireMain();
  Camera& cam = *self.mainCam;

  korrin::SceneObject* copy = korrin::Instantiate(self.labelTemplate->sceneObject(), &self.transform());
  NumberText::SetText(copy->RequireComponent<korrin::Label>(), "-{0}", value);
  copy->SetActive(true);
  TweenExt::TextAlpha(*copy, 0, kFadeTime).setDelay(kFadeDelay);

  auto* figure = copy->AddComponentWith<Figure>([&](Figure& f) {
    f.worldPoint = playPos;
    f.camera = &cam;
  });
  figure->Place();
  FigurePlacement::Get().Track(*figure);

  TweenExt::Tween(*copy, 0, kRise)
      .setDuration(kRiseTime)
      .setEase(korrin::TweenEase::OutSine)
      .setOnUpdate([f = Ref<Figure>(figure)](float v) {
        if (Figure* p = f.get()) p->rise = v;
      })
      .setDestroyOnComplete();
}
