#pragma once
// Renderers: components that submit things to draw each frame.
//
// `Renderer` is the base: it holds the material slots and is registered with the render system
// while enabled on an active object. Every frame the render system calls Submit() on each of
// them with a RenderQueue, into which a renderer adds DrawItems (a mesh, a material, a model
// matrix). The system then sorts, batches identical mesh + material state into instanced draws
// and draws opaque items front to back and transparent ones back to front.
//
// Adding a renderer of your own (a vector-shape package, say): derive from Renderer, keep a Mesh
// you rebuild when your shape changes (Mesh::SetVertices etc., reusing its storage), and in
// Submit() add one DrawItem with that mesh, your material (a Shader of your own with the mesh
// layout from shader.hpp, or a built-in one) and transform().localToWorldMatrix(). Override
// localBounds() so culling and blob shadows know your size. Nothing else needs registering.
#include <memory>
#include <span>
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/mesh.hpp"

namespace korrin {

class Camera;

struct DrawItem {
  const Mesh* mesh = nullptr;
  int subMesh = 0;      // -1: every index of the mesh
  int indexCount = -1;  // >= 0: only the first indexCount indices of the sub-mesh
  const Material* material = nullptr;
  Mat4 model;
  Color tint = Color::white();               // multiplies instance colour 0 (the main colour)
  const Texture* textureOverride = nullptr;  // replaces the material's main texture
  int sortingOrder = 0;                      // transparent items: higher draws later
  // Where transparent items sort by distance: the model matrix's origin unless set.
  Vec3 sortPoint;
  bool hasSortPoint = false;
  // A world-space box around everything the item draws, for shaders that place vertices their
  // own way (ShaderOptions::placedByModel off); without one such an item counts as everywhere.
  Bounds worldBounds;
  bool hasWorldBounds = false;
};

// What a renderer sees during Submit.
class RenderQueue {
 public:
  const Camera& camera() const { return *camera_; }
  Vec3 cameraPosition() const { return cameraPosition_; }
  Vec3 cameraForward() const { return cameraForward_; }
  Vec3 cameraRight() const { return cameraRight_; }
  Vec3 cameraUp() const { return cameraUp_; }
  float time() const { return time_; }  // game time, seconds

  void Add(const DrawItem& item);
  // A soft dark disc on the ground under `center` (blob shadow), `radius` in world units.
  void AddBlobShadow(Vec3 center, float radius);

  // Render system side.
  void Begin(const Camera& camera, float time);
  std::vector<DrawItem>& items() { return items_; }
  std::vector<Vec4>& shadows() { return shadows_; }

 private:
  const Camera* camera_ = nullptr;
  Vec3 cameraPosition_, cameraForward_, cameraRight_, cameraUp_;
  float time_ = 0.0f;
  std::vector<DrawItem> items_;
  std::vector<Vec4> shadows_;  // xyz centre, w radius
};

class Renderer : public Component {
 public:
  Renderer();
  Renderer(const Renderer& other);
  ~Renderer() override;

  // --- materials ---
  // Shared material of slot 0 (null when there is none).
  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* material);
  const std::vector<Ref<Material>>& sharedMaterials() const { return slots_; }
  // Replaces every slot. Own instances made before are kept for reuse (and stay valid), but the
  // slots now draw with exactly these materials.
  void SetSharedMaterials(std::span<Material* const> materials);
  void SetSharedMaterials(const std::vector<Ref<Material>>& materials);
  int materialCount() const { return static_cast<int>(slots_.size()); }

  // This renderer's own instance for slot 0, made on first access as a copy of the slot's
  // shared material (of the default lit material when the renderer has none). Writing it never
  // changes the shared material. Later calls return the same instance while the slot holds it.
  Material& material();
  Material& material(int slot);
  // Own instances for every slot (made as above).
  const std::vector<Ref<Material>>& materials();
  bool HasOwnMaterial(int slot) const;
  // What slot `i` draws with now (shared or own); null for an empty slot.
  const Material* DrawMaterial(int slot) const;

  // Main colour of the drawing material of slot 0 (Material::color()).
  Color color() const;

  bool castShadows = true;
  int sortingOrder = 0;

  // Bounds in the object's own space; world bounds derive from them.
  virtual Bounds localBounds() const { return {Vec3::zero(), Vec3{0.5f, 0.5f, 0.5f}}; }
  Bounds worldBounds() const;

  // Adds this frame's draw items. Called once per camera per frame while enabled.
  virtual void Submit(RenderQueue& queue) = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Enabled renderers on active objects, in registration order per frame (render system side).
  static std::span<Renderer* const> Enabled();

 protected:
  // Adds the blob shadow of this renderer when castShadows is set (size from worldBounds()).
  void SubmitShadow(RenderQueue& queue) const;

 private:
  void Unregister();
  std::vector<Ref<Material>> slots_;
  std::vector<std::unique_ptr<Material>> instances_;  // per slot, may be null
  int registryIndex_ = -1;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(const Mesh& mesh, Material* material = nullptr);
  explicit MeshRenderer(PrimitiveType primitive, Material* material = nullptr);
  MeshRenderer(const MeshRenderer&) = default;

  const Mesh* mesh() const { return mesh_.get(); }
  void SetMesh(const Mesh* mesh) { mesh_ = mesh; }

  Bounds localBounds() const override;
  void Submit(RenderQueue& queue) override;

 private:
  Ref<const Mesh> mesh_;
};

// A textured quad in the object's x / y plane (facing -z), tinted by `color`.
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();
  explicit SpriteRenderer(const Texture* sprite, Color color = Color::white());
  SpriteRenderer(const SpriteRenderer&) = default;

  Color color = Color::white();
  // Size in world units; (0, 0): the texture's size / pixelsPerUnit (1 x 1 with no texture).
  Vec2 size{0.0f, 0.0f};
  float pixelsPerUnit = 100.0f;
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the quad
  bool flipX = false, flipY = false;

  const Texture* sprite() const { return sprite_.get(); }
  void SetSprite(const Texture* sprite) { sprite_ = sprite; }
  Vec2 drawSize() const;

  Bounds localBounds() const override;
  void Submit(RenderQueue& queue) override;

 private:
  Ref<const Texture> sprite_;
};

}  // namespace korrin
