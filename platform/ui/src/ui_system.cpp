/*
 * Keeps the list of canvases and turns the graphics beneath them into quads. For the screen,
 * BuildQuads calls CollectElements, which sorts the layers and has Walk flatten each tree into
 * elements carrying their alpha, input flags and clip. World-space canvases take a separate path,
 * one canvas at a time, through BuildWorldQuads with the caller's matrices and buffers. BeginFrame
 * brings canvas sizes up to date and hooks up the renderer. Canvases are held as plain pointers.
 */
#include "korrin/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "korrin/ui/canvas.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/world_space.hpp"

namespace korrin {

namespace {
// A negative width means no clipping, so the other rectangle wins unchanged. Otherwise 0..100 and
// 50..150 on an axis give 50..100.
Rect Intersect(const Rect& a, const Rect& b) {
  if (a.width < 0) return b;
  if (b.width < 0) return a;
  float x0 = mathf::Max(a.xMin(), b.xMin()), x1 = mathf::Min(a.xMax(), b.xMax());
  float y0 = mathf::Max(a.yMin(), b.yMin()), y1 = mathf::Min(a.yMax(), b.yMax());
  // An empty intersection keeps a zero (not negative) size: everything is clipped away.
  return {x0, y0, mathf::Max(0.0f, x1 - x0), mathf::Max(0.0f, y1 - y0)};
}
}  // namespace

UiSystem::UiSystem() : alive_(std::make_shared<bool>(true)) {
  canvases_.reserve(16);
  layers_.reserve(16);
  elements_.reserve(256);
  quads_.reserve(1024);
}

// The overlay callback holds its own share of this flag, so it can still read it after the system
// is gone and then does nothing.
UiSystem::~UiSystem() { *alive_ = false; }

UiSystem& UiSystem::Get() { return Engine::Current().AddSystem<UiSystem>(kOrder); }

void UiSystem::BeginFrame(Engine& engine) {
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    c->ApplyScreenSize();
    if (c->renderMode == CanvasRenderMode::WorldSpace) AttachWorldRenderer(*c);  // switched since enabled
  }
  // The token stays negative while there is no render system, so the attempt is repeated every
  // frame until one exists.
  if (overlayToken_ < 0) TryAddOverlayPass(engine);
}

// Registering twice keeps the first serial. Leaving and coming back gives a new one, which moves
// the canvas behind its equals in the sort order.
void UiSystem::Register(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  canvas.serial_ = nextSerial_++;
  canvases_.push_back(&canvas);
}

// Must happen before the canvas is destroyed, or canvases_ keeps a dangling pointer. An unknown
// canvas is ignored.
void UiSystem::Unregister(Canvas& canvas) {
  auto it = std::find(canvases_.begin(), canvases_.end(), &canvas);
  if (it != canvases_.end()) canvases_.erase(it);
}

UiSystem::GroupState UiSystem::InheritedState(Canvas& layerCanvas) const {
  // Groups and masks of the layer's ancestors, applied root first.
  GroupState s{1.0f, true, true, Rect{0, 0, -1, -1}};
  // Collected from the parent upwards and applied in reverse, because a group that ignores its
  // parents replaces what came from above. The layer itself is left out: Walk applies its group
  // and mask. At most the 64 nearest ancestors count.
  Transform* chain[64];
  int n = 0;
  for (Transform* t = layerCanvas.transform().parent(); t && n < 64; t = t->parent()) chain[n++] = t;
  for (int i = n - 1; i >= 0; --i) {
    SceneObject& o = chain[i]->sceneObject();
    if (CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
      // Only the group values start afresh; the clip of outer masks stays. A group of 0.5 under
      // another of 0.5 gives 0.25, or 0.5 if it ignores its parents.
      if (g->ignoreParentGroups) s = {g->alpha(), g->interactable, g->blocksRaycasts, s.clip};
      else s = {s.alpha * g->alpha(), s.interactable && g->interactable, s.blocksRaycasts && g->blocksRaycasts, s.clip};
    }
    if (RectMask* m = o.GetComponent<RectMask>(); m && m->enabled())
      if (auto* rt = dynamic_cast<RectTransform*>(chain[i])) s.clip = Intersect(s.clip, rt->worldBounds());
  }
  return s;
}

// Goes depth first, parents before children, and that order becomes the order of the quads. The
// state is passed by value, so what one branch changes does not reach its siblings.
void UiSystem::Walk(Transform& t, Canvas* layer, GroupState s, bool isLayerRoot, bool world, std::vector<UiElement>& out) {
  SceneObject& o = t.sceneObject();
  // Skips the whole subtree, not just this object.
  if (!o.activeInHierarchy() || o.markedForDestroy()) return;
  // The layer's root is exempt, or its own canvas would end the walk at once. In world space
  // nested canvases are walked as part of the root.
  if (!isLayerRoot && !world)
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;  // its own layer
  if (CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
    if (g->ignoreParentGroups) s = {g->alpha(), g->interactable, g->blocksRaycasts, s.clip};
    else s = {s.alpha * g->alpha(), s.interactable && g->interactable, s.blocksRaycasts && g->blocksRaycasts, s.clip};
  }
  // Runs before this object's mask is applied, so a mask clips the children but not the graphics
  // beside it.
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->enabled() && !g->markedForDestroy())
      out.push_back(UiElement{g, layer, s.alpha, s.interactable, s.blocksRaycasts, s.clip});
  }
  // Masks clip in screen pixels, which a world-space canvas has none of.
  if (!world)
    if (RectMask* m = o.GetComponent<RectMask>(); m && m->enabled())
      if (auto* rt = dynamic_cast<RectTransform*>(&t)) s.clip = Intersect(s.clip, rt->worldBounds());
  for (Transform* child : t.children()) Walk(*child, layer, s, false, world, out);
}

// The returned list is a member that the next call refills, so don't keep the reference.
const std::vector<UiElement>& UiSystem::CollectElements() {
  elements_.clear();
  layers_.clear();
  for (Canvas* c : canvases_) {
    // A world-space root (a block's number) is skipped on its own field first: the layer and
    // world-space tests walk the parents, which costs a frame dozens of look-ups per numbered block.
    if (c->renderMode == CanvasRenderMode::WorldSpace || !c->isActiveAndEnabled() || !c->isLayer() ||
        c->isWorldSpace())
      continue;
    c->ApplyScreenSize();  // a parent moved since the frame began
    layers_.push_back(c);
  }
  // The serial settles ties, since std::sort may otherwise reorder equal layers from one frame to
  // the next.
  std::sort(layers_.begin(), layers_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->serial() < b->serial();
  });
  for (Canvas* layer : layers_) Walk(layer->transform(), layer, InheritedState(*layer), true, false, elements_);
  return elements_;
}

// Clears the output first, so an inactive canvas leaves no stale elements.
void UiSystem::CollectWorldElements(Canvas& canvas, std::vector<UiElement>& out) {
  out.clear();
  if (!canvas.isActiveAndEnabled()) return;
  GroupState s = InheritedState(canvas);
  // Ancestor masks may have set a clip in screen pixels; only alpha and the input flags carry
  // over.
  s.clip = Rect{0, 0, -1, -1};
  Walk(canvas.transform(), &canvas, s, true, true, out);
}

// Adds to out without clearing it; elements is scratch space that is overwritten.
void UiSystem::BuildWorldQuads(Canvas& canvas, const Mat4& canvasToWorld, const Mat4& viewProj, const Rect& viewport,
                               std::vector<UiElement>& elements, std::vector<UiQuad>& out) {
  CollectWorldElements(canvas, elements);
  if (elements.empty()) return;
  // Elements are placed relative to the canvas, in its plane: that is what billboarding turns.
  const Mat4 toCanvas = canvas.transform().localToWorldMatrix().Inverse();
  for (const UiElement& e : elements) {
    RectTransform* rt = e.graphic->rectTransform();
    if (!rt || e.alpha <= 0.0f) continue;
    const Mat4 rel = toCanvas * rt->localToWorldMatrix();
    const Rect r = rt->rect();
    GraphicContext ctx;
    ctx.localToScreen = &rel;
    ctx.multiply = Color{1.0f, 1.0f, 1.0f, e.alpha};
    ctx.worldSpace = true;
    // The scale is taken at the centre of the element's rectangle as this view sees it, so it
    // follows distance and billboarding.
    ctx.pixelsPerUnit = ProjectedPixelsPerUnit(viewProj, viewport, canvasToWorld * rel, r.center());
    if (!(ctx.pixelsPerUnit > 0.0f)) continue;  // behind the camera
    Engine::Guard(e.graphic, "BuildQuads", [&] { e.graphic->BuildQuads(ctx, out); });
  }
}

void UiSystem::BuildQuads(std::vector<UiQuad>& out) {
  size_t before = out.size();
  for (const UiElement& e : CollectElements()) {
    RectTransform* rt = e.graphic->rectTransform();
    // Elements faded to nothing are dropped here rather than in Walk, so CollectElements still
    // lists them.
    if (!rt || e.alpha <= 0.0f) continue;
    const Mat4& m = rt->localToWorldMatrix();
    GraphicContext ctx;
    ctx.localToScreen = &m;
    ctx.multiply = Color{1.0f, 1.0f, 1.0f, e.alpha};
    ctx.clip = e.clip;
    // The length does not change with rotation: (0, 2) gives 2 and so does (-2, 0) after a quarter
    // turn.
    ctx.pixelsPerUnit = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
    Engine::Guard(e.graphic, "BuildQuads", [&] { e.graphic->BuildQuads(ctx, out); });
  }
  // The caller may pass a list that already holds quads; only the new ones are counted.
  lastQuadCount_ = out.size() - before;
}

}  // namespace korrin
