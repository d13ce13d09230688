/*
 * Fits a root canvas to the screen and answers questions about scale and render mode for canvases
 * nested below it. OnEnable registers with UiSystem, makes sure an EventSystem exists and calls
 * ApplyScreenSize, which sizes and places the RectTransform in canvas units. The applied size,
 * scale and parent matrix are cached, so a repeated call with nothing changed returns false.
 * World-space and nested canvases are left as they are placed.
 */
#include "korrin/ui/canvas.hpp"

#include <algorithm>

#include "korrin/core/engine.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/ui/event_system.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/ui_system.hpp"

namespace korrin {

Canvas::Canvas() : Component(Ticks::No) {}

// A copy fits itself to the screen afresh and registers on its own enabling.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      scaleMode(other.scaleMode),
      matchMode(other.matchMode),
      referenceResolution(other.referenceResolution),
      constantScaleFactor(other.constantScaleFactor),
      sortingOrder(other.sortingOrder),
      overrideSorting(other.overrideSorting),
      renderMode(other.renderMode),
      faceCamera(other.faceCamera) {}

Canvas* Canvas::Create(std::string name, Transform* parent) {
  SceneObject* o = CreateUiObject(std::move(name), parent);
  return o->AddComponent<Canvas>();
}

Canvas* Canvas::CreateWorldSpace(std::string name, Transform* parent, Vec2 size, float worldUnitsPerUnit) {
  SceneObject* o = CreateUiObject(std::move(name), parent);
  // The cast holds because CreateUiObject builds its object around a RectTransform.
  auto* rt = static_cast<RectTransform*>(&o->transform());
  rt->SetSizeDelta(size);
  // OnEnable branches on renderMode, so the mode is set in the callback and not after the
  // component has been returned.
  Canvas* c = o->AddComponentWith<Canvas>([](Canvas& c) { c.renderMode = CanvasRenderMode::WorldSpace; });
  c->SetWorldUnitsPerUnit(worldUnitsPerUnit);
  return c;
}

float Canvas::worldUnitsPerUnit() const { return transform().localScale().x; }

void Canvas::SetWorldUnitsPerUnit(float units) { transform().SetLocalScale({units, units, units}); }

// The outermost canvas decides, so the renderMode of a nested canvas has no effect on this answer.
bool Canvas::isWorldSpace() const {
  return const_cast<Canvas*>(this)->rootCanvas()->renderMode == CanvasRenderMode::WorldSpace;
}

// For a 1600x900 screen and an 800x600 reference, sx is 2 and sy is 1.5. Expand takes 1.5, so the
// whole reference fits in a canvas of about 1067x600 units; Shrink takes 2, giving 800x450.
float Canvas::ComputeScaleFactor(CanvasScaleMode mode, ScreenMatchMode match, Vec2 reference, float constant,
                                 int width, int height) {
  // Written as negated comparisons so that a NaN reference also falls back to the constant, and so
  // does a zero one that would divide by zero.
  if (mode == CanvasScaleMode::ConstantPixelSize || !(reference.x > 0.0f) || !(reference.y > 0.0f))
    return constant > 0.0f ? constant : 1.0f;
  float sx = static_cast<float>(width) / reference.x;
  float sy = static_cast<float>(height) / reference.y;
  switch (match) {
    case ScreenMatchMode::Expand: return mathf::Min(sx, sy);
    case ScreenMatchMode::Shrink: return mathf::Max(sx, sy);
    case ScreenMatchMode::MatchWidth: return sx;
    case ScreenMatchMode::MatchHeight: return sy;
  }
  return 1.0f;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

// Keeps overwriting root on the way up, so the outermost enabled canvas wins. Disabled ones are
// passed over, and without an enabled ancestor the result is this canvas.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  return ComputeScaleFactor(root->scaleMode, root->matchMode, root->referenceResolution, root->constantScaleFactor,
                            Screen::width(), Screen::height());
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

bool Canvas::ApplyScreenSize() {
  if (renderMode == CanvasRenderMode::WorldSpace || !isRootCanvas()) return false;
  RectTransform* rt = rectTransform();
  if (!rt) {
    // The value -2 marks that the error was logged, so repeated calls do not fill the log.
    if (appliedWidth_ != -2) {
      log::Error("Canvas on '%s': the object needs a RectTransform (create it with Canvas::Create or CreateUiObject)",
                 sceneObject().name().c_str());
      appliedWidth_ = -2;
    }
    return false;
  }
  const int w = Screen::width(), h = Screen::height();
  const float s = scaleFactor();
  Transform* parent = rt->parent();
  const Mat4 parentWorld = parent ? parent->localToWorldMatrix() : Mat4::identity();
  const bool sameSize = w == appliedWidth_ && h == appliedHeight_ && s == appliedScale_;
  if (sameSize && std::equal(parentWorld.m, parentWorld.m + 16, appliedParent_.m)) return false;
  appliedWidth_ = w;
  appliedHeight_ = h;
  appliedScale_ = s;
  appliedParent_ = parentWorld;
  // The fields are written directly because the setters would each re-place the rect and refresh
  // the children before size and position agree.
  rt->anchorMin_ = rt->anchorMax_ = Vec2{0.0f, 0.0f};
  rt->pivot_ = {0.5f, 0.5f};
  rt->sizeDelta_ = {static_cast<float>(w) / s, static_cast<float>(h) / s};
  const Vec3 centre{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f};
  if (!parent) {
    rt->SetLocalRotation(Quat::identity());
    rt->SetLocalScale({s, s, 1.0f});
    rt->SetLocalPosition(centre);
  } else {
    // Undo the parent: the screen placement in world terms, its scale divided out per axis
    // (exact for a parent scaled uniformly or not turned).
    const Vec3 ps = parent->lossyScale();
    // An axis scaled to almost nothing cannot be divided out, so it is left at 1.
    auto inv = [](float v) { return mathf::Abs(v) > 1e-12f ? 1.0f / v : 1.0f; };
    rt->SetLocalScale({s * inv(ps.x), s * inv(ps.y), inv(ps.z)});
    rt->SetRotation(Quat::identity());
    rt->SetPosition(centre);
  }
  // Both anchors sit at zero, so the reference is recorded as zero under the current parent and
  // the anchored position equals the local one.
  rt->anchorRef_ = {0.0f, 0.0f};
  rt->anchorParent_ = parent ? parent->id() : ObjectId{};
  // A parent that only moved leaves this rect's size alone, so the children need no new layout.
  if (!sameSize) rt->RefreshChildLayout();
  return true;
}

void Canvas::OnEnable() {
  UiSystem::Get().Register(*this);
  EventSystem::Get();  // pointer events need it; created with the first canvas
  // A width of -1 matches no screen, which forces a fresh fit on enabling; -2 is kept so the
  // missing RectTransform is not reported again.
  appliedWidth_ = appliedWidth_ == -2 ? -2 : -1;
  ApplyScreenSize();
  if (renderMode == CanvasRenderMode::WorldSpace) UiSystem::Get().AttachWorldRenderer(*this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = Engine::Current().GetSystem<UiSystem>()) ui->Unregister(*this);
}

}  // namespace korrin
