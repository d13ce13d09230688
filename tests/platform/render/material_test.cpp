// Materials: named properties, renderer instances against shared materials, and blending.
#include <gtest/gtest.h>

#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

using MaterialTest = korrin_test::EngineTest;

// A material made without a shader uses Lit and reads that shader's defaults until a property is
// written. For Lit, color() and "_BaseColor" are two ways to the same value, so a write through
// one shows in the other.
TEST_F(MaterialTest, StartsWithTheShaderDefaultsAndKeepsWrites) {
  Material m;
  EXPECT_EQ(&m.shader(), &Shader::Lit());
  EXPECT_EQ(m.GetColor("_BaseColor"), Color::white());
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
  m.SetColor("_BaseColor", Color::red());
  m.SetFloat("_Custom", 2.5f);  // not declared by the shader: kept, ignored when drawing
  m.SetVector("_Dir", {1, 2, 3, 4});
  EXPECT_EQ(m.color(), Color::red());
  EXPECT_FLOAT_EQ(m.GetFloat("_Custom"), 2.5f);
  EXPECT_EQ(m.GetVector("_Dir"), (Vec4{1, 2, 3, 4}));
  // A missing float reads as zero instead of failing, so only HasProperty tells absent from zero.
  // Reading it must not create it either, which the next line checks.
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.0f);
  EXPECT_FALSE(m.HasProperty("_Missing"));
}

// The main-texture calls and the name "_BaseMap" reach the same slot: each value is written by one
// route and read back by the other.
TEST_F(MaterialTest, TexturePlacementOfTheMainMap) {
  Texture tex(2, 2);
  Material m;
  m.SetMainTexture(&tex);
  m.SetTextureOffset("_BaseMap", {0.5f, 0.25f});
  m.SetMainTextureScale({2, 3});
  EXPECT_EQ(m.GetTexture("_BaseMap"), &tex);
  EXPECT_EQ(m.mainTextureOffset(), (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(m.GetTextureScale("_BaseMap"), (Vec2{2, 3}));
}

TEST_F(MaterialTest, ShineShaderMainColourIsItsOwnProperty) {
  Material m(Shader::Shine());
  // Without a name, SetColor writes whichever property the shader treats as its main colour, here
  // "MAIN_COLOR" rather than "_BaseColor".
  m.SetColor(Color::yellow());
  EXPECT_EQ(m.GetColor("MAIN_COLOR"), Color::yellow());
  for (const char* name : {"EDGE_1", "EDGE_2", "TEXTURE_OFFSET", "TEXTURE_ROTATION"}) {
    // Checked before the write, since SetFloat would add even an undeclared name.
    EXPECT_TRUE(m.HasProperty(name)) << name;
    m.SetFloat(name, 0.3f);
    EXPECT_FLOAT_EQ(m.GetFloat(name), 0.3f) << name;
  }
}

TEST_F(MaterialTest, InstanceWritesLeaveTheSharedMaterialUntouched) {
  Material* shared = engine.CreateAsset<Material>(nullptr, "Block");
  shared->SetColor(Color::blue());
  auto* a = SceneObject::Create("a")->AddComponent<MeshRenderer>(PrimitiveType::Cube, shared);
  auto* b = SceneObject::Create("b")->AddComponent<MeshRenderer>(PrimitiveType::Cube, shared);

  // The first call to material() makes the instance, copying the shared material as it is now; the
  // blue set above is therefore carried over.
  Material& own = a->material();
  EXPECT_NE(&own, shared);
  EXPECT_EQ(own.color(), Color::blue());  // a copy of the shared one
  own.SetColor(Color::red());
  own.SetColor("_EmissionColor", Color::white());

  EXPECT_EQ(shared->color(), Color::blue());
  EXPECT_EQ(shared->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
  EXPECT_EQ(a->sharedMaterial(), &own);  // the renderer now draws with its instance
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(b->DrawMaterial(0)->color(), Color::blue());
  EXPECT_EQ(&a->material(), &own);  // the same instance on later access
  EXPECT_TRUE(a->HasOwnMaterial(0));
  // Asking b for its shared or draw material made no instance. Only material() and materials() do,
  // so code that just reads should avoid them.
  EXPECT_FALSE(b->HasOwnMaterial(0));
}

TEST_F(MaterialTest, RestoringSharedMaterialsKeepsTheInstanceObjectAlive) {
  Material* shared = engine.CreateAsset<Material>(nullptr, "Block");
  auto* r = SceneObject::Create("r")->AddComponent<MeshRenderer>(PrimitiveType::Cube, shared);
  // A Ref rather than a plain pointer, so the test can ask whether the object survived being
  // replaced.
  Ref<Material> own = &r->material();
  own->SetColor(Color::green());
  r->SetSharedMaterial(shared);
  EXPECT_EQ(r->DrawMaterial(0), shared);
  ASSERT_TRUE(own.alive());  // code holding the instance keeps a live object
  // Next access makes the same object the instance again, copied afresh from the shared one.
  EXPECT_EQ(&r->material(), own.get());
  // The green written earlier is gone: the fresh copy overwrites it with the shared material's
  // colour, white because nothing has set it.
  EXPECT_EQ(own->color(), Color::white());
}

// Copying a renderer that has an instance must copy the instance too. Were the pointer merely
// carried over, turning the copy green would recolour the original.
TEST_F(MaterialTest, CopiedRendererGetsItsOwnInstance) {
  Material* shared = engine.CreateAsset<Material>(nullptr, "Block");
  SceneObject* original = SceneObject::Create("o");
  auto* r = original->AddComponent<MeshRenderer>(PrimitiveType::Cube, shared);
  r->material().SetColor(Color::red());
  SceneObject* copy = Instantiate(*original);
  auto* rc = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(rc, nullptr);
  EXPECT_TRUE(rc->HasOwnMaterial(0));
  EXPECT_NE(rc->DrawMaterial(0), r->DrawMaterial(0));
  rc->material().SetColor(Color::green());
  EXPECT_EQ(r->material().color(), Color::red());
}

TEST_F(MaterialTest, MaterialsArrayMakesAnInstancePerSlot) {
  Material* m0 = engine.CreateAsset<Material>(nullptr, "m0");
  Material* m1 = engine.CreateAsset<Material>(nullptr, "m1");
  m1->SetColor(Color::yellow());
  auto* r = SceneObject::Create("r")->AddComponent<MeshRenderer>(PrimitiveType::Cube);
  Material* slots[] = {m0, m1};
  r->SetSharedMaterials(slots);
  const auto& own = r->materials();
  // Asserted, not expected, because the lines below index both slots.
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0].get(), m0);
  EXPECT_NE(own[1].get(), m1);
  // Yellow in slot 1 shows that each instance is copied from the material of its own slot.
  EXPECT_EQ(own[1]->color(), Color::yellow());
}

// sharedMaterial() may be null, but material() still returns a usable object: an instance of the
// white Lit default.
TEST_F(MaterialTest, RendererWithoutMaterialGivesAnInstanceOfTheDefault) {
  auto* r = SceneObject::Create("r")->AddComponent<MeshRenderer>(PrimitiveType::Sphere);
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  Material& own = r->material();
  EXPECT_EQ(&own.shader(), &Shader::Lit());
  EXPECT_EQ(own.color(), Color::white());
}

TEST_F(MaterialTest, LerpBlendsEveryColourAndFloat) {
  Material a, b, out;
  a.SetColor(Color{1, 0, 0, 1});
  b.SetColor(Color{0, 0, 1, 0});
  a.SetFloat("_Glow", 2.0f);
  b.SetFloat("_Glow", 4.0f);
  a.SetColor("_EmissionColor", Color::black());
  b.SetColor("_EmissionColor", Color::white());
  b.SetFloat("_OnlyInB", 8.0f);  // one side only: taken from that side
  Texture tex(1, 1);
  out.SetMainTexture(&tex);  // not a colour or float: stays

  out.Lerp(a, b, 0.25f);
  // At 0.25, red goes 1 to 0 and gives 0.75, blue goes 0 to 1 and gives 0.25, and alpha blends
  // like the other channels, 1 to 0 giving 0.75.
  EXPECT_EQ(out.color(), (Color{0.75f, 0, 0.25f, 0.75f}));
  EXPECT_FLOAT_EQ(out.GetFloat("_Glow"), 2.5f);
  EXPECT_EQ(out.GetColor("_EmissionColor"), (Color{0.25f, 0.25f, 0.25f, 1}));
  // Blending from a missing value read as zero would give 2 here, not 8.
  EXPECT_FLOAT_EQ(out.GetFloat("_OnlyInB"), 8.0f);
  EXPECT_EQ(out.mainTexture(), &tex);

  out.Lerp(a, b, 2.0f);  // clamped
  // Unclamped, a factor of 2 would overshoot to red -1 and blue 2.
  EXPECT_EQ(out.color(), (Color{0, 0, 1, 0}));
  out.Lerp(out, a, 1.0f);  // a side may be the material itself
  EXPECT_EQ(out.color(), (Color{1, 0, 0, 1}));
}

// Materials with equal keys can be drawn together. Both colours are left out of the key because
// they travel with each instance, while a texture is state for the whole draw and must split the
// batch.
TEST_F(MaterialTest, BatchKeyIgnoresInstancedColoursOnly) {
  Material a, b;
  a.SetColor(Color::red());
  b.SetColor(Color::green());
  a.SetColor("_EmissionColor", Color::white());
  EXPECT_EQ(a.BatchKey(), b.BatchKey());  // colours travel per instance
  Texture tex(1, 1);
  b.SetMainTexture(&tex);
  EXPECT_NE(a.BatchKey(), b.BatchKey());
}

TEST_F(MaterialTest, AutoBlendTurnsTransparentBelowFullAlpha) {
  Material m;
  EXPECT_FALSE(m.transparent());
  m.SetColor(Color{1, 1, 1, 0.5f});
  EXPECT_TRUE(m.transparent());
  // An explicit mode overrides the automatic choice, even though alpha is still 0.5.
  m.SetBlendMode(BlendMode::Opaque);
  EXPECT_FALSE(m.transparent());
}

// Ids are stable for a name and distinct between names, so they can stand in for strings. An id
// that was never given out, such as -1, yields an empty name.
TEST(PropertyIdTest, SameNameSameIdAndBack) {
  const int a = PropertyId("_BaseColor");
  EXPECT_EQ(PropertyId("_BaseColor"), a);
  EXPECT_NE(PropertyId("_EmissionColor"), a);
  EXPECT_EQ(PropertyName(a), "_BaseColor");
  EXPECT_EQ(PropertyName(-1), "");
}

}  // namespace
