// Meshes: built-in primitives, editable streams and index checks.
#include <gtest/gtest.h>

#include "korrin/render/mesh.hpp"

using namespace korrin;

namespace {

// Checks each built-in shape against a table of sizes, then walks its triangles comparing winding
// with the stored normals. Plane and Quad have a zero extent along the axis they face.
TEST(MeshTest, PrimitivesHaveTheirDocumentedSizeAndOutwardNormals) {
  struct Case {
    PrimitiveType type;
    Vec3 size;
  };
  const Case cases[] = {
      {PrimitiveType::Cube, {1, 1, 1}},      {PrimitiveType::Sphere, {1, 1, 1}},
      {PrimitiveType::Plane, {10, 0, 10}},   {PrimitiveType::Quad, {1, 1, 0}},
      {PrimitiveType::Cylinder, {1, 2, 1}},  {PrimitiveType::Capsule, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    const Mesh& m = Mesh::Builtin(c.type);
    SCOPED_TRACE(m.name());
    const Vec3 size = m.bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
    // Both asserts guard the loop below, which looks up normals by vertex index and reads three
    // indices at a time.
    ASSERT_EQ(m.normals().size(), m.vertices().size());
    ASSERT_EQ(m.indices().size() % 3, 0u);
    // Every triangle winds counter-clockwise seen from outside: the cross product of its edges
    // points into the surface, against its vertex normals.
    int wrong = 0;
    for (size_t i = 0; i < m.indices().size(); i += 3) {
      const Vec3 a = m.vertices()[m.indices()[i]], b = m.vertices()[m.indices()[i + 1]], cc = m.vertices()[m.indices()[i + 2]];
      // The sum is left unnormalised because only the sign of the dot product matters. Adding all
      // three corners gives curved shapes a direction that stands for the whole triangle.
      const Vec3 n = m.normals()[m.indices()[i]] + m.normals()[m.indices()[i + 1]] + m.normals()[m.indices()[i + 2]];
      // A triangle with no area has a zero cross product and is not counted, so collapsed
      // triangles at a pole would pass.
      if (Vec3::Dot(Vec3::Cross(b - a, cc - a), n) > 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Faceted meshes draw with per-triangle constant lighting; a wrong answer would flatten smooth
// shading or colour gradients.
TEST(MeshTest, FacetedMeshesAreToldApartFromSmoothOnes) {
  const struct {
    PrimitiveType type;
    bool flat;
  } cases[] = {
      {PrimitiveType::Cube, true},      {PrimitiveType::Plane, true},     {PrimitiveType::Quad, true},
      {PrimitiveType::Sphere, false},   {PrimitiveType::Cylinder, false}, {PrimitiveType::Capsule, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Mesh::Builtin(c.type).name());
    EXPECT_EQ(Mesh::Builtin(c.type).flatShaded(), c.flat);
  }

  // An own mesh, since Builtin hands out a const one that cannot be edited.
  Mesh quad;
  quad.MakePrimitive(PrimitiveType::Quad);
  ASSERT_TRUE(quad.flatShaded());
  // Each colour sits on just two of the four vertices, so a triangle with three different corners
  // has to mix both.
  const Color gradient[4] = {Color::red(), Color::red(), Color::green(), Color::green()};
  quad.SetColors(gradient);
  EXPECT_FALSE(quad.flatShaded()) << "colours change across a triangle";
  const Color plain[4] = {Color::blue(), Color::blue(), Color::blue(), Color::blue()};
  quad.SetColors(plain);
  // The answer follows the current colours; having once been smooth does not stick.
  EXPECT_TRUE(quad.flatShaded()) << "one colour again";
  quad.EditNormals()[0] = Vec3{0, 1, 0};
  EXPECT_FALSE(quad.flatShaded()) << "a bent normal, edited in place";
  quad.EditVertices()[1] = Vec3{0.7f, -0.5f, 0};
  // The normal bent above is still bent, so an edit to positions must not reset the answer to
  // flat.
  EXPECT_FALSE(quad.flatShaded()) << "moving a vertex keeps the answer";
}

// The renderer clears depth only where bounds say something is drawn, so bounds that lag behind
// in-place edits (particles rewrite theirs every frame) would leave stale depth under them.
TEST(MeshTest, EditedVerticesMoveTheBounds) {
  // Works on a copy, leaving the shared built-in cube as it was.
  Mesh m(Mesh::Builtin(PrimitiveType::Cube));
  const uint32_t before = m.revision();
  for (Vec3& v : m.EditVertices()) v = v * 2.0f;
  // The revision must rise with each edit, as it is how a holder of older data can tell that the
  // mesh changed.
  EXPECT_GT(m.revision(), before);
  EXPECT_EQ(m.bounds().size(), (Vec3{2, 2, 2})) << "edited in place, no recalculation asked for";
  m.EditVertices()[0] = Vec3{3, 0, 0};
  const Mesh copy(m);
  // The bounds were last worked out at size 2, with a maximum x of 1. The copy must not inherit
  // that outdated box: the moved vertex puts the maximum at 3.
  EXPECT_EQ(copy.bounds().max().x, 3.0f) << "a copy of a mesh edited since its bounds were asked for";
  m.RecalculateBounds();
  EXPECT_EQ(m.bounds().max().x, 3.0f);
}

TEST(MeshTest, RecalculatedNormalsPointOutwards) {
  Mesh m;
  const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  m.SetVertices(v);
  const uint32_t idx[] = {0, 1, 2};  // front side up: Cross(b - a, c - a) points down
  // Edges (1, 0, 0) and (0, 0, 1) cross to (0, -1, 0). The outward normal is the opposite of that,
  // (0, 1, 0), matching the winding rule the built-in shapes follow.
  m.SetTriangles(idx);
  m.RecalculateNormals();
  for (const Vec3& n : m.normals()) EXPECT_EQ(n, Vec3::up());
}

TEST(MeshTest, BadIndicesAreRefusedNamingTheFault) {
  Mesh m("Shape");
  const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.SetVertices(v);
  // With three vertices the valid indices are 0 to 2, so the last entry is one too many. The
  // message has to give its position, 2, and its value, 3, along with the mesh's name.
  const uint32_t outOfRange[] = {0, 1, 3};
  try {
    m.SetTriangles(outOfRange);
    FAIL() << "accepted an index past the vertices";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Shape"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("index 2 is 3"), std::string::npos) << e.what();
  }
  const uint32_t notTriangles[] = {0, 1};
  // Two indices are in range but do not make a whole triangle.
  EXPECT_THROW(m.SetTriangles(notTriangles), std::invalid_argument);
  EXPECT_TRUE(m.indices().empty());  // nothing half-applied
  const Vec3 twoNormals[] = {{0, 1, 0}, {0, 1, 0}};
  // Normals must match the vertices one for one; two for three vertices is refused.
  EXPECT_THROW(m.SetNormals(twoNormals), std::invalid_argument);
}

TEST(MeshTest, SubMeshesSplitTheIndices) {
  Mesh m(Mesh::Builtin(PrimitiveType::Quad));
  // Copied out first, so the call that replaces the mesh's indices is not reading from the storage
  // it replaces.
  std::vector<uint32_t> idx(m.indices().begin(), m.indices().end());
  const uint32_t counts[] = {3, 3};
  m.SetSubMeshes(idx, counts);
  ASSERT_EQ(m.subMeshCount(), 2);
  // The start of a submesh is the sum of the counts before it: 0 for the first, 3 for the second.
  EXPECT_EQ(m.subMesh(1).first, 3u);
  EXPECT_EQ(m.subMesh(1).count, 3u);
}

TEST(BoundsTest, TransformedBoxContainsTheRotatedCorners) {
  Bounds b{{0, 0, 0}, {1, 0.5f, 0.25f}};
  Bounds t = b.Transformed(Mat4::TRS({5, 0, 0}, Quat::AngleAxis(90, Vec3::up()), {2, 2, 2}));
  EXPECT_EQ(t.center, (Vec3{5, 0, 0}));
  // Scaling by 2 makes the extents 2, 1 and 0.5, and a quarter turn about y swaps x and z, giving
  // 0.5, 1 and 2. Extents stay positive whichever way the box turns.
  EXPECT_NEAR(t.extents.x, 0.5f, 1e-5f);
  EXPECT_NEAR(t.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(t.extents.z, 2.0f, 1e-5f);
}

}  // namespace
