// The seam to the renderer: the interface's quads go into the overlay batch. Without the render
// library in the build, there is nothing to draw into and both functions do nothing.
#include "korrin/ui/ui_system.hpp"

#if KORRIN_UI_HAS_RENDER
#include "korrin/render/overlay.hpp"
#include "korrin/render/render_system.hpp"
#endif

namespace korrin {

#if KORRIN_UI_HAS_RENDER

void UiSystem::TryAddOverlayPass(Engine& engine) {
  RenderSystem* rs = engine.GetSystem<RenderSystem>();
  if (!rs) return;
  std::shared_ptr<bool> alive = alive_;
  overlayToken_ = rs->AddOverlayPass(kOverlayOrder, [this, alive](OverlayBatch& batch) {
    if (*alive) FillOverlay(batch);
  });
}

void UiSystem::FillOverlay(OverlayBatch& batch) {
  quads_.clear();
  BuildQuads(quads_);
  for (const UiQuad& u : quads_) {
    OverlayQuad q;
    for (int i = 0; i < 4; ++i) {
      q.corners[i] = u.corners[i];
      q.uv[i] = u.uv[i];
    }
    q.color = u.color;
    q.texture = u.texture;
    q.material = u.material;
    switch (u.mode) {
      case UiQuadMode::Textured: q.mode = OverlayMode::Textured; break;
      case UiQuadMode::RoundedRect: q.mode = OverlayMode::RoundedRect; break;
      case UiQuadMode::Glyph: q.mode = OverlayMode::Glyph; break;
    }
    q.params = u.params;
    q.params2 = u.params2;
    q.clip = u.clip;
    batch.Add(q);
  }
}

#else

void UiSystem::TryAddOverlayPass(Engine&) {}
void UiSystem::FillOverlay(OverlayBatch&) {}

#endif

}  // namespace korrin
