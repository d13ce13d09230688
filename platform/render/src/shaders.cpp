// Built-in shaders. Colours are in display space; lighting is a Lambert term with a little wrap
// so faces turned from the light keep some shape, plus ambient and emission.
#include <string>

#include "builtin.hpp"
#include "korrin/render/shader.hpp"

namespace korrin {

namespace {

// #version has to stay the first line of this string, as GLSL demands and as Make relies on when
// it adds a define. i_Model takes locations 4 to 7, so i_Color0 starts at 8. The inverse transpose
// keeps normals perpendicular to the surface under uneven scale. The wrap lets light reach past
// the side: ndl 0 gives 0.15 / 1.15, about 0.13, and ndl -0.15 gives 0.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 i_Model;
layout(location = 8) in vec4 i_Color0;
layout(location = 9) in vec4 i_Color1;
uniform mat4 u_ViewProj;
uniform vec4 _BaseMap_ST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_MainUV;
out vec4 v_Color;
flat out vec4 v_Color1;  // instance data: the same at every vertex of a triangle
// v_Shade: the colour the texture-less variants draw, already lit and graded. Lighting is per
// vertex anyway, so the lit colour is too (Gouraud shading; the same pixels wherever colour or
// light is constant across a triangle, as on every built-in mesh). Grading is affine and
// interpolation a weighted mean, so grading per vertex gives the same pixels as per fragment.
// On a faceted mesh v_Shade is constant per triangle and needs no interpolation at all.
#ifdef KORRIN_FLAT
flat out vec4 v_Shade;
#else
out vec4 v_Shade;
#endif
#ifdef KORRIN_GRADE
uniform mat4 u_Grade;
vec3 Grade(vec3 c) { return (u_Grade * vec4(c, 1.0)).rgb; }
#else
vec3 Grade(vec3 c) { return c; }
#endif
#ifdef KORRIN_VERTEX_LIGHT
uniform vec3 u_LightDir;
uniform vec4 u_LightColor;
uniform vec4 u_Ambient;
#endif
// Material values a fragment stage would read per pixel (costly on a software rasteriser) go
// to it as varyings instead: constants as flat ones, affine functions of the UVs interpolated.
#ifdef KORRIN_LINE
uniform float _DashLength;
uniform float _GapLength;
uniform float _DashOffset;
flat out vec2 v_Dash;  // dash length, period (0: a solid line)
out float v_DashU;     // distance along the line from the dash pattern's start
#endif
#ifdef KORRIN_SHINE
uniform float EDGE_1;
uniform float EDGE_2;
uniform float TEXTURE_OFFSET;
uniform float TEXTURE_ROTATION;
out float v_Band;        // the band coordinate (see the fragment stage)
flat out vec2 v_Edges;   // its low and high edge
#endif
void main() {
  vec4 wp = i_Model * vec4(a_Position, 1.0);
  v_WorldPos = wp.xyz;
  v_Normal = normalize(transpose(inverse(mat3(i_Model))) * a_Normal);
  v_UV = a_UV;
  v_MainUV = a_UV * _BaseMap_ST.xy + _BaseMap_ST.zw;
  v_Color = a_Color * i_Color0;
  v_Color1 = i_Color1;
#ifdef KORRIN_VERTEX_LIGHT
  // Lambert with a little wrap, per vertex: exact for flat faces, smooth enough on the
  // built-in curved meshes, and far cheaper per pixel on a software rasteriser.
  float ndl = dot(v_Normal, -u_LightDir);
  float diffuse = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
  vec3 light = u_Ambient.rgb + u_LightColor.rgb * diffuse;
#ifdef KORRIN_NO_MAIN_TEXTURE
  v_Shade = vec4(Grade(v_Color.rgb * light + v_Color1.rgb), v_Color.a);
#else
  v_Shade = vec4(v_Color.rgb * light, v_Color.a);  // times the texture, plus emission, per fragment
#endif
#else
  v_Shade = vec4(Grade(v_Color.rgb), v_Color.a);
#endif
#ifdef KORRIN_LINE
  v_Dash = vec2(_DashLength, _DashLength > 0.0 ? _DashLength + max(_GapLength, 0.0) : 0.0);
  v_DashU = a_UV.x - _DashOffset;
#endif
#ifdef KORRIN_SHINE
  float angle = radians(TEXTURE_ROTATION);
  vec2 d = vec2(cos(angle), sin(angle));
  v_Band = dot(a_UV - 0.5, d) / (abs(d.x) + abs(d.y)) + 0.5 + TEXTURE_OFFSET;
  v_Edges = vec2(min(EDGE_1, EDGE_2), max(EDGE_1, EDGE_2));
#endif
  gl_Position = u_ViewProj * wp;
}
)";

// Make puts this in front of each mesh fragment body, so the bodies carry no #version. The inputs
// must match the vertex stage's outputs in type and qualifier; KORRIN_FLAT changes v_Shade on both
// sides, so a variant defines it in both stages or in neither.
const char* const kFragmentHeader = R"(#version 330 core
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_MainUV;  // v_UV through the main texture's scale and offset
in vec4 v_Color;
flat in vec4 v_Color1;
#ifdef KORRIN_FLAT
flat in vec4 v_Shade;  // see the vertex stage
#else
in vec4 v_Shade;
#endif
out vec4 o_Color;
// Colour grading of the post-processing volumes, in the variant used while one grades (the
// texture-less variants get their colour graded per vertex, in v_Shade).
#ifdef KORRIN_GRADE
uniform mat4 u_Grade;
vec3 Grade(vec3 c) { return (u_Grade * vec4(c, 1.0)).rgb; }
#else
vec3 Grade(vec3 c) { return c; }
#endif
)";

// In the textured path v_Shade is lit but not yet graded: the texture multiplies it, emission is
// added undimmed, and Grade runs once on the sum. This depends on KORRIN_VERTEX_LIGHT, without
// which v_Shade would arrive graded and be graded twice.
const char* const kLitFragment = R"(
uniform sampler2D _BaseMap;
void main() {
#ifdef KORRIN_NO_MAIN_TEXTURE
  o_Color = v_Shade;
#else
  vec4 t = texture(_BaseMap, v_MainUV);
  o_Color = vec4(Grade(t.rgb * v_Shade.rgb + v_Color1.rgb), t.a * v_Shade.a);
#endif
}
)";

// The textured path starts from v_Color because v_Shade is already graded for this shader; the
// texture must be multiplied in first and the product graded once.
const char* const kUnlitFragment = R"(
uniform sampler2D _BaseMap;
void main() {
#ifdef KORRIN_NO_MAIN_TEXTURE
  o_Color = v_Shade;
#else
  vec4 c = texture(_BaseMap, v_MainUV) * v_Color;
  o_Color = vec4(Grade(c.rgb), c.a);
#endif
}
)";

// Alpha of 0.002 or less, about half a step of an 8-bit channel, is dropped. The test comes last
// because texture and tint both count: 0.04 * 0.04 is 0.0016 and goes.
const char* const kSpriteFragment = R"(
uniform sampler2D _BaseMap;
void main() {
#ifdef KORRIN_NO_MAIN_TEXTURE
  vec4 c = v_Shade;
#else
  vec4 c = texture(_BaseMap, v_MainUV) * v_Color;
  c.rgb = Grade(c.rgb);
#endif
  if (c.a <= 0.002) discard;
  o_Color = c;
}
)";

// Particles: the texture, or without one a soft round dot worked out from the UVs (cheaper than
// sampling one on software GL).
const char* const kParticleFragment = R"(
uniform sampler2D _BaseMap;
void main() {
#ifdef KORRIN_NO_MAIN_TEXTURE
  float d = clamp(1.0 - length(v_UV * 2.0 - 1.0), 0.0, 1.0);
  vec4 c = vec4(v_Shade.rgb, v_Shade.a * d * d * (3.0 - 2.0 * d));
#else
  vec4 c = texture(_BaseMap, v_MainUV) * v_Color;
  c.rgb = Grade(c.rgb);
#endif
  if (c.a <= 0.002) discard;
  o_Color = c;
}
)";

// Lines: v_UV.x is the distance along the line in world units, v_UV.y runs 0..1 across it; the
// dash pattern arrives from the vertex stage (v_Dash, v_DashU).
const char* const kLineFragment = R"(
flat in vec2 v_Dash;
in float v_DashU;
void main() {
  vec4 c = v_Shade;
  if (v_Dash.y > 0.0) {
    float u = mod(v_DashU, v_Dash.y);
    float fw = max(fwidth(v_DashU), 1e-5);
    c.a *= clamp((v_Dash.x - u) / fw + 0.5, 0.0, 1.0) * clamp(u / fw + 0.5, 0.0, 1.0);
  }
  float across = min(v_UV.y, 1.0 - v_UV.y);
  c.a *= clamp(across / max(fwidth(v_UV.y), 1e-5) + 0.5, 0.0, 1.0);
  if (c.a <= 0.002) discard;
  o_Color = c;
}
)";

// The shine: a highlight band across the surface. The coordinate s runs 0..1 across the UVs in
// the direction TEXTURE_ROTATION (degrees; 0 is along u), shifted by TEXTURE_OFFSET. The band
// covers EDGE_1 <= s <= EDGE_2 (in either order) with soft, pixel-wide edges, and nothing when
// the edges meet. Its colour is MAIN_COLOR (alpha: strength) times _BaseMap, brightest at the
// leading edge EDGE_2.
const char* const kShineFragment = R"(
uniform sampler2D _BaseMap;
in float v_Band;       // s, affine in the UVs: worked out per vertex
flat in vec2 v_Edges;  // min and max of the edges
void main() {
  float s = v_Band;
  float lo = v_Edges.x;
  float hi = v_Edges.y;
  float soft = max(fwidth(s), 0.002);
  float inside = clamp(min(s - lo, hi - s) / soft + 0.5, 0.0, 1.0) * clamp((hi - lo) / soft, 0.0, 1.0);
  float lead = mix(0.6, 1.0, clamp((s - lo) / max(hi - lo, 1e-4), 0.0, 1.0));
#ifdef KORRIN_NO_MAIN_TEXTURE
  float alpha = v_Shade.a * inside * lead;
  vec3 rgb = v_Shade.rgb;
#else
  vec4 tex = texture(_BaseMap, v_MainUV);
  float alpha = v_Color.a * tex.a * inside * lead;
  vec3 rgb = Grade(v_Color.rgb * tex.rgb);
#endif
  if (alpha <= 0.002) discard;
  o_Color = vec4(rgb, alpha);
}
)";

// Maps pixels to clip space: on a screen 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5. y = 0
// lands on the bottom edge, so y runs upwards. The flat outputs take one vertex's value per
// triangle, so a quad's vertices must agree on them.
const char* const kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec4 a_Params;
layout(location = 4) in vec4 a_Params2;
layout(location = 5) in vec4 a_Extra;  // mode, textured, position in the quad's own pixels
uniform vec2 u_ScreenSize;
// Screen space (w = 1): linear interpolation is exact and skips the per-pixel divide. One
// colour and one set of parameters per quad: flat, nothing to interpolate.
noperspective out vec2 v_UV;
flat out vec4 v_Color;
flat out vec4 v_Params;
flat out vec4 v_Params2;
noperspective out vec2 v_Local;
flat out vec2 v_Extra;
void main() {
  v_Local = a_Extra.zw;
  v_UV = a_UV;
  v_Color = a_Color;
  v_Params = a_Params;
  v_Params2 = a_Params2;
  v_Extra = a_Extra.xy;
  gl_Position = vec4(a_Position / u_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The defaults make the general program: 7 holds the bits of modes 0, 1 and 2, and texture setting
// 2 decides per quad from v_Extra.y. Defines for a narrower variant must come after #version but
// before the #ifndef lines.
const char* const kOverlayPrelude = R"(#version 330 core
// What the batch being drawn holds (the renderer compiles a variant per combination, so a batch
// pays only for the paths its quads take: a software rasteriser runs both sides of a branch).
// KORRIN_OVERLAY_MODES: bit (1 << OverlayMode) for every mode present; KORRIN_OVERLAY_TEXTURE:
// 0 no quad has a texture, 1 every quad has one, 2 some have.
#ifndef KORRIN_OVERLAY_MODES
#define KORRIN_OVERLAY_MODES 7
#endif
#ifndef KORRIN_OVERLAY_TEXTURE
#define KORRIN_OVERLAY_TEXTURE 2
#endif
noperspective in vec2 v_UV;
flat in vec4 v_Color;
flat in vec4 v_Params;
flat in vec4 v_Params2;
noperspective in vec2 v_Local;
flat in vec2 v_Extra;
out vec4 o_Color;
uniform sampler2D u_Tex;
// The quad's own texture at its UV (white for quads without one: no fetch).
vec4 OverlayTexture() {
#if KORRIN_OVERLAY_TEXTURE == 0
  return vec4(1.0);
#elif KORRIN_OVERLAY_TEXTURE == 1
  return texture(u_Tex, v_UV);
#else
  vec4 t = vec4(1.0);
  if (v_Extra.y > 0.5) t = texture(u_Tex, v_UV);
  return t;
#endif
}
// Fragment position in screen pixels.
vec2 OverlayPixel() { return gl_FragCoord.xy; }
)";

// Mode 2 reads the texture's red channel as coverage; mode 1 cuts a rounded rectangle by signed
// distance, with width, height, radius and softness in v_Params. For 100 by 40, radius 10 and
// softness 1, the middle of the right edge has q = (10, -10) and d = 0, so alpha is halved; the
// corner has q = (10, 10) and d = 4.1, so alpha is 0. The radius is limited to half the shorter
// side.
const char* const kOverlayDefaultBody = R"(
vec4 OverlayColor() {
  vec4 t = OverlayTexture();
#if KORRIN_OVERLAY_MODES == 4
  return vec4(v_Color.rgb, v_Color.a * t.r);  // text only
#else
  int mode = int(v_Extra.x + 0.5);
#if (KORRIN_OVERLAY_MODES & 4) != 0
  if (mode == 2) return vec4(v_Color.rgb, v_Color.a * t.r);
#endif
  vec4 c = v_Color * t;
#if (KORRIN_OVERLAY_MODES & 2) != 0
#if KORRIN_OVERLAY_MODES != 2
  if (mode == 1)
#endif
  {
    vec2 halfSize = v_Params.xy * 0.5;
    vec2 p = v_Local - halfSize;
    float r = clamp(v_Params.z, 0.0, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + vec2(r);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    float soft = max(v_Params.w, 1.0);
    c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
  }
#endif
  return c;
#endif
}
)";

// Kept apart so that a body only has to define OverlayColor(). It goes last because GLSL needs a
// function declared before its call.
const char* const kOverlayMain = R"(
void main() { o_Color = OverlayColor(); }
)";

// In the order in which the vertex stage reads _BaseMap_ST, the _BaseMap default is scale 1 and
// offset 0, which leaves the UVs unchanged. Black emission is neutral because it is added.
std::vector<ShaderProperty> BaseProps(bool emission) {
  std::vector<ShaderProperty> p = {
      {"_BaseColor", PropertyType::Color, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"_BaseMap", PropertyType::Texture, {1.0f, 1.0f, 0.0f, 0.0f}},
  };
  if (emission) p.push_back({"_EmissionColor", PropertyType::Color, {0.0f, 0.0f, 0.0f, 1.0f}});
  return p;
}

// For the shaders built on kMeshVertex, which places vertices through i_Model. Pass the same
// emission flag as to BaseProps, since instanceColor1 then names a property declared only there.
ShaderOptions Opts(BlendMode blend, CullMode cull, bool depthWrite, bool emission) {
  ShaderOptions o;
  o.blend = blend;
  o.cull = cull;
  o.placedByModel = true;
  o.depthWrite = depthWrite;
  o.instanceColor0 = "_BaseColor";
  if (emission) o.instanceColor1 = "_EmissionColor";
  return o;
}

// `vertexDefine`: which of the vertex stage's shader-specific parts to compile in.
Shader* Make(const char* name, const char* fragment, std::vector<ShaderProperty> props, ShaderOptions o,
             const char* vertexDefine = nullptr) {
  std::string vertex = kMeshVertex;
  // The define lands on the second line, below #version, where GLSL allows it. Only the vertex
  // source gets it, so a fragment body declares the matching inputs itself.
  if (vertexDefine) vertex.insert(vertex.find('\n') + 1, std::string("#define ") + vertexDefine + "\n");
  return new Shader(name, vertex, std::string(kFragmentHeader) + fragment, std::move(props), std::move(o));
}

}  // namespace

// Built on the first call and not deleted, so the reference stays valid even in destructors of
// other statics; the other built-ins do the same. kLitFragment needs the emission colour and
// KORRIN_VERTEX_LIGHT together.
const Shader& Shader::Lit() {
  static Shader* s = Make("Lit", kLitFragment, BaseProps(true), Opts(BlendMode::Auto, CullMode::Back, true, true), "KORRIN_VERTEX_LIGHT");
  return *s;
}
const Shader& Shader::Unlit() {
  static Shader* s = Make("Unlit", kUnlitFragment, BaseProps(false), Opts(BlendMode::Auto, CullMode::Back, true, false));
  return *s;
}
// Culling is off, so a sprite mirrored by a negative scale still shows. No depth is written, so
// its clear parts do not block things drawn later behind it.
const Shader& Shader::Sprite() {
  static Shader* s = Make("Sprite", kSpriteFragment, BaseProps(false), Opts(BlendMode::Alpha, CullMode::Off, false, false));
  return *s;
}
const Shader& Shader::Particle() {
  static Shader* s = Make("Particle", kParticleFragment, BaseProps(false), Opts(BlendMode::Alpha, CullMode::Off, false, false));
  return *s;
}
// Differs from Particle only in blending: overlapping particles add up, so their order matters
// less than with alpha blending.
const Shader& Shader::ParticleAdditive() {
  static Shader* s =
      Make("ParticleAdditive", kParticleFragment, BaseProps(false), Opts(BlendMode::Additive, CullMode::Off, false, false));
  return *s;
}
const Shader& Shader::Line() {
  static Shader* s = [] {
    std::vector<ShaderProperty> p = {
        {"_BaseColor", PropertyType::Color, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"_DashLength", PropertyType::Float, {}},
        {"_GapLength", PropertyType::Float, {}},
        {"_DashOffset", PropertyType::Float, {}},
    };
    ShaderOptions o = Opts(BlendMode::Alpha, CullMode::Off, false, false);
    o.mainTexture.clear();
    // kLineFragment cannot link without the v_Dash and v_DashU that KORRIN_LINE switches on. With
    // dash 2 and gap 1 the period is 3: distance 7 leaves 1, inside a dash, and distance 5.5
    // leaves 2.5, in the gap.
    return Make("Line", kLineFragment, std::move(p), std::move(o), "KORRIN_LINE");
  }();
  return *s;
}
// Dividing by |cos| + |sin| in the vertex stage makes the band coordinate span 0 to 1 over the
// unit UV square at any angle: at 45 degrees, corner (1, 1) gives 0.707 / 1.414 + 0.5 = 1. With
// edges 0.4 and 0.6, s = 0.5 gets lead 0.6 + 0.4 * 0.5 = 0.8.
const Shader& Shader::Shine() {
  static Shader* s = [] {
    std::vector<ShaderProperty> p = {
        {"MAIN_COLOR", PropertyType::Color, {1.0f, 1.0f, 1.0f, 0.85f}},
        {"EDGE_1", PropertyType::Float, {}},
        {"EDGE_2", PropertyType::Float, {}},
        {"TEXTURE_OFFSET", PropertyType::Float, {}},
        {"TEXTURE_ROTATION", PropertyType::Float, {}},
        {"_BaseMap", PropertyType::Texture, {1.0f, 1.0f, 0.0f, 0.0f}},
    };
    ShaderOptions o = Opts(BlendMode::Alpha, CullMode::Back, false, false);
    // Opts chose _BaseColor as the instance colour, which this shader does not declare, so both
    // names must point to MAIN_COLOR.
    o.mainColor = "MAIN_COLOR";
    o.instanceColor0 = "MAIN_COLOR";
    return Make("Shine", kShineFragment, std::move(p), std::move(o), "KORRIN_SHINE");
  }();
  return *s;
}
// With depth neither tested nor written, a later overlay covers an earlier one. Colour comes with
// the vertices, so no main colour is named.
const Shader& Shader::Overlay() {
  static Shader* s = [] {
    ShaderOptions o;
    o.blend = BlendMode::Alpha;
    o.cull = CullMode::Off;
    o.depthTest = false;
    o.depthWrite = false;
    o.overlay = true;
    o.mainColor.clear();
    o.mainTexture.clear();
    // The order matters: the prelude brings #version and the helpers, the body calls them, and
    // main calls the body.
    return new Shader("Overlay", kOverlayVertex, std::string(kOverlayPrelude) + kOverlayDefaultBody + kOverlayMain, {}, o);
  }();
  return *s;
}

// Matches the exact name and returns null for an unknown one. The list calls every accessor, so
// the first search constructs all eight shaders. Overlays made with CreateOverlay are not
// searched.
const Shader* Shader::Find(std::string_view name) {
  for (const Shader* s : {&Lit(), &Unlit(), &Sprite(), &Particle(), &ParticleAdditive(), &Line(), &Shine(), &Overlay()})
    if (s->name() == name) return s;
  return nullptr;
}

// fragmentBody must define vec4 OverlayColor() and may use what the prelude declares, but must not
// bring its own #version or main. Blending and depth options are copied from Overlay().
Shader* Shader::CreateOverlay(Engine& engine, std::string name, std::string fragmentBody,
                              std::vector<ShaderProperty> properties) {
  ShaderOptions o = Overlay().options();
  return engine.CreateAsset<Shader>(std::move(name), kOverlayVertex,
                                    std::string(kOverlayPrelude) + fragmentBody + kOverlayMain, std::move(properties), o);
}

namespace builtin {

// Lays the shadow flat in the xz plane at the height of the blob's centre: centre (2, 0, 3),
// radius 0.5 and corner (1, -1) give (2.5, 0, 2.5). Grading black leaves just the matrix's offset
// column.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Corner;
layout(location = 1) in vec4 a_Blob;  // centre xyz, radius (the same on its four corners)
layout(location = 2) in float a_Strength;
uniform mat4 u_ViewProj;
uniform mat4 u_Grade;
out vec2 v_Local;
flat out float v_Strength;  // the same at every corner of a shadow
flat out vec3 v_Shade;
void main() {
  v_Local = a_Corner;
  v_Strength = a_Strength;
  v_Shade = (u_Grade * vec4(0.0, 0.0, 0.0, 1.0)).rgb;  // graded black
  vec3 p = a_Blob.xyz + vec3(a_Corner.x, 0.0, a_Corner.y) * a_Blob.w;
  gl_Position = u_ViewProj * vec4(p, 1.0);
}
)";

// Full strength out to a quarter of the radius, then a smooth fade: d = 0.625 gives half of
// v_Strength. From d = 1 outwards alpha is 0, which makes the shadow round.
const char* const kShadowFragment = R"(#version 330 core
in vec2 v_Local;
flat in float v_Strength;
flat in vec3 v_Shade;
out vec4 o_Color;
void main() {
  float d = length(v_Local);
  float a = 1.0 - smoothstep(0.25, 1.0, d);
  o_Color = vec4(v_Shade, a * v_Strength);
}
)";

// The vignette: rings of vertices from its inner edge to beyond the screen corners, each with the
// vignette's alpha at its radius; nothing is drawn inside the inner edge.
const char* const kVignetteVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Position;  // pixels
layout(location = 1) in vec4 a_Color;
uniform vec2 u_ScreenSize;
noperspective out vec4 v_Color;  // screen space: linear is exact
void main() {
  v_Color = a_Color;
  gl_Position = vec4(a_Position / u_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kVignetteFragment = R"(#version 330 core
noperspective in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color; }
)";

}  // namespace builtin

}  // namespace korrin
