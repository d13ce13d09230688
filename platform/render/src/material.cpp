/*
 * Stores a shader with a flat list of property values looked up by id, and derives a batch key
 * from them. SetShader() fills in the shader's defaults, the setters write through Get(), and
 * version_ goes up with their writes. BatchKey() caches its hash against version_, so code that
 * changes properties_ without raising version_ leaves a stale key behind.
 */
#include "korrin/render/material.hpp"

#include <cstring>

namespace korrin {

namespace {
Vec4 Lerp4(Vec4 a, Vec4 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
// Works on the exact bit patterns, so 0.0 and -0.0 count as different values.
uint64_t Bits(Vec4 v) {
  uint32_t b[4];
  std::memcpy(b, &v, sizeof b);
  return (uint64_t(b[0]) * 31 + b[1]) * 0x100000001B3ull ^ (uint64_t(b[2]) << 32 | b[3]);
}
}  // namespace

// A null shader means Lit. SetShader() then runs to add the default properties.
Material::Material(const Shader* shader, std::string name)
    : Asset(std::move(name)), shader_(shader ? shader : &Shader::Lit()) {
  SetShader(*shader_);
}

Material::Material(const Material& other)
    : Asset(other),
      renderQueue(other.renderQueue),
      shader_(other.shader_),
      properties_(other.properties_),
      blend_(other.blend_),
      blendOverride_(other.blendOverride_) {}

// Properties already present keep their value, so one set under the same id survives a change of
// shader. Those the new shader does not declare stay in the list too.
void Material::SetShader(const Shader& shader) {
  shader_ = &shader;
  const auto& props = shader.properties();
  const auto& ids = shader.propertyIds();
  for (size_t i = 0; i < props.size(); ++i) {
    if (Find(ids[i])) continue;
    Property p{ids[i], props[i].type, props[i].defaultValue, {}, {1.0f, 1.0f, 0.0f, 0.0f}};
    if (props[i].type == PropertyType::Texture) {
      // For a texture the declared default vector holds scale in xy and offset in zw, not a value.
      p.st = props[i].defaultValue;
      p.value = {};
    }
    properties_.push_back(p);
  }
  ++version_;
}

// Linear search; the pointer is good only until a property is added, as that can move the list.
Material::Property* Material::Find(int id) {
  for (auto& p : properties_)
    if (p.id == id) return &p;
  return nullptr;
}
const Material::Property* Material::Find(int id) const {
  for (const auto& p : properties_)
    if (p.id == id) return &p;
  return nullptr;
}

// Finds or adds. An existing property takes the new type but keeps its value; a new one starts
// with scale 1 and offset 0.
Material::Property& Material::Get(int id, PropertyType type) {
  if (Property* p = Find(id)) {
    p->type = type;
    return *p;
  }
  properties_.push_back(Property{id, type, {}, {}, {1.0f, 1.0f, 0.0f, 0.0f}});
  return properties_.back();
}

void Material::SetColor(int id, Color c) {
  // A negative id stands for a property the shader lacks; the write is dropped and version_ stays.
  if (id < 0) return;
  Get(id, PropertyType::Color).value = c.ToVec4();
  ++version_;
}
Color Material::GetColor(int id) const {
  const Property* p = id >= 0 ? Find(id) : nullptr;
  return p ? Color::FromVec4(p->value) : Color::clear();
}
void Material::SetFloat(int id, float v) {
  if (id < 0) return;
  Get(id, PropertyType::Float).value = {v, 0.0f, 0.0f, 0.0f};
  ++version_;
}
float Material::GetFloat(int id) const {
  const Property* p = id >= 0 ? Find(id) : nullptr;
  return p ? p->value.x : 0.0f;
}

void Material::SetColor(std::string_view name, Color c) { SetColor(PropertyId(name), c); }
Color Material::GetColor(std::string_view name) const { return GetColor(PropertyId(name)); }
void Material::SetFloat(std::string_view name, float v) { SetFloat(PropertyId(name), v); }
float Material::GetFloat(std::string_view name) const { return GetFloat(PropertyId(name)); }

void Material::SetVector(std::string_view name, Vec4 v) {
  Get(PropertyId(name), PropertyType::Vector).value = v;
  ++version_;
}
Vec4 Material::GetVector(std::string_view name) const {
  const Property* p = Find(PropertyId(name));
  return p ? p->value : Vec4{};
}

void Material::SetTexture(std::string_view name, const Texture* texture) {
  Get(PropertyId(name), PropertyType::Texture).texture = texture;
  ++version_;
}
const Texture* Material::GetTexture(std::string_view name) const {
  const Property* p = Find(PropertyId(name));
  return p ? p->texture.get() : nullptr;
}
// The offset can be set before the texture itself, as Get() then adds the property with no texture
// and scale 1.
void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
  Property& p = Get(PropertyId(name), PropertyType::Texture);
  p.st.z = offset.x;
  p.st.w = offset.y;
  ++version_;
}
Vec2 Material::GetTextureOffset(std::string_view name) const {
  const Property* p = Find(PropertyId(name));
  return p ? Vec2{p->st.z, p->st.w} : Vec2{};
}
void Material::SetTextureScale(std::string_view name, Vec2 scale) {
  Property& p = Get(PropertyId(name), PropertyType::Texture);
  p.st.x = scale.x;
  p.st.y = scale.y;
  ++version_;
}
Vec2 Material::GetTextureScale(std::string_view name) const {
  const Property* p = Find(PropertyId(name));
  return p ? Vec2{p->st.x, p->st.y} : Vec2::one();
}
bool Material::HasProperty(std::string_view name) const { return Find(PropertyId(name)) != nullptr; }

Color Material::color() const { return GetColor(shader_->mainColorId()); }
void Material::SetColor(Color c) { SetColor(shader_->mainColorId(), c); }

const Texture* Material::mainTexture() const {
  const Property* p = shader_->mainTextureId() >= 0 ? Find(shader_->mainTextureId()) : nullptr;
  return p ? p->texture.get() : nullptr;
}
// Without a main texture in the shader, the main texture setters do nothing and the getters return
// null, offset 0 or scale 1.
void Material::SetMainTexture(const Texture* texture) {
  if (shader_->mainTextureId() < 0) return;
  Get(shader_->mainTextureId(), PropertyType::Texture).texture = texture;
  ++version_;
}
Vec2 Material::mainTextureOffset() const {
  return shader_->mainTextureId() < 0 ? Vec2{} : GetTextureOffset(PropertyName(shader_->mainTextureId()));
}
void Material::SetMainTextureOffset(Vec2 offset) {
  if (shader_->mainTextureId() >= 0) SetTextureOffset(PropertyName(shader_->mainTextureId()), offset);
}
Vec2 Material::mainTextureScale() const {
  return shader_->mainTextureId() < 0 ? Vec2::one() : GetTextureScale(PropertyName(shader_->mainTextureId()));
}
void Material::SetMainTextureScale(Vec2 scale) {
  if (shader_->mainTextureId() >= 0) SetTextureScale(PropertyName(shader_->mainTextureId()), scale);
}

bool Material::transparent() const {
  switch (blendMode()) {
    case BlendMode::Opaque: return false;
    case BlendMode::Alpha:
    case BlendMode::Additive: return true;
    // Auto follows the main colour: alpha 0.998 counts as transparent, 0.999 and above as opaque.
    case BlendMode::Auto: return color().a < 0.999f;
  }
  return false;
}

// Blends colours and floats, so 2 and 6 at t 0.25 give 3; vectors and textures keep what this
// material has. A property held by one side alone is taken over unchanged, whatever t is.
void Material::Lerp(const Material& a, const Material& b, float t) {
  t = mathf::Clamp01(t);
  // `a` or `b` may be this material: values are read before each write.
  auto blendOne = [&](int id, PropertyType type) {
    const Property* pa = a.Find(id);
    const Property* pb = b.Find(id);
    const bool ha = pa && pa->type == type, hb = pb && pb->type == type;
    const Vec4 va = ha ? pa->value : pb->value;  // one side has it
    const Vec4 vb = hb ? pb->value : va;
    Get(id, type).value = Lerp4(va, vb, t);
  };
  // The sizes are fixed up front because Get() may append to the list being walked when this
  // material is a or b. For the same reason p must not be used after blendOne(): the append can
  // move the list.
  const size_t na = a.properties_.size(), nb = b.properties_.size();
  for (size_t i = 0; i < na; ++i) {
    const Property& p = a.properties_[i];
    if (p.type == PropertyType::Color || p.type == PropertyType::Float) blendOne(p.id, p.type);
  }
  for (size_t i = 0; i < nb; ++i) {
    const Property& p = b.properties_[i];
    if ((p.type == PropertyType::Color || p.type == PropertyType::Float) && !a.Find(p.id)) blendOne(p.id, p.type);
  }
  ++version_;
}

// version_ is raised, not copied, so this material's cached key counts as stale.
void Material::CopyPropertiesFrom(const Material& other) {
  if (&other == this) return;
  shader_ = other.shader_;
  properties_ = other.properties_;
  blend_ = other.blend_;
  blendOverride_ = other.blendOverride_;
  renderQueue = other.renderQueue;
  ++version_;
}

// The hash depends on the order of the list, so equal values added in a different order normally
// give different keys. renderQueue is not part of it.
uint64_t Material::BatchKey() const {
  if (keyVersion_ == version_) return key_;
  uint64_t h = reinterpret_cast<uintptr_t>(shader_);
  const int i0 = shader_->instanceColor0Id(), i1 = shader_->instanceColor1Id();
  for (const auto& p : properties_) {
    // The two instance colour ids are left out, so materials that differ just in those values
    // share a key.
    if (p.id == i0 || p.id == i1) continue;
    h = Mix(h, static_cast<uint64_t>(p.id) * 8 + static_cast<uint64_t>(p.type));
    if (p.type == PropertyType::Texture) {
      // The texture enters by id, so new pixels in the same texture leave the key alone.
      h = Mix(h, p.texture.id().bits());
      h = Mix(h, Bits(p.st));
    } else {
      h = Mix(h, Bits(p.value));
    }
  }
  h = Mix(h, static_cast<uint64_t>(blendMode()));
  key_ = h;
  keyVersion_ = version_;
  return h;
}

}  // namespace korrin

