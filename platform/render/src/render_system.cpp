#include "korrin/render/render_system.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "builtin.hpp"
#include "gl.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/core/time.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/light.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/post_processing.hpp"
#include "korrin/render/renderer.hpp"

namespace korrin {

namespace {
constexpr int kInstanceFloats = 24;  // model matrix, colour 0, colour 1
constexpr int kOverlayFloats = 20;   // position 2, uv 2, colour 4, params 4, params2 4, extra 4
constexpr int kShadowFloats = 7;     // corner 2, centre 3, radius, strength
constexpr int kShadowCorners = 6;

struct ItemInfo {
  const Shader* shader;
  uint64_t materialKey;
  float depth;     // transparent: the sort point along the camera's forward axis; opaque: nearness
                   // to the camera (squared distance in perspective)
  float farDepth;  // of the bounds' farthest corner
  bool transparent;
  Color c0, c1;
};

struct OpaqueBatch {
  size_t first, count;
  float key;
};

struct OverlayBatchInfo {
  size_t firstQuad, quadCount;
  const Material* material;
  Rect clip;
  const Texture* texture;  // null: only untextured quads so far
  int modes;               // bit (1 << OverlayMode) per mode present
  bool anyTextured, anyPlain;
  bool texelExact;  // every textured quad maps texels 1:1 onto whole pixels
  int kind;         // the interface shader's batches: OverlayKind of every quad
};

// What the interface shader's variant for a call pays for per pixel: a texture fetch, the
// rounded box's distance, or neither. llvmpipe runs both sides of a branch, so a call mixing
// kinds costs every pixel the dearest path; calls hold one kind each.
int OverlayKind(OverlayMode mode, bool textured) { return (textured ? 1 : 0) | (mode == OverlayMode::RoundedRect ? 2 : 0); }

bool Whole(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

// An axis-aligned quad on whole pixels whose UVs step exactly one texel per pixel (what a label
// makes of unrotated text): sampled at pixel centres, a filtered fetch lands on texel centres,
// so a nearest fetch gives the same colour for less work.
bool TexelExact(const Vec2* c, const Vec2* uv, const Texture& t) {
  const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
  if (c[0].x != c[1].x || c[2].x != c[3].x || c[0].y != c[3].y || c[1].y != c[2].y) return false;
  if (uv[0].x != uv[1].x || uv[2].x != uv[3].x || uv[0].y != uv[3].y || uv[1].y != uv[2].y) return false;
  if (!Whole(c[0].x) || !Whole(c[0].y) || !Whole(c[2].x) || !Whole(c[2].y)) return false;
  if (!Whole(uv[0].x * tw) || !Whole(uv[0].y * th)) return false;
  return std::fabs((c[2].x - c[0].x) - (uv[2].x - uv[0].x) * tw) < 1e-3f &&
         std::fabs((c[2].y - c[0].y) - (uv[2].y - uv[0].y) * th) < 1e-3f;
}

bool SameClip(const Rect& a, const Rect& b) {
  if (a.width < 0 && b.width < 0) return true;
  return a == b;
}

// A rounded box covers its pixels fully (its distance at most minus half the edge softness)
// everywhere but in bands along its edges as wide as a corner's radius across the top and bottom
// and half the softness at the sides. Drawn as a plain quad there, the distance is worked out
// only in the bands: the same pixels for a fraction of the work (a panel's middle is most of it).
// Splits the box's local pixel frame (0..width, 0..height) into those bands and, last, the plain
// middle: rectangles (x0, y0, x1, y1). Returns how many, 0 when the middle is too small to pay
// for the extra quads or the quad is no parallelogram (its local frame would not be affine).
constexpr float kSplitMiddlePixels = 64.0f * 64.0f;
int SplitRoundedBox(const OverlayQuad& q, float pieces[5][4]) {
  const Vec2* c = q.corners;
  if (std::fabs(c[0].x + c[2].x - c[1].x - c[3].x) > 1e-3f || std::fabs(c[0].y + c[2].y - c[1].y - c[3].y) > 1e-3f)
    return 0;
  const float w = q.params.x, h = q.params.y;
  const float r = std::clamp(q.params.z, 0.0f, 0.5f * std::min(w, h));
  const float side = 0.5f * std::max(q.params.w, 1.0f) + 1.0f;  // a pixel more than needed
  const float band = std::max(r, side);
  if ((w - 2.0f * side) * (h - 2.0f * band) < kSplitMiddlePixels) return 0;
  const float rects[5][4] = {{0, 0, w, band},
                             {0, h - band, w, h},
                             {0, band, side, h - band},
                             {w - side, band, w, h - band},
                             {side, band, w - side, h - band}};
  std::memcpy(pieces, rects, sizeof rects);
  return 5;
}

// Above this share of a camera's view, depth is cleared over the whole view. llvmpipe clears a
// whole buffer by filling memory but a part of one by drawing a quad, at about twice the cost per
// pixel (1080 x 1920, two threads: the whole depth buffer 1.8 ms, 95 % of it 3.5 - 4 ms).
constexpr float kPartDepthClearShare = 0.4f;

// Pixels (x0, y0, x1, y1) that depth-tested draws of one camera can reach.
struct PixelBox {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool everywhere = false;
  bool empty() const { return !everywhere && (x1 < x0 || y1 < y0); }
};

// Adds the world box `b` as seen through `viewProj` in the viewport (x, y, w, h). A box reaching
// behind the eye plane could cover any pixel; one wholly behind it draws nothing.
void AddProjected(PixelBox& box, const Mat4& viewProj, const Bounds& b, const float viewport[4]) {
  if (box.everywhere) return;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  int behind = 0;
  for (int c = 0; c < 8; ++c) {
    const Vec3 e{c & 1 ? b.extents.x : -b.extents.x, c & 2 ? b.extents.y : -b.extents.y, c & 4 ? b.extents.z : -b.extents.z};
    const Vec3 p = b.center + e;
    const Vec4 clip = viewProj * Vec4{p.x, p.y, p.z, 1.0f};
    if (clip.w <= 1e-6f) {
      ++behind;
      continue;
    }
    const float nx = clip.x / clip.w, ny = clip.y / clip.w;
    if (!std::isfinite(nx) || !std::isfinite(ny)) {  // a degenerate matrix or box: no telling
      box.everywhere = true;
      return;
    }
    x0 = std::min(x0, nx), x1 = std::max(x1, nx), y0 = std::min(y0, ny), y1 = std::max(y1, ny);
  }
  if (behind == 8) return;
  if (behind > 0) {
    box.everywhere = true;
    return;
  }
  box.x0 = std::min(box.x0, viewport[0] + (x0 * 0.5f + 0.5f) * viewport[2]);
  box.x1 = std::max(box.x1, viewport[0] + (x1 * 0.5f + 0.5f) * viewport[2]);
  box.y0 = std::min(box.y0, viewport[1] + (y0 * 0.5f + 0.5f) * viewport[3]);
  box.y1 = std::max(box.y1, viewport[1] + (y1 * 0.5f + 0.5f) * viewport[3]);
}
}  // namespace

struct RenderSystem::Impl {
  RenderQueue queue;
  std::vector<Camera*> cameras;
  std::vector<ItemInfo> info;
  std::vector<uint32_t> order;
  std::vector<OpaqueBatch> opaqueBatches;
  std::vector<float> instanceData;
  std::vector<float> shadowData;
  std::vector<float> overlayVerts;
  std::vector<OverlayBatchInfo> overlayBatches;
  // Everything rewritten per frame goes through `stream`, in the buffers of the frame's slot;
  // fences[slot] marks the end of the last frame drawn in it.
  gl::StreamBuffer stream;
  GLsync fences[gl::kFramesInFlight] = {};
  int slot = 0;
  GLuint shadowProgram = 0, shadowVao = 0;
  GLint shadowViewProj = -1;
  GLint shadowGrade = -1;
  GLuint vignetteProgram = 0, vignetteVao = 0, vignetteIbo = 0;
  GLint vignetteScreen = -1;
  std::vector<float> vignetteVerts;
  Mat4 grade;
  bool grading = false;
  GLuint overlayVao = 0;
  // Indices of many copies of one small shape (the overlay's quads, the blob shadows' hexagons),
  // grown when more come.
  struct ShapeIndices {
    GLuint ibo = 0;
    std::vector<uint32_t> indices;
    size_t capacity = 0;  // shapes
  };
  ShapeIndices quadIndices, hexagonIndices;
  GLuint nearestSampler[2] = {};  // clamped, repeating
  const Shader* boundShader = nullptr;
  bool boundTextured = true, boundFlat = false;
  uint64_t boundMaterial = 0;
  const Texture* boundOverride = nullptr;
  Mat4 viewProj, view;
  Vec3 cameraPos, lightDir;
  Color lightColor, ambient;
  float time = 0.0f;
  Vec2 screen;

  // Makes `s` hold at least `shapes` copies of `pattern` (indices into one shape's `vertices`
  // vertices); the vertex array it serves must be bound (the element buffer is part of its state).
  template <size_t N>
  static void Grow(ShapeIndices& s, size_t shapes, uint32_t vertices, const uint32_t (&pattern)[N]) {
    if (shapes <= s.capacity) return;
    const size_t cap = std::max<size_t>(shapes, s.capacity * 2);
    s.indices.resize(cap * N);
    for (size_t i = 0; i < cap; ++i)
      for (size_t k = 0; k < N; ++k) s.indices[i * N + k] = static_cast<uint32_t>(i) * vertices + pattern[k];
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint32_t)), s.indices.data(),
                 GL_STATIC_DRAW);
    s.capacity = cap;
  }
  void QuadIndices(size_t quads) {
    static constexpr uint32_t kQuad[6] = {0, 3, 2, 0, 2, 1};
    Grow(quadIndices, quads, 4, kQuad);
  }
  // A fan of four triangles over six corners.
  void HexagonIndices(size_t hexagons) {
    static constexpr uint32_t kHexagon[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    Grow(hexagonIndices, hexagons, kShadowCorners, kHexagon);
  }
};

namespace {

// Blending onto the frame: colour over (or added to) what is there, the frame's alpha left as
// cleared (opaque). One blend function for all channels with alpha writes masked is the cheap
// case for software GL; separate colour and alpha functions cost it a third more per pixel.
void BlendOver(bool additive = false) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// Clears write every channel, whatever the last blended draw masked.
void ClearFrame(GLbitfield buffers) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(buffers);
}

void ApplyState(const Shader& shader, BlendMode blend, bool transparent) {
  const ShaderOptions& o = shader.options();
  if (o.depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDepthMask(o.depthWrite && !transparent ? GL_TRUE : GL_FALSE);
  if (o.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(o.cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  if (!transparent) {
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  } else {
    BlendOver(blend == BlendMode::Additive);
  }
}

// Uploads the material's values for every property the shader declares.
int ApplyMaterial(const Shader& shader, const Material& m, const Texture* overrideMain) {
  const auto& props = shader.properties();
  const auto& ids = shader.propertyIds();
  int unit = 0;
  for (size_t i = 0; i < props.size(); ++i) {
    const int loc = shader.PropertyLocation(i);
    const Material::Property* p = nullptr;
    for (const auto& mp : m.properties())
      if (mp.id == ids[i]) {
        p = &mp;
        break;
      }
    if (props[i].type == PropertyType::Texture) {
      const Texture* t = p ? p->texture.get() : nullptr;
      if (overrideMain && ids[i] == shader.mainTextureId()) t = overrideMain;
      if (!t) t = &Texture::White();
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, t->GpuHandle());
      const int st = shader.PropertySTLocation(i);
      const Vec4 v = p ? p->st : props[i].defaultValue;
      if (st >= 0) glUniform4f(st, v.x, v.y, v.z, v.w);
      ++unit;
      continue;
    }
    if (loc < 0) continue;
    const Vec4 v = p ? p->value : props[i].defaultValue;
    if (props[i].type == PropertyType::Float) glUniform1f(loc, v.x);
    else glUniform4f(loc, v.x, v.y, v.z, v.w);
  }
  return unit;
}

// Exposure, filter, contrast around mid grey, saturation (Rec. 709 luma) and a hue rotation about
// the grey axis, applied in that order, as one affine matrix on (r, g, b, 1).
Mat4 GradingMatrix(const PostSettings& p) {
  const float e = std::exp2(p.postExposure);
  const Mat4 exposure = Mat4::Scale({e * p.colorFilter.r, e * p.colorFilter.g, e * p.colorFilter.b});
  const float k = 1.0f + p.contrast / 100.0f;
  const Mat4 contrast = Mat4::Translate({0.5f * (1.0f - k), 0.5f * (1.0f - k), 0.5f * (1.0f - k)}) * Mat4::Scale({k, k, k});
  const float sat = 1.0f + p.saturation / 100.0f;
  const float w[3] = {0.2126f, 0.7152f, 0.0722f};
  Mat4 saturation;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) saturation(row, col) = (row == col ? sat : 0.0f) + (1.0f - sat) * w[col];
  const float a = p.hueShift * mathf::kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
  const float u = 0.57735027f;  // the unit grey axis (1, 1, 1) / sqrt(3)
  const float cross[3][3] = {{0, -u, u}, {u, 0, -u}, {-u, u, 0}};
  Mat4 hue;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) hue(row, col) = (row == col ? ca : 0.0f) + sa * cross[row][col] + (1.0f - ca) * u * u;
  return hue * saturation * contrast * exposure;
}

}  // namespace

// Rings from the vignette's inner edge out past the corners, alpha following its smoothstep
// (linearly between rings). Radii use the post shader's metric: distance from the centre in
// screen heights, times sqrt(2).
namespace {
constexpr int kVignetteSegments = 48, kVignetteSteps = 8;
constexpr int kVignetteRings = kVignetteSteps + 2;  // at most: the steps and one past the corners
}  // namespace

static void DrawVignette(RenderSystem::Impl& m, const PostSettings& post, int W, int H) {
  constexpr int kSegments = kVignetteSegments, kSteps = kVignetteSteps;
  const float intensity = mathf::Clamp01(post.vignetteIntensity);
  const float inner = 1.0f - intensity, smooth = std::max(post.vignetteSmoothness, 0.01f);
  const float toPixels = static_cast<float>(H) / 1.41421356f;
  const float corner = std::sqrt(0.25f * static_cast<float>(W) * static_cast<float>(W) + 0.25f * static_cast<float>(H) * static_cast<float>(H)) * 1.02f;
  float radii[kSteps + 2], alphas[kSteps + 2];
  int rings = 0;
  for (int k = 0; k <= kSteps; ++k) {
    const float t = static_cast<float>(k) / kSteps;
    radii[rings] = std::max(0.0f, (inner + smooth * t) * toPixels);
    alphas[rings] = (t * t * (3.0f - 2.0f * t)) * intensity;
    ++rings;
  }
  if (radii[rings - 1] < corner) {
    radii[rings] = corner;
    alphas[rings] = intensity;
    ++rings;
  }
  const Color vc = post.vignetteColor;
  const float cx = 0.5f * static_cast<float>(W), cy = 0.5f * static_cast<float>(H);
  m.vignetteVerts.clear();
  for (int r = 0; r < rings; ++r) {
    for (int sgm = 0; sgm <= kSegments; ++sgm) {
      const float a = 2.0f * mathf::kPi * static_cast<float>(sgm) / kSegments;
      const float v[6] = {cx + std::cos(a) * radii[r], cy + std::sin(a) * radii[r], vc.r, vc.g, vc.b, alphas[r]};
      m.vignetteVerts.insert(m.vignetteVerts.end(), v, v + 6);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  BlendOver();
  glUseProgram(m.vignetteProgram);
  glUniform2f(m.vignetteScreen, static_cast<float>(W), static_cast<float>(H));
  glBindVertexArray(m.vignetteVao);
  const size_t at = m.stream.Write(m.vignetteVerts.data(), m.vignetteVerts.size() * sizeof(float));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(at));
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(at + 2 * sizeof(float)));
  // The index buffer holds the bands between every ring there can be; draw those there are.
  const int indices = (rings - 1) * kSegments * 6;
  glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
  gl::CountDraw(indices / 3);
  glBindVertexArray(0);
}

// Where this camera's depth-tested items (gathered into m.queue, described in m.info) and blob
// shadows can draw, in pixels; m.viewProj must be the camera's.
static PixelBox DepthTestedPixels(RenderSystem::Impl& m, const RenderSettings& rs, GLint vx, GLint vy, GLsizei vw,
                                  GLsizei vh) {
  const float viewport[4] = {static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw), static_cast<float>(vh)};
  PixelBox box;
  // Past the share where the whole view is cleared anyway, the rest need not be looked at.
  const float wholeFrom = kPartDepthClearShare * viewport[2] * viewport[3];
  auto enough = [&] {
    if (box.everywhere || box.empty()) return box.everywhere;
    const float w = std::min(box.x1, viewport[0] + viewport[2]) - std::max(box.x0, viewport[0]);
    const float h = std::min(box.y1, viewport[1] + viewport[3]) - std::max(box.y0, viewport[1]);
    if (w > 0 && h > 0 && w * h > wholeFrom) box.everywhere = true;
    return box.everywhere;
  };
  const auto& items = m.queue.items();
  for (size_t i = 0; i < items.size() && !enough(); ++i) {
    const DrawItem& it = items[i];
    const ShaderOptions& o = m.info[i].shader->options();
    if (!o.depthTest) continue;
    if (it.hasWorldBounds) AddProjected(box, m.viewProj, it.worldBounds, viewport);
    else if (o.placedByModel) AddProjected(box, m.viewProj, it.mesh->bounds().Transformed(it.model), viewport);
    else box.everywhere = true;
  }
  if (rs.blobShadows && m.shadowProgram) {
    // As drawn: a disc at most 1.25 times its radius on the shadow plane.
    for (const Vec4& s : m.queue.shadows()) {
      if (enough()) break;
      AddProjected(box, m.viewProj, Bounds{{s.x, rs.shadowPlaneY + 0.002f, s.z}, {s.w * 1.25f, 0.0f, s.w * 1.25f}}, viewport);
    }
  }
  return box;
}

// --- RenderSystem ---
RenderSystem& RenderSystem::Open(Engine& engine, const WindowSettings& settings) {
  if (RenderSystem* existing = engine.GetSystem<RenderSystem>()) return *existing;
  // Everything the frame needs is made now: no system may be added while systems run.
  RenderSettings::Of(engine);
  InstallScreenRays(engine);
  RenderSystem& rs = engine.AddSystem<RenderSystem>(100, settings);
  if (settings.installInput) engine.SetInputBackend(&rs.window().input());
  return rs;
}

RenderSystem* RenderSystem::Get() {
  Engine* e = Engine::TryCurrent();
  return e ? e->GetSystem<RenderSystem>() : nullptr;
}

RenderSystem::RenderSystem(const WindowSettings& settings)
    : window_(std::make_unique<Window>(settings)), impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.stream.Create();
  // Blob shadows: a unit quad in x / z, instanced per shadow.
  std::string error;
  m.shadowProgram = gl::BuildProgram(builtin::kShadowVertex, builtin::kShadowFragment, error);
  if (!m.shadowProgram) log::Error("RenderSystem: shadow shader: %s", error.c_str());
  m.shadowViewProj = m.shadowProgram ? glGetUniformLocation(m.shadowProgram, "u_ViewProj") : -1;
  m.shadowGrade = m.shadowProgram ? glGetUniformLocation(m.shadowProgram, "u_Grade") : -1;
  // Vignette rings.
  m.vignetteProgram = gl::BuildProgram(builtin::kVignetteVertex, builtin::kVignetteFragment, error);
  if (!m.vignetteProgram) log::Error("RenderSystem: vignette shader: %s", error.c_str());
  m.vignetteScreen = m.vignetteProgram ? glGetUniformLocation(m.vignetteProgram, "u_ScreenSize") : -1;
  glGenVertexArrays(1, &m.vignetteVao);
  glGenBuffers(1, &m.vignetteIbo);
  glBindVertexArray(m.vignetteVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.vignetteIbo);
  {
    std::vector<uint32_t> idx;
    idx.reserve((kVignetteRings - 1) * kVignetteSegments * 6);
    for (int r = 0; r + 1 < kVignetteRings; ++r) {
      for (int sgm = 0; sgm < kVignetteSegments; ++sgm) {
        const uint32_t a = static_cast<uint32_t>(r * (kVignetteSegments + 1) + sgm), b = a + kVignetteSegments + 1;
        const uint32_t q[6] = {a, b, b + 1, a, b + 1, a + 1};
        idx.insert(idx.end(), q, q + 6);
      }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  }
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  m.vignetteVerts.reserve(kVignetteRings * (kVignetteSegments + 1) * 6);
  // Blob shadows: a hexagon around each shadow's disc from the stream buffer (corner, centre and
  // radius, strength per vertex), one plain indexed draw for all of them. Instanced, the software
  // rasteriser's vertex stage would run (and allocate) once per shadow. Each triangle costs
  // llvmpipe set-up, binning and a pass over the pixel blocks its edges cross, and the blocks
  // along a fan's inner edges are visited twice; most of a blob is hidden under its caster, so
  // those per-triangle costs weigh more than the few clear pixels a hexagon has over an octagon
  // (4.5 % more area, two triangles fewer).
  glGenBuffers(1, &m.quadIndices.ibo);
  glGenBuffers(1, &m.hexagonIndices.ibo);
  glGenVertexArrays(1, &m.shadowVao);
  glBindVertexArray(m.shadowVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.hexagonIndices.ibo);
  for (GLuint loc = 0; loc < 3; ++loc) glEnableVertexAttribArray(loc);
  // Overlay.
  glGenSamplers(2, m.nearestSampler);
  for (int i = 0; i < 2; ++i) {
    const GLint wrap = i ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(m.nearestSampler[i], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(m.nearestSampler[i], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(m.nearestSampler[i], GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(m.nearestSampler[i], GL_TEXTURE_WRAP_T, wrap);
  }
  glGenVertexArrays(1, &m.overlayVao);
  glBindVertexArray(m.overlayVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.quadIndices.ibo);
  for (GLuint loc = 0; loc < 6; ++loc) glEnableVertexAttribArray(loc);
  glBindVertexArray(0);
  m.order.reserve(1024);
  m.info.reserve(1024);
  m.opaqueBatches.reserve(256);
  m.instanceData.reserve(1024 * kInstanceFloats);
  m.overlayVerts.reserve(OverlayBatch::kInitialQuads * 4 * kOverlayFloats);
  m.overlayBatches.reserve(64);
  m.queue.items().reserve(1024);
  m.queue.shadows().reserve(512);
  m.cameras.reserve(8);
}

RenderSystem::~RenderSystem() {
  Impl& m = *impl_;
  if (Engine* e = Engine::TryCurrent())
    if (e->input().backend() == &window_->input()) e->SetInputBackend(nullptr);
  if (gl::CurrentContext() != 0) {
    for (GLsync& f : m.fences)
      if (f) glDeleteSync(f);
    m.stream.Destroy();
    glDeleteProgram(m.shadowProgram);
    glDeleteProgram(m.vignetteProgram);
    glDeleteVertexArrays(1, &m.vignetteVao);
    GLuint vaos[2] = {m.shadowVao, m.overlayVao};
    glDeleteVertexArrays(2, vaos);
    GLuint bufs[3] = {m.vignetteIbo, m.quadIndices.ibo, m.hexagonIndices.ibo};
    glDeleteBuffers(3, bufs);
    glDeleteSamplers(2, m.nearestSampler);
  }
  impl_.reset();
  window_.reset();
}

namespace detail {
void FillScreenRays(Engine& engine);  // camera_rays.cpp
}

void RenderSystem::BeginFrame(Engine& engine) {
  detail::FillScreenRays(engine);  // a physics world made since
  window_->PumpEvents(engine);
  window_->ApplyFrameRate(engine.clock().targetFrameRate);
}

void RenderSystem::Render(Engine& engine) {
  DrawFrame(engine);
  if (!pendingScreenshot_.empty()) {
    std::string path = std::move(pendingScreenshot_);
    pendingScreenshot_.clear();
    try {
      WriteScreenshot(path);
    } catch (const std::exception& e) {
      log::Error("%s", e.what());
    }
  }
  window_->Swap();
  // The frame's end in GL's queue; the frame after next waits for it (DrawFrame).
  Impl& m = *impl_;
  if (gl::kFencedFrames) {
    if (m.fences[m.slot]) glDeleteSync(m.fences[m.slot]);
    m.fences[m.slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }
  glFlush();  // hand the frame to the rasteriser now, not when the next one fills its queue
  m.slot = (m.slot + 1) % gl::kFramesInFlight;
}

int RenderSystem::AddOverlayPass(int order, std::function<void(OverlayBatch&)> fill) {
  auto at = passes_.begin();
  while (at != passes_.end() && at->order <= order) ++at;
  passes_.insert(at, Pass{order, nextPassToken_, std::move(fill)});
  return nextPassToken_++;
}

void RenderSystem::RemoveOverlayPass(int token) {
  passes_.erase(std::remove_if(passes_.begin(), passes_.end(), [&](const Pass& p) { return p.token == token; }),
                passes_.end());
}

void RenderSystem::Finish() { glFinish(); }

void RenderSystem::RequestScreenshot(std::string path) { pendingScreenshot_ = std::move(path); }

void RenderSystem::SaveScreenshot(const std::string& path) {
  DrawFrame(Engine::Current());
  WriteScreenshot(path);
}

void RenderSystem::WriteScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the frame is opaque
  WritePng(path, w, h, rgba.data());
}

void RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  DrawFrame(Engine::Current());
  width = window_->drawableWidth();
  height = window_->drawableHeight();
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

void RenderSystem::DrawFrame(Engine& engine) {
  Impl& m = *impl_;
  window_->MakeCurrent();
  // At most kFramesInFlight frames queued: wait for the one that last used this slot's buffers.
  if (GLsync f = m.fences[m.slot]) {
    while (glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(f);
    m.fences[m.slot] = nullptr;
  }
  m.stream.Begin(m.slot);
  gl::gDrawCalls = 0;
  gl::gTriangles = 0;
  stats_ = {};
  const int W = window_->drawableWidth(), H = window_->drawableHeight();
  if (W <= 0 || H <= 0) return;
  m.screen = {static_cast<float>(W), static_cast<float>(H)};
  m.time = static_cast<float>(engine.clock().time);

  static const RenderSettings kDefaults;
  const RenderSettings* found = RenderSettings::Find(engine);
  const RenderSettings& rs = found ? *found : kDefaults;
  if (Light* light = Light::main()) {
    m.lightDir = light->transform().forward();
    m.lightColor = light->color * light->intensity;
  } else {
    m.lightDir = rs.defaultLightDirection.Normalized();
    m.lightColor = rs.defaultLightColor;
  }
  m.ambient = rs.ambient;

  // Grading happens in the scene shaders and the vignette is drawn as rings: the scene goes
  // straight into the window's buffer, with no full-screen pass.
  const PostSettings post = PostProcessVolume::Evaluate();
  m.grade = GradingMatrix(post);
  m.grading = post.postExposure != 0.0f || post.contrast != 0.0f || post.saturation != 0.0f || post.hueShift != 0.0f ||
              post.colorFilter.r != 1.0f || post.colorFilter.g != 1.0f || post.colorFilter.b != 1.0f;
  auto graded = [&](Color c) {
    Vec4 g = m.grade * Vec4{c.r, c.g, c.b, 1.0f};
    return Color{mathf::Clamp01(g.x), mathf::Clamp01(g.y), mathf::Clamp01(g.z), 1.0f};
  };
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  Camera::AllCameras(m.cameras);
  // A first camera that clears the whole screen makes the frame's own clear redundant (a full
  // clear is not free on a software rasteriser).
  bool covered = false;
  if (!m.cameras.empty() && m.cameras[0]->clear == CameraClear::Color) {
    const Rect r = m.cameras[0]->pixelRect();
    covered = r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= static_cast<float>(W) - 0.5f && r.yMax() >= static_cast<float>(H) - 0.5f;
  }
  // Cameras that clear depth clear it where they draw depth-tested things only; a camera that
  // clears nothing draws over what earlier ones left, so then depth is cleared whole.
  const bool partDepth =
      std::none_of(m.cameras.begin(), m.cameras.end(), [](const Camera* c) { return c->clear == CameraClear::Nothing; });
  if (!covered) {
    const Color cc = graded(rs.clearColor);
    glClearColor(cc.r, cc.g, cc.b, 1.0f);
    ClearFrame(partDepth ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!partDepth) stats_.depthClearedPixels += static_cast<long>(W) * H;
  }
  for (Camera* cam : m.cameras) {
    // --- gather ---
    m.queue.Begin(*cam, m.time);
    const uint32_t mask = cam->cullingMask;
    for (Renderer* r : Renderer::Enabled()) {
      if (!r->isActiveAndEnabled()) continue;
      if (!(mask & (1u << r->sceneObject().layer()))) continue;
      Engine::Guard(r, "Submit", [&] { r->Submit(m.queue); });
    }
    auto& items = m.queue.items();
    const size_t n = items.size();
    m.info.resize(n);
    m.order.resize(n);
    const Vec3 camPos = m.queue.cameraPosition(), camFwd = m.queue.cameraForward();
    for (size_t i = 0; i < n; ++i) {
      const DrawItem& it = items[i];
      ItemInfo& inf = m.info[i];
      const Shader& sh = it.material->shader();
      inf.shader = &sh;
      inf.materialKey = it.material->BatchKey();
      inf.c0 = (sh.instanceColor0Id() >= 0 ? it.material->GetColor(sh.instanceColor0Id()) : Color::white()) * it.tint;
      inf.c1 = sh.instanceColor1Id() >= 0 ? it.material->GetColor(sh.instanceColor1Id()) : Color::clear();
      const BlendMode bm = it.material->blendMode();
      inf.transparent = bm == BlendMode::Alpha || bm == BlendMode::Additive || (bm == BlendMode::Auto && inf.c0.a < 0.999f);
      const Vec3 centre = it.hasSortPoint ? it.sortPoint : it.model.Translation();
      inf.depth = Vec3::Dot(centre - camPos, camFwd);
      if (!inf.transparent) {
        const Bounds& lb = it.mesh->bounds();
        const Mat4& mm = it.model;
        float reach = 0.0f;
        for (int col = 0; col < 3; ++col)
          reach += std::fabs(camFwd.x * mm(0, col) + camFwd.y * mm(1, col) + camFwd.z * mm(2, col)) * lb.extents[col];
        const Vec3 toCentre = mm.MultiplyPoint3x4(lb.center) - camPos;
        inf.farDepth = Vec3::Dot(toCentre, camFwd) + reach;
        // Seen in perspective, what stands between the camera and a neighbour is nearer to the
        // camera itself, not only along its axis (a row of blocks seen from its middle).
        if (!cam->orthographic) inf.depth = toCentre.SqrMagnitude();
      }
      m.order[i] = static_cast<uint32_t>(i);
    }
    // Opaque first, grouped by state; then transparent, back to front.
    std::sort(m.order.begin(), m.order.end(), [&](uint32_t a, uint32_t b) {
      const ItemInfo &ia = m.info[a], &ib = m.info[b];
      if (ia.transparent != ib.transparent) return !ia.transparent;
      const DrawItem &da = items[a], &db = items[b];
      if (!ia.transparent) {
        if (ia.shader != ib.shader) return ia.shader < ib.shader;
        if (da.mesh != db.mesh) return da.mesh < db.mesh;
        if (da.subMesh != db.subMesh) return da.subMesh < db.subMesh;
        if (ia.materialKey != ib.materialKey) return ia.materialKey < ib.materialKey;
        if (da.textureOverride != db.textureOverride) return da.textureOverride < db.textureOverride;
        if (ia.depth != ib.depth) return ia.depth < ib.depth;
        return a < b;
      }
      if (da.sortingOrder != db.sortingOrder) return da.sortingOrder < db.sortingOrder;
      if (da.material->renderQueue != db.material->renderQueue) return da.material->renderQueue < db.material->renderQueue;
      if (ia.depth != ib.depth) return ia.depth > ib.depth;
      return a < b;
    });
    // --- instance data, in draw order ---
    m.instanceData.resize(n * kInstanceFloats);
    for (size_t k = 0; k < n; ++k) {
      const uint32_t i = m.order[k];
      float* f = &m.instanceData[k * kInstanceFloats];
      std::memcpy(f, items[i].model.m, 16 * sizeof(float));
      const Color c0 = m.info[i].c0, c1 = m.info[i].c1;
      f[16] = c0.r; f[17] = c0.g; f[18] = c0.b; f[19] = c0.a;
      f[20] = c1.r; f[21] = c1.g; f[22] = c1.b; f[23] = c1.a;
    }
    const size_t instanceBase = n > 0 ? m.stream.Write(m.instanceData.data(), m.instanceData.size() * sizeof(float)) : 0;

    // --- camera set-up ---
    const Rect pr = cam->pixelRect();
    const GLint vx = static_cast<GLint>(std::lround(pr.x)), vy = static_cast<GLint>(std::lround(pr.y));
    const GLsizei vw = static_cast<GLsizei>(std::lround(pr.width)), vh = static_cast<GLsizei>(std::lround(pr.height));
    if (vw <= 0 || vh <= 0) continue;
    glViewport(vx, vy, vw, vh);
    m.view = cam->worldToCameraMatrix();
    m.viewProj = cam->projectionMatrix() * m.view;
    if (cam->clear != CameraClear::Nothing) {
      // Scissored to the viewport (a scissor covering the whole buffer costs nothing).
      glEnable(GL_SCISSOR_TEST);
      glScissor(vx, vy, vw, vh);
      const Color bg = graded(cam->backgroundColor);
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      const GLbitfield color = cam->clear == CameraClear::Color ? GL_COLOR_BUFFER_BIT : 0;
      const PixelBox box = partDepth ? DepthTestedPixels(m, rs, vx, vy, vw, vh) : PixelBox{0, 0, 0, 0, true};
      const long viewPixels = static_cast<long>(vw) * vh;
      GLint dx0 = vx, dy0 = vy, dx1 = vx + vw, dy1 = vy + vh;
      if (!box.everywhere && !box.empty()) {
        // Clamped while still floats: a box far off the view must not overflow the integers.
        auto within = [](float v, GLint lo, GLint hi) {
          return static_cast<GLint>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
        };
        dx0 = within(std::floor(box.x0) - 1, vx, vx + vw);
        dy0 = within(std::floor(box.y0) - 1, vy, vy + vh);
        dx1 = within(std::ceil(box.x1) + 1, vx, vx + vw);
        dy1 = within(std::ceil(box.y1) + 1, vy, vy + vh);
      }
      const long depthPixels = box.empty() || dx1 <= dx0 || dy1 <= dy0 ? 0 : static_cast<long>(dx1 - dx0) * (dy1 - dy0);
      if (depthPixels > kPartDepthClearShare * static_cast<float>(viewPixels)) {
        ClearFrame(color | GL_DEPTH_BUFFER_BIT);
        stats_.depthClearedPixels += viewPixels;
      } else {
        if (color) ClearFrame(color);
        if (depthPixels > 0) {
          glScissor(dx0, dy0, dx1 - dx0, dy1 - dy0);
          ClearFrame(GL_DEPTH_BUFFER_BIT);
          stats_.depthClearedPixels += depthPixels;
        }
      }
      glDisable(GL_SCISSOR_TEST);
    }
    m.cameraPos = camPos;
    m.boundShader = nullptr;

    auto sameBatch = [&](uint32_t a, uint32_t b) {
      const ItemInfo &ia = m.info[a], &ib = m.info[b];
      const DrawItem &da = items[a], &db = items[b];
      return ia.shader == ib.shader && da.mesh == db.mesh && da.subMesh == db.subMesh && ia.materialKey == ib.materialKey &&
             da.textureOverride == db.textureOverride && ia.transparent == ib.transparent && da.indexCount == db.indexCount;
    };
    auto drawBatch = [&](size_t first, size_t count) {
      const uint32_t i = m.order[first];
      const DrawItem& it = items[i];
      const Shader& sh = *m.info[i].shader;
      const bool textured = it.textureOverride || it.material->mainTexture();
      const bool flat = it.mesh->flatShaded();
      if (!sh.Use(textured, m.grading, flat)) return;
      if (m.boundShader != &sh || m.boundTextured != textured || m.boundFlat != flat) {
        m.boundShader = &sh;
        m.boundTextured = textured;
        m.boundFlat = flat;
        m.boundMaterial = 0;
        if (int l = sh.FrameLocation(0); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.viewProj.m);
        if (int l = sh.FrameLocation(1); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.view.m);
        if (int l = sh.FrameLocation(2); l >= 0) glUniform3f(l, m.cameraPos.x, m.cameraPos.y, m.cameraPos.z);
        if (int l = sh.FrameLocation(3); l >= 0) glUniform3f(l, m.lightDir.x, m.lightDir.y, m.lightDir.z);
        if (int l = sh.FrameLocation(4); l >= 0) glUniform4f(l, m.lightColor.r, m.lightColor.g, m.lightColor.b, 1.0f);
        if (int l = sh.FrameLocation(5); l >= 0) glUniform4f(l, m.ambient.r, m.ambient.g, m.ambient.b, 1.0f);
        if (int l = sh.FrameLocation(6); l >= 0) glUniform1f(l, m.time);
        if (int l = sh.FrameLocation(7); l >= 0) glUniform2f(l, m.screen.x, m.screen.y);
        if (int l = sh.FrameLocation(8); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.grade.m);
      }
      if (m.boundMaterial != m.info[i].materialKey || m.boundOverride != it.textureOverride || m.boundMaterial == 0) {
        ApplyMaterial(sh, *it.material, it.textureOverride);
        m.boundMaterial = m.info[i].materialKey;
        m.boundOverride = it.textureOverride;
      }
      ApplyState(sh, it.material->blendMode(), m.info[i].transparent);
      if (!it.mesh->Bind()) return;
      glBindBuffer(GL_ARRAY_BUFFER, m.stream.name());
      const size_t base = instanceBase + first * kInstanceFloats * sizeof(float);
      const GLsizei stride = kInstanceFloats * sizeof(float);
      for (GLuint c = 0; c < 6; ++c) {
        const GLuint loc = 4 + c;
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
        glVertexAttribDivisor(loc, 1);
      }
      Mesh::SubMesh sm = it.mesh->subMesh(it.subMesh);
      if (it.indexCount >= 0) sm.count = std::min(sm.count, static_cast<uint32_t>(it.indexCount) / 3 * 3);
      if (sm.count == 0) return;
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<size_t>(sm.first) * sizeof(uint32_t)),
                              static_cast<GLsizei>(count));
      gl::CountDraw(static_cast<int>(sm.count / 3 * count));
      stats_.sceneDrawCalls++;
      stats_.instances += static_cast<int>(count);
    };

    size_t k = 0;
    // Opaque, roughly front to back so that hidden pixels fail the depth test before they are
    // shaded and written: batches in the order of their nearest item's farthest extent, which
    // puts floors, walls and backdrops (large, reaching far back) after what stands on them.
    m.opaqueBatches.clear();
    while (k < n && !m.info[m.order[k]].transparent) {
      size_t end = k + 1;
      float key = m.info[m.order[k]].farDepth;
      while (end < n && sameBatch(m.order[k], m.order[end])) key = std::min(key, m.info[m.order[end++]].farDepth);
      m.opaqueBatches.push_back({k, end - k, key});
      k = end;
    }
    std::sort(m.opaqueBatches.begin(), m.opaqueBatches.end(), [](const OpaqueBatch& a, const OpaqueBatch& b) {
      return a.key != b.key ? a.key < b.key : a.first < b.first;
    });
    for (const OpaqueBatch& b : m.opaqueBatches) drawBatch(b.first, b.count);
    // Blob shadows, over the opaque ground, under everything transparent.
    const auto& shadows = m.queue.shadows();
    if (rs.blobShadows && !shadows.empty() && m.shadowProgram) {
      m.shadowData.clear();
      for (const Vec4& s : shadows) {
        const float height = s.y - rs.shadowPlaneY;
        if (height < -0.05f) continue;  // below the ground
        const float fade = rs.shadowFadeHeight > 0.0f ? 1.0f - mathf::Clamp01(height / rs.shadowFadeHeight) : 1.0f;
        const float strength = rs.shadowStrength * fade;
        if (strength <= 0.0f) continue;
        const float y = rs.shadowPlaneY + 0.002f, radius = s.w * (1.0f + 0.25f * (1.0f - fade));
        // A regular hexagon around the unit disc (its sides touch the circle), in order round it.
        constexpr float kR = 1.15470054f, kH = 0.57735027f;  // 2 / sqrt 3, 1 / sqrt 3
        constexpr float kCorners[kShadowCorners][2] = {{kR, 0}, {kH, 1}, {-kH, 1}, {-kR, 0}, {-kH, -1}, {kH, -1}};
        for (const auto& c : kCorners) {
          const float vertex[kShadowFloats] = {c[0], c[1], s.x, y, s.z, radius, strength};
          m.shadowData.insert(m.shadowData.end(), vertex, vertex + kShadowFloats);
        }
      }
      const size_t count = m.shadowData.size() / (kShadowCorners * kShadowFloats);
      if (count > 0) {
        glUseProgram(m.shadowProgram);
        m.boundShader = nullptr;
        glUniformMatrix4fv(m.shadowViewProj, 1, GL_FALSE, m.viewProj.m);
        glUniformMatrix4fv(m.shadowGrade, 1, GL_FALSE, m.grade.m);
        glBindVertexArray(m.shadowVao);
        m.HexagonIndices(count);
        const size_t at = m.stream.Write(m.shadowData.data(), m.shadowData.size() * sizeof(float));
        constexpr GLsizei stride = kShadowFloats * sizeof(float);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at + 2 * sizeof(float)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at + 6 * sizeof(float)));
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        BlendOver();
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 12), GL_UNSIGNED_INT, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
        gl::CountDraw(static_cast<int>(count * 4));
      }
    }
    // Transparent.
    while (k < n) {
      size_t end = k + 1;
      while (end < n && sameBatch(m.order[k], m.order[end])) ++end;
      drawBatch(k, end - k);
      k = end;
    }
  }
  glBindVertexArray(0);

  // --- vignette ---
  if (post.vignetteIntensity > 0.0f && m.vignetteProgram) DrawVignette(m, post, W, H);

  // --- overlay ---
  overlay_.Clear();
  for (size_t i = 0; i < passes_.size(); ++i) {
    auto& fill = passes_[i].fill;
    Engine::Guard(nullptr, "OverlayPass", [&] { fill(overlay_); });
  }
  const auto quads = overlay_.quads();
  int overlayCalls = 0;
  if (!quads.empty()) {
    m.overlayVerts.resize(quads.size() * 4 * kOverlayFloats);
    m.overlayBatches.clear();
    OverlayBatchInfo cur{};
    bool open = false;
    size_t written = 0;  // quads in overlayVerts: a split rounded box is several
    // Writes one quad (corners, uv and local pixel positions in corner order) drawn in `mode`.
    auto emit = [&](const OverlayQuad& q, const Vec2* corners, const Vec2* uv, const Vec2* local, OverlayMode mode) {
      const Texture* tex = q.texture;
      const int kind = OverlayKind(mode, tex != nullptr);
      if (open && (cur.material != q.material || !SameClip(cur.clip, q.clip) || (tex && cur.texture && cur.texture != tex) ||
                   (!q.material && cur.kind != kind))) {
        m.overlayBatches.push_back(cur);
        open = false;
      }
      if (!open) {
        cur = OverlayBatchInfo{written, 0, q.material, q.clip, nullptr, 0, false, false, true, kind};
        open = true;
      }
      if (tex) cur.texture = tex;
      cur.quadCount++;
      cur.modes |= 1 << (static_cast<int>(mode) & 7);
      if (tex) {
        cur.anyTextured = true;
        if (cur.texelExact && !TexelExact(corners, uv, *tex)) cur.texelExact = false;
      } else {
        cur.anyPlain = true;
      }
      if ((written + 1) * 4 * kOverlayFloats > m.overlayVerts.size()) m.overlayVerts.resize((written + 1) * 4 * kOverlayFloats);
      float* f = &m.overlayVerts[written * 4 * kOverlayFloats];
      for (int c = 0; c < 4; ++c, f += kOverlayFloats) {
        f[0] = corners[c].x; f[1] = corners[c].y;
        f[2] = uv[c].x; f[3] = uv[c].y;
        f[4] = q.color.r; f[5] = q.color.g; f[6] = q.color.b; f[7] = q.color.a;
        f[8] = q.params.x; f[9] = q.params.y; f[10] = q.params.z; f[11] = q.params.w;
        f[12] = q.params2.x; f[13] = q.params2.y; f[14] = q.params2.z; f[15] = q.params2.w;
        f[16] = static_cast<float>(mode); f[17] = tex ? 1.0f : 0.0f;
        f[18] = local[c].x; f[19] = local[c].y;
      }
      ++written;
    };
    for (const OverlayQuad& q : quads) {
      float pieces[5][4];
      const int n = !q.material && q.mode == OverlayMode::RoundedRect ? SplitRoundedBox(q, pieces) : 0;
      if (n == 0) {
        const Vec2 local[4] = {{0, 0}, {0, q.params.y}, {q.params.x, q.params.y}, {q.params.x, 0}};
        emit(q, q.corners, q.uv, local, q.mode);
        continue;
      }
      // Pieces are placed affinely in the quad; their corners on a shared grid, so neighbours
      // meet exactly and every pixel is drawn once.
      const Vec2 ex = q.corners[3] - q.corners[0], ey = q.corners[1] - q.corners[0];
      const Vec2 ux = q.uv[3] - q.uv[0], uy = q.uv[1] - q.uv[0];
      const float w = q.params.x, h = q.params.y;
      auto at = [&](float x, float y, Vec2& corner, Vec2& uv) {
        if ((x == 0 || x == w) && (y == 0 || y == h)) {
          const int k = x == 0 ? (y == 0 ? 0 : 1) : (y == 0 ? 3 : 2);
          corner = q.corners[k];
          uv = q.uv[k];
          return;
        }
        corner = q.corners[0] + ex * (x / w) + ey * (y / h);
        uv = q.uv[0] + ux * (x / w) + uy * (y / h);
      };
      for (int i = 0; i < n; ++i) {
        const float* p = pieces[i];
        const Vec2 local[4] = {{p[0], p[1]}, {p[0], p[3]}, {p[2], p[3]}, {p[2], p[1]}};
        Vec2 corners[4], uv[4];
        for (int k = 0; k < 4; ++k) at(local[k].x, local[k].y, corners[k], uv[k]);
        emit(q, corners, uv, local, i == n - 1 ? OverlayMode::Textured : OverlayMode::RoundedRect);
      }
    }
    if (open) m.overlayBatches.push_back(cur);
    m.overlayVerts.resize(written * 4 * kOverlayFloats);

    glBindVertexArray(m.overlayVao);
    const size_t at = m.stream.Write(m.overlayVerts.data(), m.overlayVerts.size() * sizeof(float));
    const int sizes[6] = {2, 2, 4, 4, 4, 4};
    size_t offset = at;
    for (GLuint loc = 0; loc < 6; ++loc) {
      glVertexAttribPointer(loc, sizes[loc], GL_FLOAT, GL_FALSE, kOverlayFloats * sizeof(float), reinterpret_cast<void*>(offset));
      offset += static_cast<size_t>(sizes[loc]) * sizeof(float);
    }
    m.QuadIndices(written);
    glViewport(0, 0, W, H);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    BlendOver();
    uint32_t nearestUnits = 0;  // texture units with the nearest sampler bound
    for (const OverlayBatchInfo& b : m.overlayBatches) {
      const Shader& sh = b.material ? b.material->shader() : Shader::Overlay();
      if (!sh.UseOverlay(b.modes, !b.anyTextured ? 0 : b.anyPlain ? 2 : 1)) continue;
      m.boundShader = nullptr;
      int unit = 0;
      if (b.material) unit = ApplyMaterial(sh, *b.material, nullptr);
      if (int l = sh.FrameLocation(7); l >= 0) glUniform2f(l, m.screen.x, m.screen.y);
      if (int l = sh.FrameLocation(6); l >= 0) glUniform1f(l, m.time);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, (b.texture ? b.texture : &Texture::White())->GpuHandle());
      const bool nearest = b.texture && b.texelExact;
      if (nearest || (nearestUnits & (1u << unit))) {
        glBindSampler(static_cast<GLuint>(unit), nearest ? m.nearestSampler[b.texture->wrap == TextureWrap::Repeat] : 0);
        nearestUnits = nearest ? nearestUnits | (1u << unit) : nearestUnits & ~(1u << unit);
      }
      if (b.clip.width >= 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(b.clip.xMin())), static_cast<GLint>(std::floor(b.clip.yMin())),
                  static_cast<GLsizei>(std::ceil(b.clip.width)), static_cast<GLsizei>(std::ceil(std::fabs(b.clip.height))));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(uint32_t)));
      gl::CountDraw(static_cast<int>(b.quadCount * 2));
      ++overlayCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    for (GLuint u = 0; nearestUnits; ++u, nearestUnits >>= 1)
      if (nearestUnits & 1u) glBindSampler(u, 0);
  }
  overlay_.SetDrawCalls(overlayCalls);
  glActiveTexture(GL_TEXTURE0);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  stats_.overlayDrawCalls = overlayCalls;
  stats_.drawCalls = gl::gDrawCalls;
  stats_.triangles = gl::gTriangles;
  ++frames_;
}

// --- images ---
void WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp) {
  if (width <= 0 || height <= 0) throw std::runtime_error(path + ": nothing to write (empty image)");
  stbi_flip_vertically_on_write(1);
  const int ok = stbi_write_png(path.c_str(), width, height, 4, rgbaBottomUp, width * 4);
  stbi_flip_vertically_on_write(0);
  if (!ok) throw std::runtime_error(path + ": cannot write the PNG file");
}

void ReadImage(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
  int n = 0;
  stbi_set_flip_vertically_on_load(1);
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw std::runtime_error(path + ": cannot read image (" + (why ? why : "unknown error") + ")");
  }
  rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(data);
}

Color PixelOf(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= rgba.size()) return Color::clear();
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

}  // namespace korrin
