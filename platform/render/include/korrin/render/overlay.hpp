#pragma once
// The overlay batch: screen-space quads (the interface, debug text) that the renderer draws after
// the 3D scene and post-processing, every frame, in submission order.
//
// The interface layer never calls GL. It registers a pass with RenderSystem::AddOverlayPass; once
// per frame the renderer clears the batch, calls every pass in ascending order, and draws what
// they added. The batch itself needs no GL, so layout tests can inspect the quads directly.
//
// Drawing: consecutive quads share one draw call while they use the same material, clip and
// texture (quads without a texture fit into any call of a material of one's own) and, with the
// interface's own shader, cost the same work per pixel: textured (text and images), plain, or
// rounded. A software rasteriser runs every path a call's shader has on every pixel, so a panel
// in a call with text would pay for a texture fetch per pixel. A large rounded box is drawn as
// a plain middle and bands along its edges, the only place its corners and edges need working out.
#include <cstdint>
#include <span>
#include <vector>

#include "korrin/core/math.hpp"

namespace korrin {

class Texture;
class Material;

enum class OverlayMode : uint8_t {
  Textured,     // texture (white when none) times colour
  RoundedRect,  // signed-distance rounded box from params, times texture and colour
  Glyph,        // colour with alpha from the R channel of a glyph atlas
};

struct OverlayQuad {
  // Screen pixels, origin bottom-left, y up; order: bottom-left, top-left, top-right, bottom-right.
  Vec2 corners[4];
  // Same order; default full texture.
  Vec2 uv[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  Color color = Color::white();  // straight alpha, multiplied with the texture
  const Texture* texture = nullptr;  // null: plain white
  // Null: the default interface shader. Otherwise a material whose shader has the interface
  // vertex layout (see Shader::CreateOverlay): packages register their own, e.g. an SDF image.
  const Material* material = nullptr;
  OverlayMode mode = OverlayMode::Textured;
  Vec4 params{};   // RoundedRect: (width px, height px, corner radius px, edge softness px)
  Vec4 params2{};  // free for custom materials (a per-vertex attribute)
  Rect clip{0.0f, 0.0f, -1.0f, -1.0f};  // scissor in pixels; width < 0: none

  // An axis-aligned quad over `r` (pixels) with the full texture.
  static OverlayQuad FromRect(Rect r, Color color = Color::white(), const Texture* texture = nullptr);
};

class OverlayBatch {
 public:
  // Room for a text-heavy interface from the start, so a label that gains a glyph mid-game does
  // not allocate; beyond it the storage grows, then is reused frame after frame.
  static constexpr size_t kInitialQuads = 1024;
  OverlayBatch();
  void Add(const OverlayQuad& q);
  void Clear() { quads_.clear(); }
  std::span<const OverlayQuad> quads() const { return quads_; }
  size_t size() const { return quads_.size(); }
  // Draw calls the batch took when it was last drawn (0 before the first frame).
  int drawCalls() const { return drawCalls_; }

  // Renderer side.
  void SetDrawCalls(int n) { drawCalls_ = n; }

 private:
  std::vector<OverlayQuad> quads_;
  int drawCalls_ = 0;
};

}  // namespace korrin
