#pragma once
// The interface system: keeps the enabled canvases, fits root canvases to the screen at the start
// of every frame, and walks the canvases in draw order for drawing and for hit testing.
//
// Draw order: layers (root canvases, and nested canvases with overrideSorting) by ascending
// sortingOrder, ties by the order in which they were enabled; inside a layer depth first, a parent
// before its children, children in sibling order. Later is on top. Hit testing walks the same list
// from the top down.
//
// When the engine has a renderer (RenderSystem), the system adds an overlay pass that fills the
// overlay batch with every graphic's quads each frame; without one, BuildQuads gives the same quads
// for tests.
//
// World-space canvases take no part in the screen's draw order or hit testing. Each one carries a
// renderer component of its own (attached when the canvas is enabled in world space, with the
// render library in the build) that submits its quads as draw items with the 3D scene, built by
// BuildWorldQuads; its material slots are not used, so material swaps on it change nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/ui/graphic.hpp"

namespace korrin {

class Canvas;
class OverlayBatch;

// One graphic in draw order with what its ancestors impose on it.
struct UiElement {
  Graphic* graphic = nullptr;
  Canvas* layer = nullptr;      // the layer canvas it draws in
  float alpha = 1.0f;           // product of the canvas groups above
  bool interactable = true;     // every canvas group above allows interaction
  bool blocksRaycasts = true;   // every canvas group above lets the pointer hit
  Rect clip{0, 0, -1, -1};      // intersection of the rect masks above, screen pixels; width < 0: none
};

class UiSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 500;         // after the window's BeginFrame has reported the screen size
  static constexpr int kOverlayOrder = 1000;  // overlay pass order (after whatever the renderer adds first)

  UiSystem();
  ~UiSystem() override;

  // The current engine's system, created on first use.
  static UiSystem& Get();

  void BeginFrame(Engine&) override;

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  // Every enabled graphic on an active object under an enabled canvas, back to front. Rebuilt on
  // each call into a reused list (no allocation once it has grown), so it reflects the hierarchy as
  // it is now.
  const std::vector<UiElement>& CollectElements();

  // The quads of every graphic, back to front, in screen pixels.
  void BuildQuads(std::vector<UiQuad>& out);

  // The elements of a world-space canvas, in draw order (nested canvases in place), into `out`.
  void CollectWorldElements(Canvas& canvas, std::vector<UiElement>& out);
  // The quads of a world-space canvas in its own plane (canvas units; place them in the world with
  // the canvas's localToWorldMatrix, or BillboardMatrix when it faces the camera). Glyphs are baked
  // for the size they show at through `viewProj` on `viewport` (pixels) when the canvas is placed
  // by `canvasToWorld`. `elements` is scratch space.
  void BuildWorldQuads(Canvas& canvas, const Mat4& canvasToWorld, const Mat4& viewProj, const Rect& viewport,
                       std::vector<UiElement>& elements, std::vector<UiQuad>& out);
  // Gives a world-space canvas its renderer if it has none (nothing without the render library).
  void AttachWorldRenderer(Canvas& canvas);
  // Materials of world-space glyphs and images, made with the first world-space renderer (null
  // before, and without the render library).
  const Material* worldGlyphMaterial() const { return worldGlyph_; }
  const Material* worldImageMaterial() const { return worldImage_; }
  // Number of quads the last fill of the overlay batch (or BuildQuads) produced.
  size_t lastQuadCount() const { return lastQuadCount_; }

  // Called by the renderer's overlay pass; compiled in when the render library is linked.
  void FillOverlay(OverlayBatch& batch);

 private:
  struct GroupState {
    float alpha;
    bool interactable;
    bool blocksRaycasts;
    Rect clip;
  };
  void Walk(Transform& t, Canvas* layer, GroupState state, bool isLayerRoot, bool world, std::vector<UiElement>& out);
  GroupState InheritedState(Canvas& layerCanvas) const;
  void TryAddOverlayPass(Engine& engine);

  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> layers_;
  std::vector<UiElement> elements_;
  std::vector<UiQuad> quads_;
  std::vector<Component*> scratchComponents_;
  uint64_t nextSerial_ = 1;
  size_t lastQuadCount_ = 0;
  int overlayToken_ = -1;
  const Material* worldGlyph_ = nullptr;
  const Material* worldImage_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace korrin
