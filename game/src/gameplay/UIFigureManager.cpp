/*
 * Shows floating numbers for lost points. PlayDelta takes a pooled copy of the label template,
 * writes the value into it and starts its fade, scale and rise tweens. The rise tween just stores
 * a height; FigurePlacement projects each tracked figure's world point in LateUpdate and adds that
 * height. When the rise ends, the copy goes back to its pool or is destroyed.
 */
#include "game/gameplay/UIFigureManager.hpp"

#include <algorithm>

#include "events/TweenExt.hpp"
#include "korrin/camera_rig/camera_brain.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin/ui/rect_transform.hpp"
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

  void Track(UIFigureManager::Figure& f) {
    const Ref<UIFigureManager::Figure> ref(&f);
    // A reused copy can bring back a Figure that is still listed; comparing ids keeps it from
    // being placed twice.
    for (const auto& g : figures_)
      if (g.id() == ref.id()) return;
    figures_.push_back(ref);
  }

  void LateUpdate(korrin::Engine&) override {
    // Compacts the list in place: figures still in use move down to index kept and the rest fall
    // off at the resize. An inactive figure leaves the list too and returns through Track.
    size_t kept = 0;
    for (size_t i = 0; i < figures_.size(); ++i) {
      UIFigureManager::Figure* f = figures_[i].get();
      if (!f || f->markedForDestroy() || !f->sceneObject().activeInHierarchy()) continue;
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
  // The position is set afresh on each call, so rise does not add up; it is applied in the
  // parent's local units.
  Vec3 local = t.localPosition();
  local.y += rise;
  t.SetLocalPosition(local);
}

korrin::ObjectPool& UIFigureManager::Pool() {
  korrin::SceneObject& source = labelTemplate->sceneObject();
  korrin::ObjectPool* pool = pool_.get();
  // A pool serves one template, so a changed labelTemplate gets a new pool.
  if (!pool || pool->templateObject() != &source) {
    pool = sceneObject().AddComponent<korrin::ObjectPool>();
    pool->SetTemplate(&source);
    pool_ = pool;
  }
  return *pool;
}

void UIFigureManager::PlayDelta(Vec3 playPos, float value) {
  UIFigureManager& self = *instance;
  if (!self.mainCam.get()) self.mainCam = &Camera::RequireMain();
  Camera& cam = *self.mainCam;
  const korrin::Color look = self.labelTemplate->color();

  korrin::SceneObject* copy = self.Pool().Spawn(&self.transform());
  if (!copy) return;
  korrin::Label& label = copy->RequireComponent<korrin::Label>();
  NumberText::SetText(label, "-{0}", value);
  // A reused copy still has the alpha its last fade left, so the template's colour is set again.
  label.SetColor(look);
  copy->SetActive(true);
  TweenExt::TextAlpha(*copy, 0, kFadeTime).setDelay(kFadeDelay);
  // A pop as it appears: from a little larger down to the template's own size.
  auto& rect = static_cast<korrin::RectTransform&>(copy->transform());
  const Vec3 size = self.labelTemplate->transform().localScale();
  rect.SetLocalScale(size * kPopScale);
  TweenExt::TweenScale(rect, size, kPopTime).setEase(korrin::TweenEase::OutQuad);

  Figure* figure = copy->GetComponent<Figure>();
  if (!figure) figure = copy->AddComponent<Figure>();
  figure->worldPoint = playPos;
  figure->camera = &cam;
  // Cleared before Place, or a reused copy would start at the height where its last rise ended.
  figure->rise = 0;
  figure->Place();
  FigurePlacement::Get().Track(*figure);

  TweenExt::Tween(*copy, 0, kRise)
      .setDuration(kRiseTime)
      .setEase(korrin::TweenEase::OutSine)
      .setOnUpdate([f = Ref<Figure>(figure)](float v) {
        if (Figure* p = f.get()) p->rise = v;
      })
      .setOnComplete([o = Ref<korrin::SceneObject>(copy)] {
        if (korrin::SceneObject* done = o.get())
          if (!korrin::ObjectPool::DespawnToPool(done)) korrin::Destroy(done);
      });
}
