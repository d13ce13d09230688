#pragma once
// Meshes: editable vertex streams (positions, normals, UVs, colours) and triangle indices, split
// into sub-meshes that map to a renderer's material slots. Uploaded lazily; after edits the
// changed streams upload again before the next draw, reusing the GL buffers when the vertex
// count stays the same (a deformer editing positions every frame allocates nothing).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/math.hpp"
#include "korrin/render/texture.hpp"

namespace korrin {

// Axis-aligned box.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  void Encapsulate(Vec3 p);
  // The box around this one transformed by `m`.
  Bounds Transformed(const Mat4& m) const;
  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
};

enum class PrimitiveType : uint8_t {
  Cube,      // 1 x 1 x 1, centred
  Sphere,    // diameter 1
  Plane,     // 10 x 10 in x / z, facing up
  Quad,      // 1 x 1 in x / y, facing -z (towards a camera looking down +z)
  Cylinder,  // diameter 1, height 2, along y
  Capsule,   // diameter 1, height 2, along y
};

class Mesh : public Asset {
 public:
  explicit Mesh(std::string name = {});
  Mesh(const Mesh& other);
  ~Mesh() override;

  // Program-wide built-in meshes. Treat them as read-only: copy one (engine.CreateAsset<Mesh>(
  // Mesh::Builtin(PrimitiveType::Cube))) to edit it.
  static const Mesh& Builtin(PrimitiveType type);
  // Fills this mesh with a primitive (replacing everything).
  void MakePrimitive(PrimitiveType type);

  // --- streams; every vertex stream is either empty or as long as vertices ---
  std::span<const Vec3> vertices() const { return vertices_; }
  std::span<const Vec3> normals() const { return normals_; }
  std::span<const Vec2> uv() const { return uv_; }
  std::span<const Color> colors() const { return colors_; }
  std::span<const uint32_t> indices() const { return indices_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Replace whole streams. SetVertices with another count clears streams of the old length.
  void SetVertices(std::span<const Vec3> v);
  void SetNormals(std::span<const Vec3> n);
  void SetUV(std::span<const Vec2> uv);
  void SetColors(std::span<const Color> c);
  // Triangles (three indices each) for sub-mesh 0. Front faces wind counter-clockwise as seen on
  // screen (x right, y up), so Cross(b - a, c - a) points into the surface. Throws std::invalid_argument naming the
  // first index that is out of range or a count that is not a multiple of three.
  void SetTriangles(std::span<const uint32_t> indices);
  // Several sub-meshes: `counts[i]` indices of `indices` belong to sub-mesh i, in order.
  void SetSubMeshes(std::span<const uint32_t> indices, std::span<const uint32_t> counts);
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  struct SubMesh {
    uint32_t first = 0, count = 0;
  };
  SubMesh subMesh(int i) const;

  // Edit streams in place (same length); marks them for upload. Bounds follow edited vertices
  // by themselves (worked out again when next asked for).
  std::span<Vec3> EditVertices();
  std::span<Vec3> EditNormals();
  std::span<Color> EditColors();
  std::span<Vec2> EditUV();

  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const;
  void Clear();

  // Faceted: the three vertices of every triangle share their normal and colour (the built-in
  // cube, plane and quad), so whatever is worked out per vertex from those is constant across
  // each triangle. Worked out again after the normals, colours or triangles change.
  bool flatShaded() const;

  // GL buffers are DYNAMIC_DRAW after the first edit following an upload.
  uint32_t revision() const { return revision_; }

  // Renderer side: binds the vertex array (uploading first); false for an empty mesh.
  bool Bind() const;

 private:
  void Touch(uint8_t streams);
  void Upload() const;
  void ComputeBounds() const;

  std::vector<Vec3> vertices_, normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  mutable Bounds bounds_;
  mutable bool boundsStale_ = false;  // vertices edited in place since the bounds were worked out
  uint32_t revision_ = 0;

  mutable detail::GpuName vao_, vbo_, ibo_;
  mutable std::vector<float> staging_;
  mutable uint8_t dirty_ = 0xFF;
  // Vertices and indices the GPU buffers hold room for: they grow, never shrink, so a mesh
  // rebuilt every frame is written in place.
  mutable size_t vertexCapacity_ = 0, indexCapacity_ = 0;
  mutable bool dynamic_ = false;
  mutable bool flat_ = false, flatKnown_ = false;
};

}  // namespace korrin
