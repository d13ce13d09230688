// Deformables: original kept, deformers in order, updates only when something changed.
#include "korrin/deformers/deformable.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "korrin/deformers/kinds.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// A column of points along y, 0 to 1.
std::vector<Vec3> Column() {
  std::vector<Vec3> v;
  for (int i = 0; i <= 4; ++i) v.push_back({1, i * 0.25f, 0});
  return v;
}

class DeformableTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    mesh = SceneObject::Create("mesh");
    deformable = mesh->AddComponent<Deformable>();
    deformable->SetSource(Column());
  }
  SceneObject* mesh = nullptr;
  Deformable* deformable = nullptr;
};

}  // namespace

TEST_F(DeformableTest, AppliesDeformersInOrderAndKeepsTheOriginal) {
  auto* skew = mesh->AddComponent<SkewDeformer>();
  skew->SetFactor(1);
  auto* twist = mesh->AddComponent<TwistDeformer>();
  twist->SetEndAngle(90);
  deformable->AddDeformer(skew);
  deformable->AddDeformer(twist);
  Step();
  ASSERT_EQ(deformable->vertices().size(), 5u);
  // Top point (1, 1, 0): skewed to (2, 1, 0), then turned 90 degrees round y to (0, 1, -2).
  EXPECT_TRUE(Near(deformable->vertices()[4], {0, 1, -2}));
  EXPECT_TRUE(Near(deformable->originalVertices()[4], {1, 1, 0}));

  // The other order: turned to (0, 1, -1), then skewed along x to (1, 1, -1).
  deformable->RemoveDeformer(skew);
  deformable->AddDeformer(skew);
  Step();
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, -1}));

  // Switched off: only the other one acts; removed entirely: the original comes back.
  deformable->SetDeformerActive(0, false);
  Step();
  EXPECT_TRUE(Near(deformable->vertices()[4], {2, 1, 0}));
  deformable->RemoveDeformer(skew);
  deformable->RemoveDeformer(twist);
  Step();
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, 0}));
}

TEST_F(DeformableTest, UpdatesOnlyWhenSomethingChanged) {
  auto* taper = mesh->AddComponent<TaperDeformer>();
  deformable->AddDeformer(taper);
  Step();
  const uint64_t first = deformable->updateCount();
  EXPECT_EQ(first, 1u);
  Step(5);
  EXPECT_EQ(deformable->updateCount(), first);  // nothing changed
  taper->SetFactor(1);
  EXPECT_TRUE(deformable->changed());
  Step();
  EXPECT_EQ(deformable->updateCount(), first + 1);
  EXPECT_TRUE(Near(deformable->vertices()[4], {2, 1, 0}));
  taper->SetFactor(1);  // the same value is no change
  Step();
  EXPECT_EQ(deformable->updateCount(), first + 1);
  // Moving the mesh with its deformer on the same object changes nothing.
  mesh->transform().SetPosition({3, 0, 0});
  Step();
  EXPECT_EQ(deformable->updateCount(), first + 1);
  deformable->Schedule();
  Step();
  EXPECT_EQ(deformable->updateCount(), first + 2);
}

TEST_F(DeformableTest, DeformerOnItsOwnObjectWorksInItsSpace) {
  // A skew deformer turned 90 degrees round y shears along its own x, which is the mesh's -z.
  SceneObject* axis = SceneObject::Create("axis");
  axis->transform().SetRotation(Quat::AngleAxis(90, Vec3::up()));
  auto* skew = axis->AddComponent<SkewDeformer>();
  skew->SetFactor(1);
  deformable->AddDeformer(skew);
  Step();
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, -1}, 1e-4f));
  const uint64_t n = deformable->updateCount();
  // Moving the deformer's object is a change; so is moving the mesh against it.
  axis->transform().SetPosition({0, 0.5f, 0});  // the range now starts half way up
  Step();
  EXPECT_EQ(deformable->updateCount(), n + 1);
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, -0.5f}, 1e-4f));
  mesh->transform().SetPosition({0, -0.5f, 0});
  Step();
  EXPECT_EQ(deformable->updateCount(), n + 2);
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, 0}, 1e-4f));
}

TEST_F(DeformableTest, AnimatedDeformersUpdateEveryFrame) {
  auto* sine = mesh->AddComponent<SineDeformer>();
  sine->SetAmplitude(0.5f);
  sine->SetSpeed(3);
  deformable->AddDeformer(sine);
  Step();
  const uint64_t n = deformable->updateCount();
  const float y0 = deformable->vertices()[0].y;
  Step(3);
  EXPECT_EQ(deformable->updateCount(), n + 3);
  EXPECT_NE(deformable->vertices()[0].y, y0);
}

TEST_F(DeformableTest, ForceImmediateUpdateShowsTheNewShapeAtOnce) {
  auto* bend = mesh->AddComponent<BendDeformer>();
  deformable->AddDeformer(bend);
  deformable->updateMode = DeformUpdate::Manual;
  Step(3);
  EXPECT_EQ(deformable->updateCount(), 0u);  // manual: nothing runs by itself
  bend->SetAngle(90);
  bend->SetTop(1);
  deformable->ForceImmediateUpdate();
  EXPECT_EQ(deformable->updateCount(), 1u);
  // Bent already, in the same frame: (1, 1, 0) lies beyond the arc's centre at x = 2 / pi.
  const float r = 2 / mathf::kPi;
  EXPECT_TRUE(Near(deformable->vertices()[4], {r, r - 1, 0}));
}

TEST_F(DeformableTest, NormalsFollowTheDeformation) {
  // A quad in the x-y plane. Front faces wind counter-clockwise seen from the front, so the
  // cross product of the first two edges points away from the face's viewer: this one faces +z.
  const std::vector<Vec3> quad = {{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const std::vector<uint32_t> tris = {0, 1, 2, 0, 2, 3};
  deformable->SetSource(quad, tris);
  auto* twist = mesh->AddComponent<TwistDeformer>();
  twist->SetStartAngle(90);
  twist->SetEndAngle(90);
  deformable->AddDeformer(twist);
  Step();
  ASSERT_EQ(deformable->normals().size(), 4u);
  const Vec3 before = -Vec3::Cross(quad[1] - quad[0], quad[2] - quad[0]).Normalized();
  ASSERT_TRUE(Near(before, {0, 0, 1}));
  const Vec3 want = Quat::AngleAxis(90, Vec3::up()) * before;
  for (Vec3 n : deformable->normals()) EXPECT_TRUE(Near(n, want, 1e-4f));
}

TEST_F(DeformableTest, BadSourceIsRefusedWithTheIndex) {
  const std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<uint32_t> bad = {0, 1, 7};
  try {
    deformable->SetSource(v, bad);
    FAIL() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("triangle index 2 is 7"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'mesh'"), std::string::npos) << e.what();
  }
  const std::vector<uint32_t> notThree = {0, 1};
  EXPECT_THROW(deformable->SetSource(v, notThree), std::invalid_argument);
  EXPECT_EQ(deformable->originalVertices().size(), 5u);  // the old source is kept
  EXPECT_THROW(deformable->SetDeformerActive(0, true), std::out_of_range);
  EXPECT_THROW(deformable->AddDeformer(nullptr), std::invalid_argument);
}

TEST_F(DeformableTest, DestroyedDeformerDropsOut) {
  SceneObject* other = SceneObject::Create("other");
  auto* skew = other->AddComponent<SkewDeformer>();
  skew->SetFactor(1);
  deformable->AddDeformer(skew);
  Step();
  EXPECT_TRUE(Near(deformable->vertices()[4], {2, 1, 0}, 1e-4f));
  Destroy(other);
  Step(2);
  EXPECT_EQ(deformable->GetDeformer(0), nullptr);
  EXPECT_TRUE(Near(deformable->vertices()[4], {1, 1, 0}));
}

TEST_F(DeformableTest, ThrowingDeformerIsLoggedAndTheRestStillRuns) {
  struct Broken : Deformer {
    void Deform(std::span<Vec3>, const DeformContext&) const override { throw std::runtime_error("broken kind"); }
    const char* kindName() const override { return "Broken"; }
  };
  LogCapture logs;
  deformable->AddDeformer(mesh->AddComponent<Broken>());
  auto* skew = mesh->AddComponent<SkewDeformer>();
  skew->SetFactor(1);
  deformable->AddDeformer(skew);
  Step();
  EXPECT_EQ(logs.Count(LogLevel::Error, "broken kind"), 1);
  EXPECT_TRUE(Near(deformable->vertices()[4], {2, 1, 0}));
}

TEST_F(DeformableTest, DrivesTheMeshOfAMeshRendererAndGivesItBack) {
  Mesh* cube = engine.CreateAsset<Mesh>(Mesh::Builtin(PrimitiveType::Cube));
  SceneObject* o = SceneObject::Create("box");
  MeshRenderer* r = o->AddComponent<MeshRenderer>(*cube);
  Deformable* d = o->AddComponent<Deformable>();
  ASSERT_EQ(d->sourceMesh(), cube);
  ASSERT_NE(d->outputMesh(), nullptr);
  EXPECT_EQ(r->mesh(), d->outputMesh());
  auto* sph = o->AddComponent<SpherifyDeformer>();
  sph->SetRadius(2);
  d->AddDeformer(sph);
  Step();
  for (Vec3 v : r->mesh()->vertices()) EXPECT_NEAR(v.Magnitude(), 2.0f, 1e-4f);
  for (Vec3 v : cube->vertices()) EXPECT_NEAR(std::fabs(v.x), 0.5f, 1e-6f);  // the original is untouched
  EXPECT_NEAR(r->mesh()->bounds().extents.x, 2.0f / std::sqrt(3.0f), 1e-4f);  // corners only: on the diagonals
  EXPECT_EQ(r->mesh()->uv().size(), cube->uv().size());  // streams carried over
  // A copy of the object deforms a mesh of its own.
  SceneObject* copy = Instantiate(*o);
  Step();
  const Mesh* copyMesh = copy->GetComponent<MeshRenderer>()->mesh();
  EXPECT_NE(copyMesh, r->mesh());
  EXPECT_NE(copyMesh, cube);
  Destroy(d);
  Step();
  EXPECT_EQ(r->mesh(), cube);
}
