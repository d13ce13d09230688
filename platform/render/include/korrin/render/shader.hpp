#pragma once
// Shaders: GLSL 3.30 sources plus the named properties a material can set on them.
//
// Every property becomes a uniform of the same name: float, vec4 (colours and vectors), or a
// sampler2D for textures, which also gets a vec4 `<name>_ST` (xy scale, zw offset). The renderer
// sets these per frame:
//   mat4 u_ViewProj, u_View; vec3 u_CameraPos; vec3 u_LightDir (the way light travels);
//   vec4 u_LightColor (rgb times intensity); vec4 u_Ambient; float u_Time; vec2 u_ScreenSize;
//   mat4 u_Grade: the post-processing colour grading, an affine map on (r, g, b, 1). Scene
//   shaders apply it to their output colour (o.rgb = (u_Grade * vec4(o.rgb, 1.0)).rgb) in the
//   variant compiled with KORRIN_GRADE (used only while grading is on); being affine it
//   commutes with alpha blending, so no full-screen pass is needed for it, and it commutes
//   with interpolation, so a colour worked out per vertex can be graded there.
//
// Cost on a software rasteriser (Mesa llvmpipe): every uniform a fragment stage reads and every
// branch it takes (both sides run) is paid per pixel; the built-in shaders therefore compute
// per vertex whatever is exact there and hand it on as flat or interpolated varyings.
//
// Mesh layout (scene shaders): location 0 vec3 a_Position, 1 vec3 a_Normal, 2 vec2 a_UV,
// 3 vec4 a_Color; per instance 4..7 mat4 i_Model, 8 vec4 i_Color0, 9 vec4 i_Color1.
// A shader names up to two colour properties as instanced (ShaderOptions::instanceColor0/1):
// those arrive in i_Color0 / i_Color1 instead of a uniform, so objects whose materials differ
// only in them still draw in one instanced call.
//
// Overlay layout (Shader::CreateOverlay): location 0 vec2 a_Position (pixels), 1 vec2 a_UV,
// 2 vec4 a_Color, 3 vec4 a_Params, 4 vec4 a_Params2, 5 vec4 a_Extra (x: OverlayMode, y: 1 when
// the quad has a texture, 0 when it is plain white, zw: the vertex's place in the quad's own
// pixels, v_Local); uniforms u_ScreenSize and sampler2D u_Tex.
// Overlay bodies are compiled per batch content (see UseOverlay); OverlayTexture() fetches only
// when the batch has textured quads.
//
// Texture-less draws: a shader may test `#ifdef KORRIN_NO_MAIN_TEXTURE`, defined (in both
// stages, like KORRIN_GRADE) in the variant used when the material has no main texture.
// Faceted meshes (Mesh::flatShaded: each triangle's vertices share normal and colour): a shader
// that mentions KORRIN_FLAT gets a variant with it defined for them, where varyings computed
// from only those (and instance data) may be `flat`, which software GL interpolates for free.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"

namespace korrin {

enum class PropertyType : uint8_t { Float, Color, Vector, Texture };

// Interned property name: the same string always gives the same id.
int PropertyId(std::string_view name);
std::string_view PropertyName(int id);

struct ShaderProperty {
  std::string name;
  PropertyType type = PropertyType::Float;
  Vec4 defaultValue{};  // float: x; colour / vector: xyzw; texture: the default ST is (1,1,0,0)
};

enum class BlendMode : uint8_t {
  Opaque,
  Alpha,     // straight alpha
  Additive,  // src * alpha + dst
  Auto,      // opaque while the material's main colour alpha is 1, alpha-blended below
};
enum class CullMode : uint8_t { Back, Front, Off };

struct ShaderOptions {
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  bool depthWrite = true;
  bool depthTest = true;
  std::string mainColor = "_BaseColor";   // Material::color()
  std::string mainTexture = "_BaseMap";   // Material::mainTexture()
  std::string instanceColor0;             // see above; empty: none
  std::string instanceColor1;
  bool overlay = false;  // overlay layout instead of the mesh layout
  // The vertex stage puts each vertex where the model matrix takes its position (no
  // displacement), so the mesh's bounds through the model matrix hold what an item draws. The
  // renderer clears depth only under what it knows the place of: items drawn with other shaders
  // say where they are in DrawItem::worldBounds, or depth is cleared over the whole view.
  bool placedByModel = false;
};

class Shader : public Asset {
 public:
  // Sources are compiled when first drawn with; a compile or link error is logged once with the
  // shader's name and the GL message, and the shader then draws nothing.
  Shader(std::string name, std::string vertexSource, std::string fragmentSource,
         std::vector<ShaderProperty> properties, ShaderOptions options = {});
  ~Shader() override;

  // Built-in shaders (program-wide, never destroyed):
  //  Lit      "_BaseColor", "_EmissionColor", "_BaseMap": directional light + ambient + emission.
  //  Unlit    "_BaseColor", "_BaseMap".
  //  Sprite   "_BaseColor", "_BaseMap", alpha-blended, double-sided (sprites).
  //  Particle "_BaseColor", "_BaseMap", alpha-blended billboards, vertex colours.
  //  ParticleAdditive  the same, added onto the scene.
  //  Line     "_BaseColor", "_DashLength", "_GapLength", "_DashOffset" (world units).
  //  Shine    "MAIN_COLOR", "EDGE_1", "EDGE_2", "TEXTURE_OFFSET", "TEXTURE_ROTATION", "_BaseMap":
  //           a highlight band across the surface; see shaders.cpp.
  //  Overlay  the interface's default overlay shader.
  static const Shader& Lit();
  static const Shader& Unlit();
  static const Shader& Sprite();
  static const Shader& Particle();
  static const Shader& ParticleAdditive();
  static const Shader& Line();
  static const Shader& Shine();
  static const Shader& Overlay();
  // A built-in by name ("Lit", "Shine", ...) or null.
  static const Shader* Find(std::string_view name);

  // A shader for overlay quads: `fragmentBody` is GLSL defining `vec4 OverlayColor()`, which can
  // read v_UV, v_Color, v_Params, v_Params2, v_Pixel (fragment position in pixels) and the
  // material's properties; the vertex stage and the layout are the standard ones.
  static Shader* CreateOverlay(Engine& engine, std::string name, std::string fragmentBody,
                               std::vector<ShaderProperty> properties);

  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(std::string_view name) const;
  const ShaderOptions& options() const { return options_; }
  int mainColorId() const { return mainColorId_; }
  int mainTextureId() const { return mainTextureId_; }
  int instanceColor0Id() const { return instance0Id_; }
  int instanceColor1Id() const { return instance1Id_; }
  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }

  // Renderer side: binds the program (compiling first); false when it failed to build. Without
  // a main texture the renderer asks for the variant compiled with KORRIN_NO_MAIN_TEXTURE
  // defined, so shaders can skip the texture fetch (costly on software GL); while a volume
  // grades colours, for the one with KORRIN_GRADE defined.
  // Drawing a faceted mesh (Mesh::flatShaded), shaders that mention KORRIN_FLAT get the variant
  // with it defined.
  bool Use(bool withMainTexture = true, bool graded = false, bool flatMesh = false) const;
  // Overlay shaders: binds the variant for a batch holding the OverlayModes in `modes` (bit
  // 1 << mode each) with `textureState` 0 (no quad textured), 1 (all) or 2 (some); the variant
  // sees them as KORRIN_OVERLAY_MODES and KORRIN_OVERLAY_TEXTURE, so it compiles only the paths
  // the batch takes.
  bool UseOverlay(int modes, int textureState) const;
  // Uniform location of a property (-1 when the program has none); ST is `<name>_ST`.
  int PropertyLocation(size_t index) const;
  int PropertySTLocation(size_t index) const;
  int UniformLocation(const char* name) const;
  // Locations of the per-frame uniforms listed at the top, in that order (u_ViewProj, u_View,
  // u_CameraPos, u_LightDir, u_LightColor, u_Ambient, u_Time, u_ScreenSize, u_Grade); -1 when
  // unused.
  static constexpr int kFrameUniformCount = 9;
  int FrameLocation(int i) const;

 private:
  void Build(int variant) const;
  bool UseVariant(int variant) const;

  std::string vertex_, fragment_;
  std::vector<ShaderProperty> properties_;
  std::vector<int> propertyIds_;
  ShaderOptions options_;
  int mainColorId_ = -1, mainTextureId_ = -1, instance0Id_ = -1, instance1Id_ = -1;
  bool usesFlat_ = false;

  struct Gpu;
  mutable Gpu* gpu_ = nullptr;

 public:
  const std::vector<int>& propertyIds() const { return propertyIds_; }
};

}  // namespace korrin
