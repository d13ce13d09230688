/*
 * Builds shader programs on demand, one per combination of features, and caches their uniform
 * locations. The two Use calls turn their arguments into a variant index, build that variant if it
 * has no valid program in the current context, and make it current. The location getters answer
 * for the variant last used successfully, so a Use call has to succeed first. Property names are
 * mapped to small integer ids in a table shared by the whole process.
 */
#include "korrin/render/shader.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "gl.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

namespace {
// Together with std::equal_to<>, is_transparent lets the map be searched by string_view without
// building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct NameTable {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  // A deque does not move its elements when it grows at the end, so views handed out by
  // PropertyName stay valid.
  std::deque<std::string> names;
};
NameTable& Names() {
  static NameTable t;
  return t;
}
}  // namespace

// Ids count up from 0 in order of first request, and each is also the index into names. Entries
// are never removed, so an id keeps its meaning for the whole run.
int PropertyId(std::string_view name) {
  NameTable& t = Names();
  auto it = t.ids.find(name);
  if (it != t.ids.end()) return it->second;
  int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(t.names.back(), id);
  return id;
}

std::string_view PropertyName(int id) {
  NameTable& t = Names();
  if (id < 0 || static_cast<size_t>(id) >= t.names.size()) return {};
  return t.names[static_cast<size_t>(id)];
}

struct Shader::Gpu {
  struct Variant {
    detail::GpuName program;
    // Both run parallel to properties_, with -1 for a uniform the program lacks.
    std::vector<int> locations, stLocations;
    // Needs one -1 per frame uniform, since an entry left out would become 0, which is a real
    // location.
    int frame[Shader::kFrameUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool failed = false;
    uint32_t failedContext = 0;
  };
  // Scene shaders: bit 0 no main texture, bit 1 colour grading, bit 2 faceted mesh. Overlay
  // shaders: kOverlayBase + modes * 3 + texture state (see UseOverlay).
  static constexpr int kOverlayBase = 8;
  // Indices 0 to 7 are scene variants and 8 to 31 overlay variants.
  Variant variants[kOverlayBase + 8 * 3];
  int current = 0;
};

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource,
               std::vector<ShaderProperty> properties, ShaderOptions options)
    : Asset(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)),
      properties_(std::move(properties)),
      options_(std::move(options)) {
  for (const auto& p : properties_) propertyIds_.push_back(PropertyId(p.name));
  mainColorId_ = options_.mainColor.empty() ? -1 : PropertyId(options_.mainColor);
  mainTextureId_ = options_.mainTexture.empty() ? -1 : PropertyId(options_.mainTexture);
  instance0Id_ = options_.instanceColor0.empty() ? -1 : PropertyId(options_.instanceColor0);
  instance1Id_ = options_.instanceColor1.empty() ? -1 : PropertyId(options_.instanceColor1);
  // A shader that never mentions the define would compile to the same program either way, so Use
  // ignores the flat flag for it.
  usesFlat_ = !options_.overlay && (vertex_.find("KORRIN_FLAT") != std::string::npos || fragment_.find("KORRIN_FLAT") != std::string::npos);
}

Shader::~Shader() {
  if (gpu_)
    for (auto& v : gpu_->variants)
      if (gl::Valid(v.program)) glDeleteProgram(v.program.name);
  delete gpu_;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (const auto& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {
// The source with a define added after its #version line.
std::string WithDefine(const std::string& source, const char* define) {
  size_t eol = source.find('\n');
  // GLSL wants #version ahead of everything but comments and blank space, so the define goes on
  // the second line. Source without a version line gets it at the very top.
  if (source.rfind("#version", 0) != 0 || eol == std::string::npos) return std::string("#define ") + define + "\n" + source;
  return source.substr(0, eol + 1) + "#define " + define + "\n" + source.substr(eol + 1);
}
}  // namespace

void Shader::Build(int variant) const {
  if (!gpu_) gpu_ = new Gpu;
  Gpu::Variant& v = gpu_->variants[variant];
  const uint32_t ctx = gl::CurrentContext();
  // A failed variant is not retried in the same context, which avoids compiling and logging again
  // on each draw. A new context gets a fresh attempt.
  if (v.failed && v.failedContext == ctx) return;
  std::string error;
  // Both stages see the variant's defines, so work that is exact per vertex can move there.
  std::string vertex = vertex_, fragment = fragment_;
  auto define = [&](const std::string& d) {
    vertex = WithDefine(vertex, d.c_str());
    fragment = WithDefine(fragment, d.c_str());
  };
  if (variant >= Gpu::kOverlayBase) {
    // Reverses the packing in UseOverlay: variant 19 gives 11, so modes 3 and texture state 2.
    const int v = variant - Gpu::kOverlayBase;
    define("KORRIN_OVERLAY_MODES " + std::to_string(v / 3));
    define("KORRIN_OVERLAY_TEXTURE " + std::to_string(v % 3));
  } else {
    if (variant & 1) define("KORRIN_NO_MAIN_TEXTURE");
    if (variant & 2) define("KORRIN_GRADE");
    if (variant & 4) define("KORRIN_FLAT");
  }
  GLuint p = gl::BuildProgram(vertex, fragment, error);
  if (!p) {
    v.failed = true;
    v.failedContext = ctx;
    log::Error("Shader '%s' does not build and draws nothing: %s", name().c_str(), error.c_str());
    return;
  }
  v.failed = false;
  v.program.name = p;
  v.program.context = ctx;
  // A rebuild for a new context reaches this point with the old program's locations still stored,
  // and appending to them would shift the indices.
  v.locations.clear();
  v.stLocations.clear();
  // glUniform1i writes to the program in use, so this must precede the sampler assignments below.
  glUseProgram(p);
  // The order defines the index that FrameLocation takes.
  static const char* kFrameNames[kFrameUniformCount] = {"u_ViewProj", "u_View", "u_CameraPos",  "u_LightDir", "u_LightColor",
                                                        "u_Ambient",  "u_Time", "u_ScreenSize", "u_Grade"};
  for (int i = 0; i < kFrameUniformCount; ++i) v.frame[i] = glGetUniformLocation(p, kFrameNames[i]);
  int unit = 0;
  for (const auto& prop : properties_) {
    v.locations.push_back(glGetUniformLocation(p, prop.name.c_str()));
    v.stLocations.push_back(prop.type == PropertyType::Texture ? glGetUniformLocation(p, (prop.name + "_ST").c_str()) : -1);
    if (prop.type == PropertyType::Texture && v.locations.back() >= 0) glUniform1i(v.locations.back(), unit);
    // The unit advances even if this variant lacks the sampler, so a texture property has the same
    // unit in every variant.
    if (prop.type == PropertyType::Texture) ++unit;
  }
  if (options_.overlay) {
    GLint loc = glGetUniformLocation(p, "u_Tex");
    // The overlay texture takes the first unit after those of the properties.
    if (loc >= 0) glUniform1i(loc, unit);
  }
}

// A shader without a main texture property never sets bit 0, which avoids a duplicate program. No
// texture, no grading and a flat mesh give 1 + 4 = 5 if the shader uses the flat define.
bool Shader::Use(bool withMainTexture, bool graded, bool flatMesh) const {
  return UseVariant((withMainTexture || mainTextureId_ < 0 ? 0 : 1) | (graded ? 2 : 0) | (flatMesh && usesFlat_ ? 4 : 0));
}

// Masking and clamping keep the index inside the table: the largest is 8 + 7 * 3 + 2 = 31.
bool Shader::UseOverlay(int modes, int textureState) const {
  return UseVariant(Gpu::kOverlayBase + (modes & 7) * 3 + std::clamp(textureState, 0, 2));
}

// Returns false without a context or when the build failed. The current variant is then unchanged,
// so the getters still describe the earlier one.
bool Shader::UseVariant(int variant) const {
  if (gl::CurrentContext() == 0) return false;
  if (!gpu_ || !gl::Valid(gpu_->variants[variant].program)) Build(variant);
  const Gpu::Variant& v = gpu_->variants[variant];
  if (!gl::Valid(v.program)) return false;
  gpu_->current = variant;
  glUseProgram(v.program.name);
  return true;
}

// The index is a position in the property list, not an id from PropertyId.
int Shader::PropertyLocation(size_t index) const {
  if (!gpu_) return -1;
  const auto& v = gpu_->variants[gpu_->current];
  return index < v.locations.size() ? v.locations[index] : -1;
}
int Shader::PropertySTLocation(size_t index) const {
  if (!gpu_) return -1;
  const auto& v = gpu_->variants[gpu_->current];
  return index < v.stLocations.size() ? v.stLocations[index] : -1;
}
int Shader::FrameLocation(int i) const {
  if (!gpu_ || i < 0 || i >= kFrameUniformCount) return -1;
  return gpu_->variants[gpu_->current].frame[i];
}
// Asks GL on each call instead of using the cache, so it also finds uniforms that are not declared
// as properties.
int Shader::UniformLocation(const char* name) const {
  if (!gpu_ || !gl::Valid(gpu_->variants[gpu_->current].program)) return -1;
  return glGetUniformLocation(gpu_->variants[gpu_->current].program.name, name);
}

}  // namespace korrin
