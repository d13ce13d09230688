/*
 * Keeps triangle meshes as CPU arrays and mirrors them into OpenGL buffers on demand. Setters,
 * editors and the primitive builders change the arrays and call Touch to record which streams are
 * out of date. The data reaches GL in Bind, which creates the buffers when the handles are not
 * valid and has Upload copy the dirty streams. Bounds and the flat-shading answer are cached next
 * to the arrays. Vertices have to be set before the other streams, because lengths and indices are
 * checked against them.
 */
#include "korrin/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "gl.hpp"

namespace korrin {

namespace {
// Bits of dirty_, one per stream. The four vertex streams share one interleaved buffer, so Upload
// tests them together through kAllVertex (1 + 2 + 4 + 8 = 15); indices have their own buffer and
// bit.
enum : uint8_t { kPositions = 1, kNormals = 2, kUV = 4, kColors = 8, kIndices = 16, kAllVertex = 15 };
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
}  // namespace

void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Vec3::Min(min(), p), hi = Vec3::Max(max(), p);
  *this = FromMinMax(lo, hi);
}

// Gives the axis-aligned box around the transformed box, not a rotated one. The centre takes the
// full transform; the extents take the absolute values of the 3x3 part, so opposite signs cannot
// cancel. A quarter turn about z maps extents (1, 2, 3) to (2, 1, 3).
Bounds Bounds::Transformed(const Mat4& m) const {
  Vec3 c = m.MultiplyPoint3x4(center);
  Vec3 e;
  for (int row = 0; row < 3; ++row) {
    e[row] = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y + std::fabs(m(row, 2)) * extents.z;
  }
  return {c, e};
}

Mesh::Mesh(std::string name) : Asset(std::move(name)) {}

// Copies the CPU data but not the GL handles, so two meshes never delete the same buffers. Calling
// bounds() rather than reading bounds_ settles a stale box in the source first.
Mesh::Mesh(const Mesh& other)
    : Asset(other),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      indices_(other.indices_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds()) {}

Mesh::~Mesh() {
  if (gl::Valid(vao_)) glDeleteVertexArrays(1, &vao_.name);
  if (gl::Valid(vbo_)) glDeleteBuffers(1, &vbo_.name);
  if (gl::Valid(ibo_)) glDeleteBuffers(1, &ibo_.name);
}

// Every change to the arrays goes through here. Positions and UVs leave the flat-shading answer
// alone because flatShaded() does not read them. A non-zero capacity means the mesh was uploaded
// before, so a further change marks it as one that gets rebuilt and should have growth headroom.
void Mesh::Touch(uint8_t streams) {
  dirty_ |= streams;
  ++revision_;
  if (streams & (kNormals | kColors | kIndices)) flatKnown_ = false;
  if (vertexCapacity_ > 0) dynamic_ = true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  indices_.clear();
  subMeshes_.clear();
  bounds_ = {};
  boundsStale_ = false;
  Touch(0xFF);
}

void Mesh::SetVertices(std::span<const Vec3> v) {
  // The other streams run parallel to the vertices, so a new count makes them meaningless and they
  // are dropped. With an equal count they are kept. Indices are left alone in both cases.
  if (v.size() != vertices_.size()) {
    normals_.clear();
    uv_.clear();
    colors_.clear();
  }
  vertices_.assign(v.begin(), v.end());
  RecalculateBounds();
  Touch(kAllVertex);
}

namespace {
template <class T>
void CheckLength(const char* stream, size_t got, size_t want, const std::string& mesh) {
  // An empty stream is allowed and removes the data; Upload then fills in a default for each
  // vertex.
  if (got != 0 && got != want)
    throw std::invalid_argument("Mesh '" + mesh + "': " + stream + " has " + std::to_string(got) +
                                " entries but the mesh has " + std::to_string(want) + " vertices");
}
}  // namespace

void Mesh::SetNormals(std::span<const Vec3> n) {
  CheckLength<Vec3>("normals", n.size(), vertices_.size(), name());
  normals_.assign(n.begin(), n.end());
  Touch(kNormals);
}
void Mesh::SetUV(std::span<const Vec2> uv) {
  CheckLength<Vec2>("uv", uv.size(), vertices_.size(), name());
  uv_.assign(uv.begin(), uv.end());
  Touch(kUV);
}
void Mesh::SetColors(std::span<const Color> c) {
  CheckLength<Color>("colors", c.size(), vertices_.size(), name());
  colors_.assign(c.begin(), c.end());
  Touch(kColors);
}

void Mesh::SetTriangles(std::span<const uint32_t> indices) {
  const uint32_t count = static_cast<uint32_t>(indices.size());
  SetSubMeshes(indices, std::span<const uint32_t>(&count, 1));
}

// Replaces the index list and cuts it into consecutive ranges, one per count. All checks run
// before the first write, so a throw leaves the mesh as it was. Counts {6, 3} give the ranges {0,
// 6} and {6, 3}; a count of 0 passes and gives an empty sub-mesh.
void Mesh::SetSubMeshes(std::span<const uint32_t> indices, std::span<const uint32_t> counts) {
  size_t total = 0;
  for (uint32_t c : counts) {
    if (c % 3 != 0)
      throw std::invalid_argument("Mesh '" + name() + "': a sub-mesh has " + std::to_string(c) +
                                  " indices, not a multiple of three");
    // Summed as size_t, so the total is not cut to the 32 bits of a single count.
    total += c;
  }
  if (total != indices.size())
    throw std::invalid_argument("Mesh '" + name() + "': sub-mesh counts add up to " + std::to_string(total) +
                                " but " + std::to_string(indices.size()) + " indices were given");
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= vertices_.size())
      throw std::invalid_argument("Mesh '" + name() + "': index " + std::to_string(i) + " is " +
                                  std::to_string(indices[i]) + ", beyond the " + std::to_string(vertices_.size()) +
                                  " vertices");
  }
  indices_.assign(indices.begin(), indices.end());
  subMeshes_.clear();
  uint32_t first = 0;
  for (uint32_t c : counts) {
    subMeshes_.push_back({first, c});
    first += c;
  }
  Touch(kIndices);
}

Mesh::SubMesh Mesh::subMesh(int i) const {
  // An index outside the list, such as -1, selects the whole index list as one range.
  if (i < 0 || i >= subMeshCount()) return {0, static_cast<uint32_t>(indices_.size())};
  return subMeshes_[static_cast<size_t>(i)];
}

// Hands out the live array for writing in place; the vertex count stays fixed. Touch runs before
// the caller writes, so finish writing before the next Bind, which clears the dirty bits. A later
// change needs a new call.
std::span<Vec3> Mesh::EditVertices() {
  Touch(kPositions);
  // The new positions are not known yet, so the box is worked out at the next bounds() call.
  boundsStale_ = true;
  return vertices_;
}
std::span<Vec3> Mesh::EditNormals() {
  // A missing stream is created with the same default that Upload would use, so asking for the
  // span does not by itself change what is drawn.
  if (normals_.size() != vertices_.size()) normals_.assign(vertices_.size(), Vec3::up());
  Touch(kNormals);
  return normals_;
}
std::span<Color> Mesh::EditColors() {
  if (colors_.size() != vertices_.size()) colors_.assign(vertices_.size(), Color::white());
  Touch(kColors);
  return colors_;
}
std::span<Vec2> Mesh::EditUV() {
  if (uv_.size() != vertices_.size()) uv_.assign(vertices_.size(), Vec2{});
  Touch(kUV);
  return uv_;
}

// Adds each triangle's face normal to its three corners and normalises the sums. The cross product
// is not normalised first, and its length is twice the triangle's area, so large triangles weigh
// more. Vertices shared between faces come out smooth; a hard edge needs separate vertices on each
// side. The indices must fit the current vertices.
void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vec3::zero());
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // Front faces wind so that this cross product points inwards (see MakePrimitive).
    Vec3 n = -Vec3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vec3& n : normals_) n = n.Normalized();
  Touch(kNormals);
}

const Bounds& Mesh::bounds() const {
  if (boundsStale_) ComputeBounds();
  return bounds_;
}

void Mesh::RecalculateBounds() { ComputeBounds(); }

// Const because bounds() calls it lazily; it writes just the cached box and its flag. The flag is
// cleared first so that the early return for an empty mesh counts as up to date too.
void Mesh::ComputeBounds() const {
  boundsStale_ = false;
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = Vec3::Min(lo, v);
    hi = Vec3::Max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

// --- primitives ---
namespace {
// Gathers the geometry of a primitive before MakePrimitive moves it into the mesh. The three
// vertex arrays grow together in Add, so one index is valid in all of them.
struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  uint32_t Add(Vec3 p, Vec3 normal, Vec2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Front faces: counter-clockwise on screen. With x right, y up and z into the screen, that
  // makes Cross(b - a, c - a) point away from the viewer, against the outward normal.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    // Callers may pass corners in either order: the triangle is flipped when its cross product
    // agrees with the summed normals. For the Quad's first triangle the edges (1, 0, 0) and (1, 1,
    // 0) give (0, 0, 1), which opposes the back normal, so the order stays. The vertices must
    // already be added.
    Vec3 f = Vec3::Cross(v[b] - v[a], v[c] - v[a]);
    Vec3 out = n[a] + n[b] + n[c];
    if (Vec3::Dot(f, out) > 0.0f) std::swap(b, c);
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
  }
  // Splits along the a-c diagonal, so the corners must be given in order around the edge.
  void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
};

// Unit cube centred on the origin. Each face has its own four vertices, so normals stay constant
// across it: 6 x 4 = 24 vertices and 6 x 6 = 36 indices.
void BuildCube(Builder& b) {
  const Vec3 normals[6] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), Vec3::forward(), Vec3::back()};
  for (const Vec3& nrm : normals) {
    // For the top and bottom faces the cross product with up would be zero, so right serves as the
    // first tangent there.
    Vec3 u = mathf::Abs(nrm.y) > 0.5f ? Vec3::right() : Vec3::Cross(Vec3::up(), nrm);
    Vec3 w = Vec3::Cross(nrm, u);
    Vec3 c = nrm * 0.5f;
    uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
    uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
    uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
    uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
    b.QuadIdx(i0, i1, i2, i3);
  }
}

// Sphere of radius r; rings of the upper half are raised by `stretch`, the lower lowered (capsule).
void BuildSphere(Builder& b, float r, float stretch, int segments, int rings) {
  // Indices count from here, so the shape can be added to a builder that already holds vertices.
  const uint32_t base = static_cast<uint32_t>(b.v.size());
  for (int ring = 0; ring <= rings; ++ring) {
    float phi = mathf::kPi * static_cast<float>(ring) / static_cast<float>(rings);  // 0 top .. pi bottom
    float y = std::cos(phi), s = std::sin(phi);
    float offset = y >= 0.0f ? stretch : -stretch;
    // The cosine at the equator rounds to a tiny value whose sign would otherwise pick the offset,
    // so the middle ring is recognised by its number.
    if (ring * 2 == rings) offset = 0.0f;
    // One vertex more than there are segments: the first and last share a position but carry u = 0
    // and u = 1, so the texture does not run backwards across the seam.
    for (int seg = 0; seg <= segments; ++seg) {
      float theta = 2.0f * mathf::kPi * static_cast<float>(seg) / static_cast<float>(segments);
      Vec3 nrm{s * std::cos(theta), y, s * std::sin(theta)};
      float vcoord = 1.0f - static_cast<float>(ring) / static_cast<float>(rings);
      b.Add(nrm * r + Vec3{0.0f, offset, 0.0f}, nrm, {static_cast<float>(seg) / static_cast<float>(segments), vcoord});
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int ring = 0; ring < rings; ++ring) {
    for (int seg = 0; seg < segments; ++seg) {
      uint32_t a = base + static_cast<uint32_t>(ring) * stride + static_cast<uint32_t>(seg);
      uint32_t c = a + stride;
      // All vertices of a pole ring sit at one point, so the triangle with two corners there has
      // no area and is left out. With 24 segments and 16 rings that leaves 24 x 30 = 720
      // triangles.
      if (ring != 0) b.Tri(a, a + 1, c);
      if (ring != rings - 1) b.Tri(a + 1, c + 1, c);
    }
  }
}

// Open tube with horizontal normals, used for the capsule's middle and for the cylinder's wall.
// Vertices go in as top and bottom pairs, so from an even index a the next column starts at a + 2
// and the bottom partner is a + 1.
void BuildCapsuleMiddle(Builder& b, float r, float half, int segments) {
  const uint32_t base = static_cast<uint32_t>(b.v.size());
  for (int seg = 0; seg <= segments; ++seg) {
    float theta = 2.0f * mathf::kPi * static_cast<float>(seg) / static_cast<float>(segments);
    Vec3 nrm{std::cos(theta), 0.0f, std::sin(theta)};
    float u = static_cast<float>(seg) / static_cast<float>(segments);
    b.Add(nrm * r + Vec3{0.0f, half, 0.0f}, nrm, {u, 0.75f});
    b.Add(nrm * r - Vec3{0.0f, half, 0.0f}, nrm, {u, 0.25f});
  }
  for (int seg = 0; seg < segments; ++seg) {
    uint32_t a = base + static_cast<uint32_t>(seg) * 2;
    b.QuadIdx(a, a + 2, a + 3, a + 1);
  }
}

// Radius 0.5 and height 2, from y = -1 to 1. The caps repeat the rim vertices with vertical
// normals, which keeps the edge hard. Both caps use the same corner order, and Tri flips the one
// that needs it.
void BuildCylinder(Builder& b, int segments) {
  BuildCapsuleMiddle(b, 0.5f, 1.0f, segments);
  for (float side : {1.0f, -1.0f}) {
    Vec3 nrm{0.0f, side, 0.0f};
    uint32_t centre = b.Add({0.0f, side, 0.0f}, nrm, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int seg = 0; seg <= segments; ++seg) {
      float theta = 2.0f * mathf::kPi * static_cast<float>(seg) / static_cast<float>(segments);
      float cx = std::cos(theta), cz = std::sin(theta);
      b.Add({cx * 0.5f, side, cz * 0.5f}, nrm, {0.5f + cx * 0.5f, 0.5f + cz * 0.5f});
    }
    for (int seg = 0; seg < segments; ++seg) b.Tri(centre, first + static_cast<uint32_t>(seg), first + static_cast<uint32_t>(seg) + 1);
  }
}
}  // namespace

// Replaces all geometry but keeps a name that is already set. The arrays are written directly,
// without the setters' checks, because the builder's streams match in length and its indices come
// from Add. A new type needs a case here, an entry in kNames and a slot in Builtin, as both arrays
// are indexed by the enum value.
void Mesh::MakePrimitive(PrimitiveType type) {
  Builder b;
  switch (type) {
    case PrimitiveType::Cube: BuildCube(b); break;
    case PrimitiveType::Sphere: BuildSphere(b, 0.5f, 0.0f, 24, 16); break;
    case PrimitiveType::Plane: {
      uint32_t i0 = b.Add({-5, 0, -5}, Vec3::up(), {0, 0});
      uint32_t i1 = b.Add({5, 0, -5}, Vec3::up(), {1, 0});
      uint32_t i2 = b.Add({5, 0, 5}, Vec3::up(), {1, 1});
      uint32_t i3 = b.Add({-5, 0, 5}, Vec3::up(), {0, 1});
      b.QuadIdx(i0, i1, i2, i3);
      break;
    }
    case PrimitiveType::Quad: {
      uint32_t i0 = b.Add({-0.5f, -0.5f, 0}, Vec3::back(), {0, 0});
      uint32_t i1 = b.Add({0.5f, -0.5f, 0}, Vec3::back(), {1, 0});
      uint32_t i2 = b.Add({0.5f, 0.5f, 0}, Vec3::back(), {1, 1});
      uint32_t i3 = b.Add({-0.5f, 0.5f, 0}, Vec3::back(), {0, 1});
      b.QuadIdx(i0, i1, i2, i3);
      break;
    }
    case PrimitiveType::Cylinder: BuildCylinder(b, 24); break;
    case PrimitiveType::Capsule:
      // The caps reach 0.5 + 0.5 = 1 above and below the centre, so the capsule is 2 high, like
      // the cylinder.
      BuildSphere(b, 0.5f, 0.5f, 24, 16);
      BuildCapsuleMiddle(b, 0.5f, 0.5f, 24);
      break;
  }
  static const char* kNames[] = {"Cube", "Sphere", "Plane", "Quad", "Cylinder", "Capsule"};
  if (name().empty()) SetName(kNames[static_cast<int>(type)]);
  colors_.clear();
  vertices_ = std::move(b.v);
  normals_ = std::move(b.n);
  uv_ = std::move(b.uv);
  indices_ = std::move(b.idx);
  subMeshes_.assign(1, SubMesh{0, static_cast<uint32_t>(indices_.size())});
  RecalculateBounds();
  Touch(0xFF);
}

// Builds each shape on first request and keeps it, so the returned reference stays valid and all
// callers share one mesh and its buffers.
const Mesh& Mesh::Builtin(PrimitiveType type) {
  static Mesh* meshes[6] = {};
  Mesh*& m = meshes[static_cast<int>(type)];
  if (!m) {
    m = new Mesh;
    m->MakePrimitive(type);
  }
  return *m;
}

// True when the three corners of each triangle agree in normal and colour, so interpolating them
// changes nothing. The cube passes and the sphere does not. An absent stream counts as equal,
// since Upload gives its vertices one default. The result is cached until Touch reports a change
// of normals, colours or indices.
bool Mesh::flatShaded() const {
  if (flatKnown_) return flat_;
  flat_ = true;
  const size_t n = vertices_.size();
  for (size_t t = 0; t + 2 < indices_.size() && flat_; t += 3) {
    const uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    // SetVertices can shorten the mesh without changing the indices, so triangles pointing past
    // the end are passed over.
    if (a >= n || b >= n || c >= n) continue;
    if (!normals_.empty() && (!(normals_[a] == normals_[b]) || !(normals_[a] == normals_[c]))) flat_ = false;
    if (!colors_.empty() && (!(colors_[a] == colors_[b]) || !(colors_[a] == colors_[c]))) flat_ = false;
  }
  flatKnown_ = true;
  return flat_;
}

// --- GPU ---
namespace {
// Room for `needed` elements: exactly that for a mesh written once, with headroom for one that
// is rebuilt (particles, lines), so its buffers settle at a size and are then written in place.
size_t GrownCapacity(size_t needed, size_t capacity, bool dynamic) {
  // A dynamic buffer with room for 100 that needs 101 grows to 150; if it needs 400 it gets 400.
  return dynamic ? std::max(needed, capacity + capacity / 2) : needed;
}
}  // namespace

// Needs this mesh's vertex array bound, as Bind arranges: the element buffer binding belongs to
// the vertex array, so the index calls below reach ibo_ through it. A change to any one vertex
// stream rewrites the whole interleaved buffer.
void Mesh::Upload() const {
  const size_t n = vertices_.size();
  if (dirty_ & kAllVertex) {
    staging_.resize(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
      float* f = &staging_[i * kFloatsPerVertex];
      const Vec3& p = vertices_[i];
      const Vec3 nr = i < normals_.size() ? normals_[i] : Vec3::up();
      const Vec2 t = i < uv_.size() ? uv_[i] : Vec2{};
      const Color c = i < colors_.size() ? colors_[i] : Color::white();
      f[0] = p.x; f[1] = p.y; f[2] = p.z;
      f[3] = nr.x; f[4] = nr.y; f[5] = nr.z;
      f[6] = t.x; f[7] = t.y;
      f[8] = c.r; f[9] = c.g; f[10] = c.b; f[11] = c.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.name);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(staging_.size() * sizeof(float));
    // Capacities count elements, not bytes, and do not shrink, so smaller data is written into the
    // existing storage.
    if (n > vertexCapacity_) {
      vertexCapacity_ = GrownCapacity(n, vertexCapacity_, dynamic_);
      // Reserves the storage, spare room included, without data; the call after it fills the used
      // part. The buffer name does not change, so the attribute setup in Bind still holds.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * kFloatsPerVertex * sizeof(float)), nullptr,
                   dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging_.data());
  }
  if (dirty_ & kIndices) {
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t));
    if (indices_.size() > indexCapacity_) {
      indexCapacity_ = GrownCapacity(indices_.size(), indexCapacity_, dynamic_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_ * sizeof(uint32_t)), nullptr,
                   dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, indices_.data());
  }
  dirty_ = 0;
}

// Makes the mesh ready to draw and leaves its vertex array bound. Returns false without touching
// GL when there is no current context or nothing to draw.
bool Mesh::Bind() const {
  const uint32_t ctx = gl::CurrentContext();
  if (ctx == 0 || vertices_.empty() || indices_.empty()) return false;
  // Also taken when the stored handles no longer count as valid; the CPU arrays are enough to
  // build everything again.
  if (!gl::Valid(vao_)) {
    glGenVertexArrays(1, &vao_.name);
    glGenBuffers(1, &vbo_.name);
    glGenBuffers(1, &ibo_.name);
    vao_.context = vbo_.context = ibo_.context = ctx;
    glBindVertexArray(vao_.name);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.name);
    // Bound while the vertex array is current, which records it there, so later binds of the array
    // bring the index buffer along.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.name);
    // 12 floats make 48 bytes per vertex, with attributes at byte offsets 0, 12, 24 and 32. These
    // must match the order in which Upload fills f[0] to f[11].
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    // The new buffers have no storage, so zero capacities force an allocation, and the full mask
    // sends every stream.
    vertexCapacity_ = indexCapacity_ = 0;
    dirty_ = 0xFF;
  } else {
    glBindVertexArray(vao_.name);
  }
  if (dirty_) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.name);
    Upload();
  }
  return true;
}

}  // namespace korrin
