#include "korrin/render/shader.hpp"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gl.hpp"
#include "korrin/core/log.hpp"

namespace korrin {

namespace {
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct NameTable {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  std::deque<std::string> names;
};
NameTable& Names() {
  static NameTable t;
  return t;
}
}  // namespace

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
  detail::GpuName program;
  std::vector<int> locations, stLocations;
  int frame[Shader::kFrameUniformCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool failed = false;
  uint32_t failedContext = 0;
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
}

Shader::~Shader() {
  if (gpu_ && gl::Valid(gpu_->program)) glDeleteProgram(gpu_->program.name);
  delete gpu_;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (const auto& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

void Shader::Build() const {
  if (!gpu_) gpu_ = new Gpu;
  const uint32_t ctx = gl::CurrentContext();
  if (gpu_->failed && gpu_->failedContext == ctx) return;
  std::string error;
  GLuint p = gl::BuildProgram(vertex_, fragment_, error);
  if (!p) {
    gpu_->failed = true;
    gpu_->failedContext = ctx;
    log::Error("Shader '%s' does not build and draws nothing: %s", name().c_str(), error.c_str());
    return;
  }
  gpu_->failed = false;
  gpu_->program.name = p;
  gpu_->program.context = ctx;
  gpu_->locations.clear();
  gpu_->stLocations.clear();
  glUseProgram(p);
  static const char* kFrameNames[kFrameUniformCount] = {"u_ViewProj", "u_View",    "u_CameraPos", "u_LightDir",
                                                        "u_LightColor", "u_Ambient", "u_Time",      "u_ScreenSize"};
  for (int i = 0; i < kFrameUniformCount; ++i) gpu_->frame[i] = glGetUniformLocation(p, kFrameNames[i]);
  int unit = 0;
  for (const auto& prop : properties_) {
    gpu_->locations.push_back(glGetUniformLocation(p, prop.name.c_str()));
    gpu_->stLocations.push_back(prop.type == PropertyType::Texture
                                    ? glGetUniformLocation(p, (prop.name + "_ST").c_str())
                                    : -1);
    if (prop.type == PropertyType::Texture && gpu_->locations.back() >= 0) glUniform1i(gpu_->locations.back(), unit);
    if (prop.type == PropertyType::Texture) ++unit;
  }
  if (options_.overlay) {
    for (int i = 0; i < 8; ++i) {
      std::string n = "u_Tex[" + std::to_string(i) + "]";
      GLint loc = glGetUniformLocation(p, n.c_str());
      if (loc >= 0) glUniform1i(loc, unit + i);
    }
  }
}

bool Shader::Use() const {
  if (gl::CurrentContext() == 0) return false;
  if (!gpu_ || !gl::Valid(gpu_->program)) Build();
  if (!gl::Valid(gpu_->program)) return false;
  glUseProgram(gpu_->program.name);
  return true;
}

int Shader::PropertyLocation(size_t index) const {
  if (!gpu_ || index >= gpu_->locations.size()) return -1;
  return gpu_->locations[index];
}
int Shader::PropertySTLocation(size_t index) const {
  if (!gpu_ || index >= gpu_->stLocations.size()) return -1;
  return gpu_->stLocations[index];
}
int Shader::FrameLocation(int i) const {
  if (!gpu_ || i < 0 || i >= kFrameUniformCount) return -1;
  return gpu_->frame[i];
}

int Shader::UniformLocation(const char* name) const {
  if (!gpu_ || !gl::Valid(gpu_->program)) return -1;
  return glGetUniformLocation(gpu_->program.name, name);
}

}  // namespace korrin
