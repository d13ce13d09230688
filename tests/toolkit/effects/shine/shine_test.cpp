/*
 * Plays the sweeps of ShinyShader and ShinyShell and reads the edge and texture values back from
 * the renderer's own material. Make gives a MeshRenderer a shared material and adds the effect to
 * the same object; the shared one is kept so that tests can show it stays unchanged. Whether the
 * shine is visible is read from the object's active flag. The tests let one frame pass before they
 * start a sweep, and the times they expect come from the defaults.
 */
#include <gtest/gtest.h>

#include "effects/ShinyShader.hpp"
#include "korrin/render/material.hpp"
#include "korrin/render/renderer.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

class Shine : public korrin_test::EngineTest {
 protected:
  template <class T>
  T* Make() {
    Material* shared = engine.CreateAsset<Material>(Shader::Shine(), "shine");
    SceneObject* o = SceneObject::Create("shine");
    renderer = o->AddComponent<MeshRenderer>(PrimitiveType::Quad, shared);
    sharedMat = shared;
    return o->AddComponent<T>();
  }
  const Material& own() { return renderer->material(); }
  float Edge1() { return own().GetFloat("EDGE_1"); }
  float Edge2() { return own().GetFloat("EDGE_2"); }
  bool Shown() { return renderer->sceneObject().activeSelf(); }

  MeshRenderer* renderer = nullptr;
  Material* sharedMat = nullptr;
};

TEST_F(Shine, HiddenAtRestAndSweepsBothEdgesWithEdge2Ahead) {
  auto* s = Make<ShinyShader>();
  Step();
  EXPECT_FALSE(Shown());
  s->Shine();
  EXPECT_TRUE(Shown());
  Step(5);  // 0.1 s of 0.3
  EXPECT_GT(Edge1(), 0);
  EXPECT_GT(Edge2(), Edge1());
  RunFor(0.22);
  EXPECT_FLOAT_EQ(Edge1(), 1);
  EXPECT_FLOAT_EQ(Edge2(), 1);
  EXPECT_FALSE(Shown());
  EXPECT_FLOAT_EQ(sharedMat->GetFloat("EDGE_1"), 0);  // only the own instance changes
}

TEST_F(Shine, TimeScaleDividesEveryDuration) {
  auto* s = Make<ShinyShader>();
  s->timeScale = 2;
  Step();
  s->Shine();
  Step(7);  // 0.14 s: still running
  EXPECT_TRUE(Shown());
  Step(2);  // 0.18 s: done in 0.15 s
  EXPECT_FALSE(Shown());
  EXPECT_FLOAT_EQ(Edge1(), 1);
}

TEST_F(Shine, BlinkMeetsInTheMiddleAfterTheContrastDelay) {
  auto* s = Make<ShinyShader>();
  Step();
  s->Blink();
  // The edges jump to opposite ends within the call itself, then wait out the delay before they
  // close in on 0.5.
  EXPECT_FLOAT_EQ(Edge1(), 0);
  EXPECT_FLOAT_EQ(Edge2(), 1);
  Step(6);  // 0.12 s: inside the delay
  EXPECT_FLOAT_EQ(Edge1(), 0);
  EXPECT_FLOAT_EQ(Edge2(), 1);
  Step(10);
  EXPECT_GT(Edge1(), 0.2f);
  EXPECT_LT(Edge2(), 0.8f);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(Edge1(), 0.5f);
  EXPECT_FLOAT_EQ(Edge2(), 0.5f);
  EXPECT_FALSE(Shown());
}

TEST_F(Shine, ShineThenBlinkOnTheTimeLineOfTheDefaults) {
  auto* s = Make<ShinyShader>();
  Step();
  s->ShinyAndBlink();
  struct Mark {
    int frame;  // 20 ms frames after the call
    bool shown;
  };
  int frame = 0;
  // Each pair of marks brackets one change: the sweep hides at about 300 ms, the blink shows the
  // object between 420 and 460 ms and hides it between 1000 and 1060 ms. No mark sits on a change,
  // so rounding of frame times cannot upset the test.
  for (Mark m : {Mark{14, true}, Mark{16, false}, Mark{21, false}, Mark{23, true}, Mark{50, true}, Mark{53, false}}) {
    // Marks count from the call, so only the frames since the previous mark are stepped.
    Step(m.frame - frame);
    frame = m.frame;
    EXPECT_EQ(Shown(), m.shown) << "at " << frame * 20 << " ms";
  }
  EXPECT_FLOAT_EQ(Edge1(), 0.5f);
}

TEST_F(Shine, ShellMovesItsTextureOffsetAndShinesOnATimer) {
  auto* s = Make<ShinyShell>();
  s->autoShine = true;
  s->shineDelay = 1;
  Step();
  EXPECT_TRUE(Shown());  // never hidden by itself
  RunFor(0.9);
  EXPECT_FLOAT_EQ(own().GetFloat("TEXTURE_OFFSET"), 0);
  RunFor(0.2);  // first call after a second
  EXPECT_GT(own().GetFloat("TEXTURE_OFFSET"), -0.17f);
  RunFor(0.4);
  EXPECT_FLOAT_EQ(own().GetFloat("TEXTURE_OFFSET"), 0.18f);
  // A value far outside the sweep: if the timer did not fire again, the offset would stay at 5 and
  // the last check would fail.
  s->SetTexOffset(5);
  RunFor(0.7);  // the second call restarts the sweep
  EXPECT_LT(own().GetFloat("TEXTURE_OFFSET"), 0.18f);
}

TEST_F(Shine, PropertiesReadAndWriteTheOwnMaterial) {
  auto* s = Make<ShinyShell>();
  s->SetMainColor(Color::red());
  s->SetTexRotation(0.25f);
  EXPECT_EQ(own().GetColor("MAIN_COLOR"), Color::red());
  EXPECT_FLOAT_EQ(s->texRotation(), 0.25f);
  EXPECT_NE(sharedMat->GetColor("MAIN_COLOR"), Color::red());
}

TEST_F(Shine, WithoutARendererCreationStopsAndIsLogged) {
  SceneObject* o = SceneObject::Create("bare");
  auto* s = o->AddComponent<ShinyShader>();
  EXPECT_THROW(s->SetEdgeStart(1), MissingReference);
  Step(2);
}
