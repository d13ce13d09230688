// World-space canvases drawn through the renderer's extension point: a Renderer on the canvas's
// object submits one draw item per quad. Every quad is an instance of the built-in unit quad with
// the world text material, so the glyphs of every world-space label sharing an atlas size go out
// in one instanced draw (transparent items of equal state that follow each other back to front
// share a call), wherever their canvases are.
#include "korrin/ui/ui_system.hpp"

#if KORRIN_UI_HAS_RENDER
#include <charconv>
#include <string>

#include "korrin/core/chars.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/render/camera.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/mesh.hpp"
#include "korrin/render/render_system.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin/ui/world_space.hpp"

namespace korrin {

namespace {

// The instance matrix carries the quad, not a model transform (WorldQuadMatrix): columns 0 and 1
// its edges, column 3 its first corner, the bottom row its uv rectangle. The unit quad's uv say
// where on the quad a vertex is. Depth is that of the point pulled towards the camera by
// kWorldTextDepthPull of its distance (WorldTextDepth): on the face it lies on the text wins,
// anything nearer by more hides it.
const char* const kWorldVertex = R"(#version 330 core
layout(location = 2) in vec2 a_UV;
layout(location = 4) in mat4 i_Model;
layout(location = 8) in vec4 i_Color0;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
out vec2 v_UV;
flat out vec4 v_Color;
#ifdef KORRIN_GRADE
uniform mat4 u_Grade;
vec3 Grade(vec3 c) { return (u_Grade * vec4(c, 1.0)).rgb; }
#else
vec3 Grade(vec3 c) { return c; }
#endif
void main() {
  vec3 world = i_Model[3].xyz + i_Model[0].xyz * a_UV.x + i_Model[1].xyz * a_UV.y;
  v_UV = mix(vec2(i_Model[0].w, i_Model[1].w), vec2(i_Model[2].w, i_Model[3].w), a_UV);
  v_Color = vec4(Grade(i_Color0.rgb), i_Color0.a);
  vec4 clip = u_ViewProj * vec4(world, 1.0);
  vec4 pulled = u_ViewProj * vec4(mix(u_CameraPos, world, 1.0 - PULL), 1.0);
  gl_Position = vec4(clip.xy, pulled.z / pulled.w * clip.w, clip.w);
}
)";

// Glyph atlases hold coverage in red; images their own colours.
const char* const kGlyphFragment = R"(#version 330 core
in vec2 v_UV;
flat in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 o_Color;
void main() {
  float a = texture(_BaseMap, v_UV).r * v_Color.a;
  if (a <= 0.002) discard;
  o_Color = vec4(v_Color.rgb, a);
}
)";

const char* const kImageFragment = R"(#version 330 core
in vec2 v_UV;
flat in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 o_Color;
void main() {
  vec4 c = texture(_BaseMap, v_UV) * v_Color;
  if (c.a <= 0.002) discard;
  o_Color = c;
}
)";

const Shader& WorldShader(bool glyph) {
  auto make = [](const char* name, const char* fragment) {
    // to_chars: GLSL wants a point whatever the locale says.
    char pull[32];
    const auto end = ToChars(pull, pull + sizeof pull, kWorldTextDepthPull, std::chars_format::fixed).ptr;
    std::string vertex = kWorldVertex;
    vertex.insert(vertex.find('\n') + 1, "#define PULL " + std::string(pull, end) + "\n");
    ShaderOptions o;
    o.blend = BlendMode::Alpha;
    o.cull = CullMode::Off;  // a canvas turned away reads mirrored, as any sheet of paper does
    o.depthWrite = false;
    o.instanceColor0 = "_BaseColor";
    std::vector<ShaderProperty> props = {{"_BaseColor", PropertyType::Color, {1.0f, 1.0f, 1.0f, 1.0f}},
                                         {"_BaseMap", PropertyType::Texture, {1.0f, 1.0f, 0.0f, 0.0f}}};
    return new Shader(name, vertex, fragment, std::move(props), std::move(o));
  };
  static const Shader* glyphShader = make("WorldText", kGlyphFragment);
  static const Shader* imageShader = make("WorldImage", kImageFragment);
  return glyph ? *glyphShader : *imageShader;
}

class WorldCanvasRenderer final : public Renderer {
 public:
  WorldCanvasRenderer() { castShadows = false; }
  // A copy builds its own quads.
  WorldCanvasRenderer(const WorldCanvasRenderer& other) : Renderer(other) {}

  Bounds localBounds() const override {
    const RectTransform* rt = RectTransform::Of(sceneObject());
    if (!rt) return {};
    const Rect r = rt->rect();
    return {{r.center().x, r.center().y, 0.0f}, {0.5f * mathf::Abs(r.width), 0.5f * mathf::Abs(r.height), 0.0f}};
  }

  void Submit(RenderQueue& queue) override {
    Canvas* canvas = sceneObject().GetComponent<Canvas>();
    if (!canvas || !canvas->enabled() || canvas->renderMode != CanvasRenderMode::WorldSpace || !canvas->isRootCanvas())
      return;
    UiSystem* system = Engine::Current().GetSystem<UiSystem>();
    if (!system || !system->worldGlyphMaterial()) return;
    UiSystem& ui = *system;
    const Camera& cam = queue.camera();
    const Mat4& world = transform().localToWorldMatrix();
    const Mat4 place = canvas->faceCamera ? BillboardMatrix(world, cam.transform().rotation()) : world;
    // Quads are built once per drawn frame, for the main camera's view of them; other cameras
    // place the same quads.
    const RenderSystem* rs = RenderSystem::Get();
    const int frame = rs ? rs->frameCount() : -1;
    if (frame < 0 || frame != builtFor_) {
      quads_.clear();
      const Camera* main = Camera::main();
      if (!main) main = &cam;
      const Mat4 mainPlace = canvas->faceCamera ? BillboardMatrix(world, main->transform().rotation()) : world;
      ui.BuildWorldQuads(*canvas, mainPlace, main->viewProjectionMatrix(), main->pixelRect(), elements_, quads_);
      builtFor_ = frame;
    }
    const Mesh& quad = Mesh::Builtin(PrimitiveType::Quad);
    DrawItem item;
    item.mesh = &quad;
    item.sortingOrder = canvas->sortingOrder;
    item.sortPoint = place.Translation();  // one depth for the whole canvas: its quads stay together
    item.hasSortPoint = true;
    for (const UiQuad& q : quads_) {
      const bool glyph = q.mode == UiQuadMode::Glyph;
      if (glyph && !q.texture) continue;
      if (!WorldQuadMatrix(q, place, item.model)) continue;
      Vec3 corners[4];
      WorldQuadCorners(item.model, corners);
      item.worldBounds = Bounds::FromMinMax(corners[0], corners[0]);
      for (int c = 1; c < 4; ++c) item.worldBounds.Encapsulate(corners[c]);
      item.hasWorldBounds = true;
      item.material = glyph ? ui.worldGlyphMaterial() : ui.worldImageMaterial();
      item.textureOverride = q.texture ? q.texture : &Texture::White();
      item.tint = q.color;
      queue.Add(item);
    }
  }

 private:
  std::vector<UiElement> elements_;
  std::vector<UiQuad> quads_;
  int builtFor_ = -1;
};

}  // namespace

void UiSystem::AttachWorldRenderer(Canvas& canvas) {
  if (canvas.worldRenderer_.get()) return;
  if (!worldGlyph_) {
    Engine& e = Engine::Current();
    worldGlyph_ = e.CreateAsset<Material>(&WorldShader(true), "World Text");
    worldImage_ = e.CreateAsset<Material>(&WorldShader(false), "World Image");
  }
  SceneObject& o = canvas.sceneObject();
  Component* r = o.GetComponent<WorldCanvasRenderer>();
  if (!r) r = o.AddComponent<WorldCanvasRenderer>();
  canvas.worldRenderer_ = r;
}

}  // namespace korrin

#else

namespace korrin {
void UiSystem::AttachWorldRenderer(Canvas&) {}
}  // namespace korrin

#endif
