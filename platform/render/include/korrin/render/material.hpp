#pragma once
// Materials: a shader plus values for its named properties (colours, floats, vectors, textures
// with offset and scale).
//
// A material starts with its shader's defaults. Writes to a name the shader does not declare
// are kept (and read back) but draw nothing: a shader without the property ignores them.
// Reading a name the material has never had gives the type's zero (white scale for textures).
//
// Renderers hold shared materials (assets used by many objects) and, once code asks for
// Renderer::material(), their own instance: a copy that only that renderer draws with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/render/shader.hpp"
#include "korrin/render/texture.hpp"

namespace korrin {

class Material : public Asset {
 public:
  // A null shader means Shader::Lit().
  explicit Material(const Shader* shader = nullptr, std::string name = {});
  Material(const Shader& shader, std::string name = {}) : Material(&shader, std::move(name)) {}
  // A copy with every property; a new object (new id).
  Material(const Material& other);

  const Shader& shader() const { return *shader_; }
  // Keeps the values of properties both shaders declare; adds the new shader's defaults.
  void SetShader(const Shader& shader);

  // --- named properties ---
  void SetColor(std::string_view name, Color c);
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetVector(std::string_view name, Vec4 v);
  Vec4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, const Texture* texture);
  const Texture* GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view name, Vec2 offset);
  Vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureScale(std::string_view name, Vec2 scale);
  Vec2 GetTextureScale(std::string_view name) const;
  bool HasProperty(std::string_view name) const;
  // By interned id (PropertyId), for hot paths.
  void SetColor(int id, Color c);
  Color GetColor(int id) const;
  void SetFloat(int id, float v);
  float GetFloat(int id) const;

  // --- the shader's main colour ("_BaseColor"; "MAIN_COLOR" for the shine shader) and texture ---
  Color color() const;
  void SetColor(Color c);
  const Texture* mainTexture() const;
  void SetMainTexture(const Texture* texture);
  Vec2 mainTextureOffset() const;
  void SetMainTextureOffset(Vec2 offset);
  Vec2 mainTextureScale() const;
  void SetMainTextureScale(Vec2 scale);

  // Blend mode; the shader's unless overridden.
  BlendMode blendMode() const { return blendOverride_ ? blend_ : shader_->options().blend; }
  void SetBlendMode(BlendMode mode) { blend_ = mode; blendOverride_ = true; ++version_; }
  // Effective for drawing: Auto resolved against the main colour's alpha.
  bool transparent() const;
  // Draw order among transparent objects of equal depth; higher later.
  int renderQueue = 0;

  // Every colour and float property of this material becomes a blend of `a` and `b` at `t`
  // (clamped to 0..1); a property only one side has comes from that side. Other properties and
  // the shader stay as they are. `a` or `b` may be this material.
  void Lerp(const Material& a, const Material& b, float t);
  // Takes the shader and every property of `other`.
  void CopyPropertiesFrom(const Material& other);

  // Changes with every write; lets the renderer cache per-material state.
  uint64_t version() const { return version_; }

  struct Property {
    int id;
    PropertyType type;
    Vec4 value;         // float in x; colour / vector
    Ref<const Texture> texture;
    Vec4 st{1.0f, 1.0f, 0.0f, 0.0f};           // texture scale xy, offset zw
  };
  const std::vector<Property>& properties() const { return properties_; }
  // Renderer side: the hash of every property the shader does not take per instance.
  uint64_t BatchKey() const;

 private:
  Property* Find(int id);
  const Property* Find(int id) const;
  Property& Get(int id, PropertyType type);

  const Shader* shader_;
  std::vector<Property> properties_;
  uint64_t version_ = 1;
  mutable uint64_t keyVersion_ = 0;
  mutable uint64_t key_ = 0;
  BlendMode blend_ = BlendMode::Opaque;
  bool blendOverride_ = false;
};

}  // namespace korrin
