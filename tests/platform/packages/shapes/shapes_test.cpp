// Vector shapes: geometry from properties, rebuilt only when a property changes.
#include "korrin/shapes/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "korrin/render/camera.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

constexpr float kPi = mathf::kPi;

float Radial(Vec3 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Smallest and largest distance from the z axis over a mesh.
void RadialRange(const Mesh& m, float& lo, float& hi) {
  lo = mathf::kInfinity;
  hi = 0;
  for (Vec3 p : m.vertices()) {
    lo = std::min(lo, Radial(p));
    hi = std::max(hi, Radial(p));
  }
}

// Area of the triangles, in the x-y plane.
float FlatArea(const Mesh& m) {
  float a = 0;
  auto v = m.vertices();
  auto idx = m.indices();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vec3 e1 = v[idx[i + 1]] - v[idx[i]], e2 = v[idx[i + 2]] - v[idx[i]];
    a += std::fabs(e1.x * e2.y - e1.y * e2.x) * 0.5f;
  }
  return a;
}

class ShapesTest : public korrin_test::EngineTest {
 protected:
  template <class T>
  T* Make() {
    return SceneObject::Create("shape")->AddComponent<T>();
  }
};

}  // namespace

TEST_F(ShapesTest, DiscFillsItsRadius) {
  Disc* d = Make<Disc>();
  d->SetRadius(2);
  d->SetSegments(256);
  float lo, hi;
  RadialRange(d->mesh(), lo, hi);
  EXPECT_FLOAT_EQ(lo, 0);  // the centre
  EXPECT_NEAR(hi, 2, 1e-5f);
  EXPECT_NEAR(FlatArea(d->mesh()), kPi * 4, 0.01f);
  for (Vec3 n : d->mesh().normals()) EXPECT_EQ(n, Vec3::back());
}

TEST_F(ShapesTest, PieSpansItsAngles) {
  Disc* d = Make<Disc>();
  d->SetRadius(1);
  d->SetAngleRadStart(kPi / 2);
  d->SetAngleRadEnd(kPi);
  d->SetSegments(256);
  EXPECT_NEAR(FlatArea(d->mesh()), kPi / 4, 1e-3f);
  for (Vec3 p : d->mesh().vertices()) {
    EXPECT_LE(p.x, 1e-5f);
    EXPECT_GE(p.y, -1e-5f);
  }
  d->SetAngleRadEnd(kPi / 2);  // equal angles: nothing
  EXPECT_TRUE(d->mesh().indices().empty());
}

TEST_F(ShapesTest, RingIsABandCentredOnItsRadius) {
  Disc* d = Make<Disc>();
  d->SetType(DiscType::Ring);
  d->SetRadius(1);
  d->SetThickness(0.5f);
  d->SetSegments(512);
  float lo, hi;
  RadialRange(d->mesh(), lo, hi);
  EXPECT_NEAR(lo, 0.75f, 1e-5f);
  EXPECT_NEAR(hi, 1.25f, 1e-5f);
  EXPECT_NEAR(FlatArea(d->mesh()), kPi * (1.25f * 1.25f - 0.75f * 0.75f), 0.01f);
}

TEST_F(ShapesTest, DashedRingSplitsIntoDashesAndTheOffsetMovesThem) {
  Disc* d = Make<Disc>();
  d->SetType(DiscType::Ring);
  d->SetRadius(1);
  d->SetThickness(0.1f);
  d->SetAngleRadEnd(2);  // an arc 2 long along the centre line
  d->SetDash({true, 0.3f, 0.2f});
  // Dashes [0, 0.3], [0.5, 0.8], [1.0, 1.3], [1.5, 1.8]: four pieces, 1.2 of the 2 covered.
  const float full = 0.1f;  // band area per unit of centre line: the thickness
  EXPECT_NEAR(FlatArea(d->mesh()), full * 1.2f, 1e-3f);
  // Shifted by half a period: [0, 0.05], [0.25, 0.55], [0.75, 1.05], [1.25, 1.55], [1.75, 2].
  d->SetDashOffset(0.5f);
  EXPECT_NEAR(FlatArea(d->mesh()), full * (0.05f + 0.3f * 3 + 0.25f), 1e-3f);
  // The first dash now ends 0.05 along and the next begins at 0.25: nothing in between.
  for (Vec3 p : d->mesh().vertices()) {
    const float a = std::atan2(p.y, p.x);
    EXPECT_FALSE(a > 0.06f && a < 0.24f) << a;
  }
  // A whole period of offset looks the same as none.
  d->SetDashOffset(1.0f);
  EXPECT_NEAR(FlatArea(d->mesh()), full * 1.2f, 1e-3f);
}

TEST_F(ShapesTest, LineIsABandOfItsThicknessFromStartToEnd) {
  Line* l = Make<Line>();
  l->SetFacing(LineFacing::Plane);
  l->SetStart({0, 0, 0});
  l->SetEnd({4, 0, 0});
  l->SetThickness(0.5f);
  const Mesh& m = l->mesh();
  ASSERT_EQ(m.vertexCount(), 4);
  EXPECT_NEAR(m.bounds().min().x, 0, 1e-6f);
  EXPECT_NEAR(m.bounds().max().x, 4, 1e-6f);
  EXPECT_NEAR(m.bounds().size().y, 0.5f, 1e-6f);
  EXPECT_NEAR(FlatArea(m), 2.0f, 1e-5f);
  l->SetDash({true, 1.0f, 1.0f});
  l->SetDashOffset(0.25f);  // the pattern moves on by half a unit: dashes [0.5, 1.5], [2.5, 3.5]
  EXPECT_EQ(l->mesh().vertexCount(), 8);
  EXPECT_NEAR(l->mesh().bounds().min().x, 0.5f, 1e-5f);
  EXPECT_NEAR(FlatArea(l->mesh()), 0.5f * 2.0f, 1e-5f);
  l->SetDashOffset(0.75f);  // [0, 0.5], [1.5, 2.5], [3.5, 4]
  EXPECT_EQ(l->mesh().vertexCount(), 12);
  EXPECT_NEAR(FlatArea(l->mesh()), 0.5f * 2.0f, 1e-5f);
}

TEST_F(ShapesTest, CameraFacingLineTurnsToTheCamera) {
  SceneObject* camObj = SceneObject::Create("cam");
  camObj->transform().SetPosition({0, 10, 0});
  Camera* cam = camObj->AddComponent<Camera>();
  Line* l = Make<Line>();
  l->SetEnd({4, 0, 0});
  RenderQueue q;
  q.Begin(*cam, 0);
  l->Submit(q);
  ASSERT_EQ(q.items().size(), 1u);
  // Seen from above, the band lies flat in x-z.
  EXPECT_NEAR(l->mesh().bounds().size().y, 0, 1e-5f);
  EXPECT_NEAR(l->mesh().bounds().size().z, l->thickness(), 1e-5f);
}

TEST_F(ShapesTest, RectangleCornersAndOutline) {
  Rectangle* r = Make<Rectangle>();
  r->SetWidth(4);
  r->SetHeight(2);
  EXPECT_NEAR(FlatArea(r->mesh()), 8, 1e-5f);
  EXPECT_NEAR(r->mesh().bounds().size().x, 4, 1e-6f);
  r->SetCornerRadius(0.5f);
  r->SetCornerSegments(64);
  // Each corner loses a square of 0.5 minus a quarter disc.
  EXPECT_NEAR(FlatArea(r->mesh()), 8 - (0.25f - kPi * 0.25f / 4) * 4, 1e-3f);
  for (Vec3 p : r->mesh().vertices()) {
    // Near the top-right corner, every point lies within the corner's circle.
    if (p.x > 1.5f && p.y > 0.5f) {
      EXPECT_LE(Vec3::Distance(p, {1.5f, 0.5f, 0}), 0.5f + 1e-5f);
    }
  }
  r->SetCornerRadius(5);  // drawn at most half the shorter side: a stadium
  EXPECT_NEAR(FlatArea(r->mesh()), 2 * 2 + kPi, 2e-3f);
  r->SetCornerRadius(0);
  r->SetThickness(0.25f);  // an outline: the frame between the box and the box inset by 0.25
  EXPECT_NEAR(FlatArea(r->mesh()), 8 - 3.5f * 1.5f, 1e-4f);
}

TEST_F(ShapesTest, RectangleGradientRunsFromStartToEnd) {
  Rectangle* r = Make<Rectangle>();
  r->SetWidth(2);
  r->SetGradient(true);
  r->SetFillStart(Color::red());
  r->SetFillEnd(Color::blue());
  const Mesh& m = r->mesh();
  for (int i = 0; i < m.vertexCount(); ++i) {
    const float u = (m.vertices()[i].x + 1) / 2;
    EXPECT_TRUE(m.colors()[i] == Color::Lerp(Color::red(), Color::blue(), u)) << i;
  }
  r->SetGradientAngle(90);  // bottom to top
  const Mesh& v = r->mesh();
  for (int i = 0; i < v.vertexCount(); ++i) {
    const float u = v.vertices()[i].y + 0.5f;
    EXPECT_TRUE(v.colors()[i] == Color::Lerp(Color::red(), Color::blue(), u)) << i;
  }
}

TEST_F(ShapesTest, SolidShapesFollowTheirSizes) {
  Sphere* s = Make<Sphere>();
  s->SetRadius(3);
  for (int i = 0; i < s->mesh().vertexCount(); ++i) {
    EXPECT_NEAR(s->mesh().vertices()[i].Magnitude(), 3, 1e-5f);
    EXPECT_NEAR(Vec3::Dot(s->mesh().normals()[i], s->mesh().vertices()[i] / 3), 1, 1e-5f);
  }

  Torus* t = Make<Torus>();
  t->SetRadius(2);
  t->SetThickness(0.5f);
  for (Vec3 p : t->mesh().vertices()) {
    // Distance from the circle of radius 2 in the x-y plane is the tube's radius.
    const Vec3 onRing = Vec3{p.x, p.y, 0}.Normalized() * 2;
    EXPECT_NEAR(Vec3::Distance(p, onRing), 0.25f, 1e-5f);
  }
  EXPECT_NEAR(t->mesh().bounds().extents.x, 2.25f, 1e-4f);
  EXPECT_NEAR(t->mesh().bounds().extents.z, 0.25f, 1e-4f);

  Cone* c = Make<Cone>();
  c->SetRadius(1);
  c->SetLength(3);
  EXPECT_NEAR(c->mesh().bounds().max().z, 3, 1e-6f);
  EXPECT_NEAR(c->mesh().bounds().min().z, 0, 1e-6f);
  for (Vec3 p : c->mesh().vertices())
    if (p.z < 1e-6f && Radial(p) > 1e-6f) {
      EXPECT_NEAR(Radial(p), 1, 1e-5f);
    }
}

TEST_F(ShapesTest, RebuildsOnlyWhenAPropertyChanges) {
  Disc* d = Make<Disc>();
  d->mesh();
  const uint32_t n = d->buildCount();
  d->mesh();
  d->SetRadius(d->radius());  // the same value
  d->SetColor(Color::red());  // colour is not geometry
  d->mesh();
  EXPECT_EQ(d->buildCount(), n);
  d->SetRadius(1.5f);
  d->SetThickness(0.3f);
  d->mesh();
  EXPECT_EQ(d->buildCount(), n + 1);
  d->SetRadius(-1);  // clamped
  EXPECT_EQ(d->radius(), 0.0f);
  EXPECT_THROW(d->SetSegments(2), std::invalid_argument);
}

TEST_F(ShapesTest, SubmitDrawsWithTheShapeColour) {
  SceneObject* camObj = SceneObject::Create("cam");
  camObj->transform().SetPosition({0, 0, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  Disc* d = Make<Disc>();
  d->SetColor({1, 0, 0, 0.5f});
  RenderQueue q;
  q.Begin(*cam, 0);
  d->Submit(q);
  ASSERT_EQ(q.items().size(), 1u);
  EXPECT_TRUE(q.items()[0].material->color() == Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(q.items()[0].material->transparent());
  EXPECT_EQ(q.items()[0].mesh, &d->mesh());
  // With a shared material, the colour tints it.
  Material* shared = engine.CreateAsset<Material>(&Shader::Unlit(), "shared");
  d->SetSharedMaterial(shared);
  RenderQueue q2;
  q2.Begin(*cam, 0);
  d->Submit(q2);
  EXPECT_EQ(q2.items()[0].material, shared);
  EXPECT_TRUE(q2.items()[0].tint == Color(1, 0, 0, 0.5f));
}

TEST_F(ShapesTest, CopiesBuildTheirOwnMesh) {
  Disc* d = Make<Disc>();
  d->SetRadius(3);
  SceneObject* copy = Instantiate(d->sceneObject());
  Disc* c = copy->GetComponent<Disc>();
  EXPECT_EQ(c->radius(), 3.0f);
  EXPECT_NE(&c->mesh(), &d->mesh());
  EXPECT_EQ(c->mesh().vertexCount(), d->mesh().vertexCount());
}
