/*
 * Turns renderer components into draw items and blob shadows collected in a queue. The queue is
 * restarted with a camera, which clears the previous contents, and then each submitted renderer
 * adds its items, followed by its shadow if it casts one. A material slot points either to a
 * shared material or to an instance the renderer owns; asking for a mutable material switches the
 * slot to the owned one. Enabled renderers sit in one process-wide list, and each remembers its
 * index there so it can leave without a search.
 */
#include "korrin/render/renderer.hpp"

#include <algorithm>

#include "korrin/core/scene_object.hpp"
#include "korrin/core/transform.hpp"
#include "korrin/render/camera.hpp"

namespace korrin {

namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> r;
  return r;
}
// Allocated once and never deleted, so the reference stays usable even while other statics are
// being destroyed at exit.
Material& DefaultLitMaterial() {
  static Material* m = new Material(&Shader::Lit(), "Default-Lit");
  return *m;
}
Material& DefaultSpriteMaterial() {
  static Material* m = new Material(&Shader::Sprite(), "Default-Sprite");
  return *m;
}
}  // namespace

// --- RenderQueue ---
void RenderQueue::Begin(const Camera& camera, float time) {
  // Only the address is kept, so the camera must outlive the queue's use of it. Position and axes
  // are copied and do not follow later camera movement.
  camera_ = &camera;
  const Transform& t = camera.transform();
  cameraPosition_ = t.position();
  const Quat r = t.rotation();
  cameraForward_ = r * Vec3::forward();
  cameraRight_ = r * Vec3::right();
  cameraUp_ = r * Vec3::up();
  time_ = time;
  items_.clear();
  shadows_.clear();
}

void RenderQueue::Add(const DrawItem& item) {
  if (!item.mesh || !item.material) return;
  items_.push_back(item);
}

void RenderQueue::AddBlobShadow(Vec3 center, float radius) {
  if (radius <= 0.0f) return;
  shadows_.push_back({center.x, center.y, center.z, radius});
}

// --- Renderer ---
Renderer::Renderer() = default;

// The registry index is not copied, because the list entry belongs to the original.
Renderer::Renderer(const Renderer& other)
    : Component(other), castShadows(other.castShadows), sortingOrder(other.sortingOrder), slots_(other.slots_) {
  // Own instances are copied too, so the copy does not draw with (or write to) the original's.
  instances_.resize(other.instances_.size());
  for (size_t i = 0; i < other.instances_.size(); ++i) {
    if (!other.instances_[i]) continue;
    instances_[i] = std::make_unique<Material>(*other.instances_[i]);
    // A slot is redirected only if it was showing the original's instance. A slot since set to a
    // shared material keeps that material.
    if (i < slots_.size() && slots_[i].get() == other.instances_[i].get()) slots_[i] = instances_[i].get();
  }
}

// The registry holds raw pointers, so a renderer destroyed while enabled must take itself out.
Renderer::~Renderer() { Unregister(); }

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].get(); }

// Any instance made earlier stays in instances_, unused by the slot, until material() refills it.
void Renderer::SetSharedMaterial(Material* material) {
  if (slots_.empty()) slots_.resize(1);
  slots_[0] = material;
}

void Renderer::SetSharedMaterials(std::span<Material* const> materials) {
  slots_.assign(materials.begin(), materials.end());
}
void Renderer::SetSharedMaterials(const std::vector<Ref<Material>>& materials) { slots_ = materials; }

// Owning an instance is not enough: the slot must still point to it, which stops being true once a
// shared material is set.
bool Renderer::HasOwnMaterial(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || static_cast<size_t>(slot) >= instances_.size())
    return false;
  return instances_[static_cast<size_t>(slot)] && slots_[static_cast<size_t>(slot)].get() == instances_[static_cast<size_t>(slot)].get();
}

Material& Renderer::material() { return material(0); }

// Gives the slot a private copy on first use. Negative slots count as 0, and both lists grow as
// needed: material(2) on an empty renderer leaves slots 0 and 1 null and fills slot 2 from a
// default material.
Material& Renderer::material(int slot) {
  if (slot < 0) slot = 0;
  const size_t s = static_cast<size_t>(slot);
  if (slots_.size() <= s) slots_.resize(s + 1);
  if (instances_.size() <= s) instances_.resize(s + 1);
  if (HasOwnMaterial(slot)) return *instances_[s];
  const Material* source = slots_[s].get();
  if (!source) source = dynamic_cast<SpriteRenderer*>(this) ? &DefaultSpriteMaterial() : &DefaultLitMaterial();
  if (instances_[s]) {
    // Reuse the instance made before, so references to it stay valid.
    instances_[s]->CopyPropertiesFrom(*source);
  } else {
    instances_[s] = std::make_unique<Material>(*source);
    instances_[s]->SetName(source->name() + " (Instance)");
  }
  // From here on the slot draws the instance, and HasOwnMaterial lets the next call return it
  // without copying again.
  slots_[s] = instances_[s].get();
  return *instances_[s];
}

// Even reading this list creates instances, since it goes through material() for the slots.
const std::vector<Ref<Material>>& Renderer::materials() {
  for (int i = 0; i < materialCount(); ++i) material(i);
  return slots_;
}

// Never creates an instance, so drawing leaves shared materials shared. Null means a missing or
// empty slot, and callers choose the fallback.
const Material* Renderer::DrawMaterial(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(slot)].get();
}

Color Renderer::color() const {
  const Material* m = DrawMaterial(0);
  return m ? m->color() : Color::white();
}

Bounds Renderer::worldBounds() const { return localBounds().Transformed(transform().localToWorldMatrix()); }

void Renderer::SubmitShadow(RenderQueue& queue) const {
  if (!castShadows) return;
  Bounds b = worldBounds();
  // The blob lies at the bottom of the world bounds, 15% wider than the larger horizontal
  // half-size: extents of 2 and 1 give a radius of 2.3.
  queue.AddBlobShadow({b.center.x, b.min().y, b.center.z}, std::max(b.extents.x, b.extents.z) * 1.15f);
}

void Renderer::OnEnable() {
  if (registryIndex_ >= 0) return;
  auto& r = Registry();
  registryIndex_ = static_cast<int>(r.size());
  r.push_back(this);
}

void Renderer::OnDisable() { Unregister(); }

// Removes by moving the last entry into the gap, so list order is not kept: removing A from A, B,
// C leaves C, B. Calling it again does nothing.
void Renderer::Unregister() {
  if (registryIndex_ < 0) return;
  auto& r = Registry();
  const size_t i = static_cast<size_t>(registryIndex_);
  if (i < r.size() && r[i] == this) {
    r[i] = r.back();
    r[i]->registryIndex_ = registryIndex_;
    r.pop_back();
  }
  // Must come last: when this renderer is itself the last entry, the swap above has just written
  // its old index back.
  registryIndex_ = -1;
}

// The span views the live list, so enabling or disabling a renderer while walking it can
// invalidate or reorder the entries.
std::span<Renderer* const> Renderer::Enabled() { return Registry(); }

// --- MeshRenderer ---
MeshRenderer::MeshRenderer(const Mesh& mesh, Material* material) : mesh_(&mesh) {
  if (material) SetSharedMaterial(material);
}
MeshRenderer::MeshRenderer(PrimitiveType primitive, Material* material) : mesh_(&Mesh::Builtin(primitive)) {
  if (material) SetSharedMaterial(material);
}

Bounds MeshRenderer::localBounds() const {
  const Mesh* m = mesh_.get();
  return m ? m->bounds() : Bounds{};
}

void MeshRenderer::Submit(RenderQueue& queue) {
  const Mesh* m = mesh_.get();
  if (!m) return;
  DrawItem item;
  item.mesh = m;
  item.model = transform().localToWorldMatrix();
  item.sortingOrder = sortingOrder;
  const int subs = std::max(1, m->subMeshCount());
  for (int i = 0; i < subs; ++i) {
    // Extra submeshes reuse the last material: three submeshes with two materials use slots 0, 1,
    // 1. With no materials the slot is -1 and the default is drawn.
    const int slot = std::min(i, materialCount() - 1);
    const Material* mat = slot >= 0 ? DrawMaterial(slot) : nullptr;
    item.material = mat ? mat : &DefaultLitMaterial();
    // A mesh without submeshes is still submitted once, marked by -1.
    item.subMesh = m->subMeshCount() == 0 ? -1 : i;
    queue.Add(item);
  }
  SubmitShadow(queue);
}

// --- SpriteRenderer ---
SpriteRenderer::SpriteRenderer() { castShadows = false; }
SpriteRenderer::SpriteRenderer(const Texture* sprite, Color c) : color(c), sprite_(sprite) { castShadows = false; }

// An explicit size counts only if both sides are positive. Otherwise pixels are divided by
// pixelsPerUnit, so 200 by 100 at 100 gives 2 by 1; without a usable texture the result is 1 by 1.
Vec2 SpriteRenderer::drawSize() const {
  if (size.x > 0.0f && size.y > 0.0f) return size;
  const Texture* t = sprite_.get();
  if (!t || t->width() == 0 || pixelsPerUnit <= 0.0f) return Vec2::one();
  return {static_cast<float>(t->width()) / pixelsPerUnit, static_cast<float>(t->height()) / pixelsPerUnit};
}

Bounds SpriteRenderer::localBounds() const {
  Vec2 s = drawSize();
  // The pivot is a fraction of the size and lands on the local origin: pivot (0, 0) with size 2 by
  // 1 puts the centre at (1, 0.5). Submit uses the same offset, and the two must agree.
  Vec3 c{(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0.0f};
  return {c, {s.x * 0.5f, s.y * 0.5f, 0.0f}};
}

void SpriteRenderer::Submit(RenderQueue& queue) {
  Vec2 s = drawSize();
  Vec3 offset{(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0.0f};
  DrawItem item;
  item.mesh = &Mesh::Builtin(PrimitiveType::Quad);
  // Applied right to left: scale, shift by the pivot, then place in the world. Mirroring happens
  // before the shift, so a flipped sprite still covers the same bounds.
  item.model = transform().localToWorldMatrix() * Mat4::Translate(offset) *
               Mat4::Scale({flipX ? -s.x : s.x, flipY ? -s.y : s.y, 1.0f});
  const Material* m = DrawMaterial(0);
  item.material = m ? m : &DefaultSpriteMaterial();
  item.tint = color;
  item.textureOverride = sprite_.get();
  item.sortingOrder = sortingOrder;
  queue.Add(item);
  SubmitShadow(queue);
}

}  // namespace korrin
