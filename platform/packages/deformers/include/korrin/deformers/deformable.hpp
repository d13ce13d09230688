#pragma once
// A deformable mesh: keeps the original vertices and applies its deformers, in order, when
// something changed.
//
// Every LateUpdate (order 150: after tweens and constraints, before rendering) an enabled
// Deformable in Auto mode compares what it depends on with its last update: the list of
// deformers and their active flags, each deformer's settings revision, the placement of each
// deformer relative to the mesh, and whether a deformer animates with time. When anything
// differs (or an update was scheduled), it starts again from the original vertices and runs
// every active deformer in list order. In Manual mode only UpdateNow and ForceImmediateUpdate
// run the deformers.
//
// Updates run on the main thread, so there is never an update in flight: Complete() returns at
// once. It exists so that callers written for deferred updates (complete, update, schedule)
// read the same.
//
// Normals: with triangles given, the deformed normals are recalculated (area weighted) after
// every update, for triangles wound as the renderer's meshes are (front faces counter-clockwise
// on screen); without triangles, the original normals are passed through.
//
// With a MeshRenderer on the same object, the Deformable takes the renderer's mesh as the
// original when it is created, and gives the renderer a mesh of its own (a copy keeping UVs,
// colours and sub-meshes) whose vertices and normals show the result. Destroying the Deformable
// gives the renderer its original mesh back. Copies of the object get their own output mesh.
//
// `onUpdated` is told after every update. Updates reuse their buffers: a mesh whose vertex count
// stays the same allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/deformers/deformer.hpp"
#include "korrin/render/mesh.hpp"

namespace korrin {

enum class DeformUpdate : uint8_t { Auto, Manual };

class Deformable : public Component {
 public:
  Deformable() : Component(Ticks::No) {}
  Deformable(const Deformable& other);
  ~Deformable() override;

  // --- the original mesh (in this object's local space) ---
  // Triangles: three indices each (std::invalid_argument naming the first bad index).
  void SetSource(std::span<const Vec3> vertices, std::span<const uint32_t> triangles = {},
                 std::span<const Vec3> normals = {});
  std::span<const Vec3> originalVertices() const { return original_; }
  std::span<const Vec3> originalNormals() const { return originalNormals_; }
  std::span<const uint32_t> triangles() const { return triangles_; }
  // The original from a mesh: its vertices, normals and the triangles of every sub-mesh.
  void SetSource(const Mesh& mesh);
  const Mesh* sourceMesh() const { return sourceMesh_.get(); }
  // The mesh that shows the result (null until a MeshRenderer or BindMesh asked for one).
  const Mesh* outputMesh() const { return outMesh_.get(); }
  // Makes the output mesh from the source mesh (done at creation when a MeshRenderer is there).
  void BindMesh();

  // --- the result ---
  std::span<const Vec3> vertices() const { return out_; }
  std::span<const Vec3> normals() const { return outNormals_; }

  // --- deformers, applied in this order ---
  void AddDeformer(Deformer* deformer);
  void InsertDeformer(int index, Deformer* deformer);  // 0..count
  void RemoveDeformer(Deformer* deformer);
  int deformerCount() const { return static_cast<int>(entries_.size()); }
  Deformer* GetDeformer(int index) const;  // null when it was destroyed
  void SetDeformerActive(int index, bool active);
  bool IsDeformerActive(int index) const;

  DeformUpdate updateMode = DeformUpdate::Auto;
  std::function<void(Deformable&)> onUpdated;

  // --- updating ---
  // True when an Auto update would run now.
  bool changed() const;
  void Complete() {}
  // Runs the deformers now, from the original vertices.
  void UpdateNow();
  // Asks for an update at the next LateUpdate even if nothing changed.
  void Schedule() { scheduled_ = true; }
  // Shows the deformers' current settings at once, and keeps the regular updates going.
  void ForceImmediateUpdate() {
    Complete();
    UpdateNow();
    Schedule();
  }
  uint64_t updateCount() const { return updates_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class DeformerSystem;
  struct Entry {
    Ref<Deformer> deformer;
    bool active = true;
  };
  struct Stamp {
    ObjectId id;
    uint32_t revision = 0;
    bool active = false;
    bool animated = false;
    Mat4 placement;
  };
  void CheckIndex(int index, int count) const;
  Mat4 Placement(const Deformer& d) const;  // mesh local -> deformer local
  void TakeStamps(std::vector<Stamp>& out) const;
  static bool SameStamps(const std::vector<Stamp>& a, const std::vector<Stamp>& b);
  void RecalculateNormals();
  void WriteMesh();

  Ref<const Mesh> sourceMesh_;
  std::unique_ptr<Mesh> outMesh_;
  std::vector<Vec3> original_, originalNormals_;
  std::vector<uint32_t> triangles_;
  std::vector<Entry> entries_;
  std::vector<Vec3> out_, outNormals_;
  std::vector<Vec3> scratch_;
  std::vector<Stamp> stamps_;
  mutable std::vector<Stamp> probe_;
  bool sourceChanged_ = true;
  bool scheduled_ = false;
  uint64_t updates_ = 0;
};

// Engine system (LateUpdate, order 150) that runs the Auto updates. Made on first use.
class DeformerSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 150;
  static DeformerSystem& Current();
  void Add(Deformable* d);
  void Remove(Deformable* d);
  void LateUpdate(Engine& engine) override;

 private:
  std::vector<Ref<Deformable>> deformables_;
};

}  // namespace korrin
