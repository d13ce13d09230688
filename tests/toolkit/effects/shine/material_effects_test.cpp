/*
 * Drives LerpMaterial, MovingTexture and SceneEffectBehavior in a test engine and reads the
 * results back from the renderer or from a counting subclass. The two material effects work on the
 * renderer's own material instance, reached through material(). LerpMaterial blends it towards a
 * flash material and back through a tween, while MovingTexture shifts its texture offset at each
 * fixed step. The scene effects play when they first become active, and PlayClone() copies one and
 * plays the copy at once. The effects need one step to start before their timing is measured.
 */
#include <gtest/gtest.h>

#include "effects/MaterialEffects.hpp"
#include "effects/SceneEffect.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class MaterialEffects : public korrin_test::EngineTest {
 protected:
  // Creates a new material asset for each block, so the colours of one block do not show on
  // another. Black against a white flash lets the red channel be read directly as blend progress
  // from 0 to 1.
  MeshRenderer* Block(Color c) {
    Material* m = engine.CreateAsset<Material>(Shader::Lit(), "block");
    m->SetColor("_BaseColor", c);
    return SceneObject::Create("block")->AddComponent<MeshRenderer>(PrimitiveType::Cube, m);
  }
};

TEST_F(MaterialEffects, FlashGoesToTheFlashMaterialAndBackLoopTimes) {
  MeshRenderer* r = Block(Color::black());
  Material* white = engine.CreateAsset<Material>(Shader::Lit(), "flash");
  white->SetColor("_BaseColor", Color::white());
  auto* flash = r->sceneObject().AddComponentWith<LerpMaterial>([&](LerpMaterial& f) {
    f.flashMat = white;
    f.loop = 1;
  });
  // The renderer was not assigned, so the component has found the one on its own object.
  EXPECT_EQ(flash->mainRenderer(), r);
  Step();
  TweenDescr d = flash->Flash();
  Step(5);  // 0.1 s: at the flash
  EXPECT_NEAR(r->material().GetColor("_BaseColor").r, 1, 1e-4);
  Step(5);  // 0.2 s = 2 * time: back
  EXPECT_NEAR(r->material().GetColor("_BaseColor").r, 0, 1e-4);
  Step();
  EXPECT_FALSE(d.alive());
  EXPECT_EQ(r->sharedMaterial()->GetColor("_BaseColor"), Color::black());
}

// Eight legs of 0.1 s each last 0.8 s. The two checks bracket that end at 0.78 and 0.82 s.
TEST_F(MaterialEffects, DefaultFlashLastsEightLegs) {
  MeshRenderer* r = Block(Color::black());
  Material* white = engine.CreateAsset<Material>(Shader::Lit(), "flash");
  auto* flash = r->sceneObject().AddComponentWith<LerpMaterial>([&](LerpMaterial& f) { f.flashMat = white; });
  Step();
  TweenDescr d = flash->Flash();
  RunFor(0.78);
  EXPECT_TRUE(d.alive());
  RunFor(0.04);
  EXPECT_FALSE(d.alive());
}

TEST_F(MaterialEffects, FlashWithoutAFlashMaterialStopsTheCall) {
  MeshRenderer* r = Block(Color::black());
  auto* flash = r->sceneObject().AddComponent<LerpMaterial>();
  Step();
  // Called straight from the test body, so the exception reaches the test.
  EXPECT_THROW(flash->Flash(), MissingReference);
}

TEST_F(MaterialEffects, MovingTextureAdvancesByOffsetTimesTheFixedStep) {
  MeshRenderer* r = Block(Color::white());
  auto* mover = r->sceneObject().AddComponentWith<MovingTexture>([&](MovingTexture& m) {
    m.mainRenderer = r;
    m.offset = {0.5f, 0};
  });
  Step();  // one fixed step of 0.02 s
  EXPECT_NEAR(r->material().GetTextureOffset("_BaseMap").x, 0.01f, 1e-6);
  // 200 steps in all: 200 * 0.5 * 0.02 = 2.0.
  Step(199);
  EXPECT_NEAR(mover->accumulated().x, 2.0f, 1e-4);  // not wrapped
  EXPECT_NEAR(r->material().GetTextureOffset("_BaseMap").x, 2.0f, 1e-4);
}

namespace {
struct CountingEffect : SceneEffectBehavior {
  int plays = 0;
  // Starts as true, so a false afterwards proves that Play() ran while destroyOnComplete was still
  // unset.
  bool flagAtFirstPlay = true;
  void Play() override {
    if (plays++ == 0) flagAtFirstPlay = destroyOnComplete;
  }
};
}  // namespace

TEST_F(MaterialEffects, SceneEffectsPlayWhenFirstActiveAndClonesPlayTwice) {
  SceneObject* a = SceneObject::Create("effect");
  auto* first = a->AddComponent<CountingEffect>();
  auto* second = SceneObject::Create("effect 2")->AddComponent<CountingEffect>();
  // The slot is filled while the component is added, before a frame runs, and a later effect does
  // not take it over.
  EXPECT_EQ(SceneEffectBehavior::firstClone.get(), first);
  Step();
  EXPECT_EQ(first->plays, 1);
  EXPECT_EQ(second->plays, 1);

  // Turns the original so that the copy's rotation can be told from the default one.
  a->transform().SetRotation(Quat::Euler(0, 30, 0));
  first->plays = 0;  // the copy takes the original's state with it
  auto* clone = static_cast<CountingEffect*>(first->PlayClone({4, 0, 2}));
  // PlayClone() plays the copy before it returns and sets destroyOnComplete after that play. The
  // original keeps its own flag.
  EXPECT_EQ(clone->plays, 1);
  EXPECT_FALSE(clone->flagAtFirstPlay);
  EXPECT_TRUE(clone->destroyOnComplete);
  EXPECT_FALSE(first->destroyOnComplete);
  EXPECT_NEAR(clone->transform().position().x, 4, 1e-6);
  EXPECT_LT(Quat::Angle(clone->transform().rotation(), a->transform().rotation()), 1e-3f);
  Step();
  EXPECT_EQ(clone->plays, 2);  // and again when first active

  Destroy(a);
  Step();
  // Destroying the holder empties the slot. The second effect is still alive but does not move up;
  // the next one created takes the place.
  EXPECT_FALSE(SceneEffectBehavior::firstClone);
  auto* third = SceneObject::Create("effect 3")->AddComponent<CountingEffect>();
  EXPECT_EQ(SceneEffectBehavior::firstClone.get(), third);
}
