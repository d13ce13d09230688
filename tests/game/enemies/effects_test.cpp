// The hit effects: floating figures over world points (timing, text, camera shakes), particle
// effect copies, the camera manager's follow and glides, and the newest-wins single instances.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects_fixture.hpp"
#include "game/gameplay/CameraManager.hpp"
#include "korrin/core/log.hpp"
#include "korrin/tween/ease.hpp"

namespace {

using enemies_test::EffectsScene;
using korrin::SceneObject;
using korrin::Vec3;

// Runs at both 1/50 and 1/60 s steps, because the figure's timing must not depend on the frame
// rate. SetUp takes one frame so that the scene has started and the camera has settled before a
// test plays a figure.
class FigureTest : public korrin_test::EngineTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    scene.Build(engine);
    Step(1, GetParam());
  }
  double dt() const { return GetParam(); }
  // Where a figure over `world`, risen by `rise` canvas units, belongs with the camera as it is now.
  Vec3 Expected(Vec3 world, float rise) const {
    const Vec3 s = scene.cam->WorldToScreenPoint(world);
    // The rise is in canvas units and the screen point in pixels, hence the scale factor: at a
    // factor of 2, a rise of 50 units is 100 pixels. The depth is dropped, as the canvas lies in
    // screen space.
    return {s.x, s.y + rise * scene.canvas->scaleFactor(), 0};
  }
  EffectsScene scene;
};

TEST_P(FigureTest, RisesFiftyUnitsFadesAfterAPauseAndGoesAfterOneSecond) {
  const Vec3 world{1, 0.5f, 6};
  UIFigureManager::PlayDelta(world, 1);
  std::vector<korrin::Label*> shown = scene.Figures();
  ASSERT_EQ(shown.size(), 1u);
  // Held as a Ref so the loop can tell a figure destroyed too early from one still showing.
  korrin::Ref<korrin::Label> figure = shown[0];
  EXPECT_EQ(figure->text(), "-1");
  EXPECT_TRUE(figure->sceneObject().activeInHierarchy());
  // Checked before any frame has passed: the figure must be placed by the call itself, not by its
  // first update.
  EXPECT_NEAR((figure->transform().position() - Expected(world, 0)).Magnitude(), 0, 1e-3);

  double t = 0;
  float lastY = figure->transform().position().y;
  // Stops at the last frame before one second, which is t = 0.98 at 1/50 s. The small margin keeps
  // rounding in the summed t from letting in one frame more.
  while (t + dt() < 1.0 - 1e-6) {
    Step(1, dt());
    t += dt();
    ASSERT_TRUE(figure.get()) << "gone early at " << t;
    // The rise takes one second, so t serves directly as the ease's progress. At t = 0.5, OutSine
    // gives about 0.707, a rise of about 35.4 units.
    const float rise = static_cast<float>(korrin::EvaluateEase(korrin::TweenEase::OutSine, static_cast<float>(t))) * 50.0f;
    EXPECT_NEAR(figure->transform().position().y, Expected(world, rise).y, 0.05) << "at " << t;
    EXPECT_GT(figure->transform().position().y, lastY) << "at " << t;
    lastY = figure->transform().position().y;
    const float alpha = figure->alpha();
    // Opaque for 0.3 s, then a linear fade over 0.6 s, then clear for the last tenth. At t = 0.6
    // the alpha is 1 - 0.3 / 0.6 = 0.5.
    if (t <= 0.3 - 1e-6) EXPECT_FLOAT_EQ(alpha, 1.0f) << "at " << t;
    else if (t < 0.9 - 1e-6) EXPECT_NEAR(alpha, 1.0 - (t - 0.3) / 0.6, 1e-3) << "at " << t;
    else EXPECT_NEAR(alpha, 0.0f, 1e-6) << "at " << t;
  }
  // The first step reaches one second and the second leaves room for rounding. The figure can
  // still be read afterwards because it is switched off, not destroyed.
  Step(2, dt());
  EXPECT_FALSE(figure->sceneObject().activeInHierarchy());
  EXPECT_TRUE(scene.Figures().empty());
}

TEST_P(FigureTest, TextIsMinusTheValueAndTwoCallsShowTwoFigures) {
  UIFigureManager::PlayDelta({0, 0, 4}, 1);
  UIFigureManager::PlayDelta({0, 0, 4}, 2.5f);
  UIFigureManager::PlayDelta({2, 0, 8}, 100);
  std::vector<korrin::Label*> shown = scene.Figures();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->text(), "-1");
  EXPECT_EQ(shown[1]->text(), "-2.5");
  EXPECT_EQ(shown[2]->text(), "-100");
  // Two figures at the same point in the same frame must not share a label, or the second would
  // overwrite the first one's text.
  EXPECT_NE(&shown[0]->sceneObject(), &shown[1]->sceneObject());
  EXPECT_NE(shown[0]->transform().position().x, shown[2]->transform().position().x);
}

// A hit during the physics step shows its figure before the camera rig moves the camera for the
// frame; the figure must sit over its point as that frame's camera shows it, every frame of the
// shake, not where the point was a frame earlier.
TEST_P(FigureTest, StaysOverItsWorldPointWhileTheCameraShakes) {
  const Vec3 world{-1, 0.5f, 5};
  SceneObject* hitter = SceneObject::Create("hitter");
  bool fire = false;
  // Fires from the physics step, as a real hit does. The flag is cleared first, so later physics
  // steps add neither figures nor shakes.
  hitter->AddComponent<korrin_test::Recorder>(&log, "hitter")->onFixedUpdate = [&](korrin_test::Recorder&) {
    if (!fire) return;
    fire = false;
    ScreenShake::HeavyShake();
    UIFigureManager::PlayDelta(world, 1);
  };
  fire = true;
  const Vec3 restCamera = scene.camera->transform().position();
  float cameraMoved = 0, pointMovedOnScreen = 0;
  Vec3 lastScreen = scene.cam->WorldToScreenPoint(world);
  // Twenty frames are at most 0.4 s, well inside the figure's one second, so each frame must show
  // exactly one.
  for (int i = 0; i < 20; ++i) {
    Step(1, dt());
    std::vector<korrin::Label*> shown = scene.Figures();
    ASSERT_EQ(shown.size(), 1u);
    const Vec3 now = scene.cam->WorldToScreenPoint(world);
    const Vec3 at = shown[0]->transform().position();
    // The rise moves only y, so x can be compared exactly with the point, while y just has to lie
    // within the span of the rise.
    const float rise = at.y - now.y;
    EXPECT_NEAR(at.x, now.x, 1e-3) << "frame " << i;
    EXPECT_GE(rise, -1e-3) << "frame " << i;
    EXPECT_LE(rise, 50.0f) << "frame " << i;
    cameraMoved = std::max(cameraMoved, (scene.camera->transform().position() - restCamera).Magnitude());
    // Taken from frame to frame, unlike the camera's distance from rest, because this is the error
    // a figure one frame late would show. The final check wants over 1 pixel, a thousand times the
    // tolerance on x.
    pointMovedOnScreen = std::max(pointMovedOnScreen, std::abs(now.x - lastScreen.x));
    lastScreen = now;
  }
  // The shake really moved the picture, so a figure a frame behind would have been off.
  EXPECT_GT(cameraMoved, 0.05f);
  EXPECT_GT(pointMovedOnScreen, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Steps, FigureTest, ::testing::ValuesIn(enemies_test::kSteps));

using EffectsTest = korrin_test::EngineTest;

// The extra time covers the frame in which the copy goes back, as a wait of exactly the lifetime
// could end just before it.
constexpr double kEffectLifeTimeAndAFrame = VFXManager::kEffectLifeTime + 0.05;

// No scene is built here, so the managers have no instance. The calls must throw instead of
// quietly doing nothing.
TEST_F(EffectsTest, CallsWithoutAnInstanceStop) {
  EXPECT_THROW(UIFigureManager::PlayDelta({0, 0, 0}, 1), korrin::MissingReference);
  EXPECT_THROW(VFXManager::PlayEnemyDead({0, 0, 0}), korrin::MissingReference);
  EXPECT_THROW(VFXManager::PlayEnemyHit({0, 0, 0}, {0, 0, 1}), korrin::MissingReference);
  EXPECT_THROW(CameraManager::HardLookAt({0, 0, 0}), korrin::MissingReference);
  EXPECT_THROW(CameraManager::Freeze(), korrin::MissingReference);
}

TEST_F(EffectsTest, EffectCopiesPlayAtThePointAndLiveThreeSeconds) {
  EffectsScene scene;
  scene.Build(engine);
  Step();
  VFXManager::PlayEnemyDead({1, 2, 3});
  VFXManager::PlayEnemyHit({-1, 0, 2}, {-1, 0, 12});
  std::vector<korrin::ParticleEmitter*> copies;
  engine.FindAllOfType(copies);
  ASSERT_EQ(copies.size(), 2u);
  korrin::Ref<korrin::ParticleEmitter> dead = copies[0], hit = copies[1];
  // The search promises no order, so the copies are told apart by the name they take from their
  // template.
  if (dead->sceneObject().name() != "Dead VFX") std::swap(dead, hit);
  EXPECT_EQ(dead->sceneObject().name(), "Dead VFX");
  EXPECT_EQ(dead->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(dead->transform().rotation(), korrin::Quat::identity());
  EXPECT_TRUE(dead->isPlaying());
  // The second argument is a point to face, not a direction: from (-1, 0, 2) to (-1, 0, 12) is
  // straight along z.
  EXPECT_NEAR((hit->transform().forward() - Vec3{0, 0, 1}).Magnitude(), 0, 1e-5);
  Step();
  EXPECT_GT(dead->particleCount(), 0);
  // With the single step before it this stays just short of 3 s; the 0.15 s below goes past it.
  RunFor(2.9);
  EXPECT_TRUE(dead->sceneObject().activeInHierarchy());
  EXPECT_TRUE(hit->sceneObject().activeInHierarchy());
  RunFor(0.15);
  // Back in their pools: out of the scene, kept for the next effect.
  ASSERT_TRUE(dead.get());
  EXPECT_FALSE(dead->sceneObject().activeInHierarchy());
  EXPECT_FALSE(hit->sceneObject().activeInHierarchy());
  copies.clear();
  engine.FindAllOfType(copies);
  EXPECT_TRUE(copies.empty());
  // The templates stay.
  EXPECT_TRUE(korrin::Ref<korrin::ParticleEmitter>(scene.deadTemplate).get());
}

// A copy comes back after 3 s and is handed out again from the beginning: no particles of its
// last play, its burst fired anew at the new point, a fresh 3 s; copies still out are not reused.
TEST_F(EffectsTest, AReusedCopyStartsAfreshAndOneInUseIsNotHandedOutTwice) {
  EffectsScene scene;
  scene.Build(engine);
  // Long-lived particles and a looping cycle: a copy still holds particles when it goes back.
  scene.deadTemplate->looping = true;
  // Set before the first play, so that the copies made from the template have it.
  scene.deadTemplate->startLifetime = 10.0f;
  Step();
  auto live = [&] {
    std::vector<korrin::ParticleEmitter*> out;
    engine.FindAllOfType(out);
    return out;
  };
  VFXManager::PlayEnemyDead({5, 0, 0});
  RunFor(1.0);
  // Played a second later, so it is due back at about 4 s while the first is due at 3 s. The check
  // at 3.05 s falls between the two.
  VFXManager::PlayEnemyDead({-5, 0, 0});
  std::vector<korrin::ParticleEmitter*> out = live();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0], out[1]);
  // The side of x tells the two apart: the first was played at +5, the second at -5.
  korrin::Ref<korrin::ParticleEmitter> first = out[0]->transform().position().x > 0 ? out[0] : out[1];
  RunFor(kEffectLifeTimeAndAFrame - 1.0);
  ASSERT_EQ(live().size(), 1u) << "the first copy is back, the second is still out";
  // The stored copy still holds old particles. Without this, the count of 0 after reuse would
  // prove nothing about clearing them.
  EXPECT_GT(first->particleCount(), 0);

  const Vec3 at{0, 1, 7};
  VFXManager::PlayEnemyDead(at);
  out = live();
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(out[0] == first.get() || out[1] == first.get()) << "the copy that is back is reused";
  EXPECT_EQ(first->transform().position(), at);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(first->particleCount(), 0);
  EXPECT_FLOAT_EQ(first->time(), 0.0f);
  Step();
  // Exactly one burst: 12 means that the old particles are gone and that the burst fired again.
  ASSERT_EQ(first->particleCount(), 12);
  for (int i = 0; i < first->particleCount(); ++i)
    EXPECT_LT((first->particle(i).position - at).Magnitude(), 0.5f) << "particle " << i;
  // The earlier play's due time does not send the reused copy back early.
  RunFor(2.9);
  EXPECT_TRUE(first->sceneObject().activeInHierarchy());
  RunFor(0.15);
  EXPECT_FALSE(first->sceneObject().activeInHierarchy());
}

class EffectsSceneLoad : public korrin_test::EngineTest {};

TEST_F(EffectsSceneLoad, ASceneLoadFreesTheCopiesOutAndStored) {
  EffectsScene scene;
  // The loader fills the local scene through a reference, so that scene must outlive the engine's
  // use of the list. Index 0 is the level and index 1 the empty scene.
  engine.SetSceneList({{"level", [&](korrin::Scene&) { scene.Build(engine); }}, {"empty", [](korrin::Scene&) {}}});
  engine.LoadSceneNow(0);
  Step();
  VFXManager::PlayEnemyHit({0, 0, 2}, {0, 0, 5});
  RunFor(kEffectLifeTimeAndAFrame);
  VFXManager::PlayEnemyDead({1, 0, 2});
  std::vector<korrin::ParticleEmitter*> all;
  // With true the search also takes inactive objects, so it finds the stored hit copy besides the
  // dead one still playing.
  engine.FindAllOfType(all, true);
  ASSERT_EQ(all.size(), 2u) << "one stored, one out";
  std::vector<korrin::Ref<korrin::ParticleEmitter>> copies(all.begin(), all.end());
  korrin::Scenes::Load(1);
  Step();
  // Refs read as null once their object is destroyed, which covers the stored copy as well as the
  // active one.
  for (const auto& c : copies) EXPECT_FALSE(c.get());
}

TEST_F(EffectsTest, NewestInstanceWinsAndTheOlderComponentAloneGoes) {
  EffectsScene scene;
  scene.Build(engine);
  Step();
  // A second effect manager with templates of its own: effects come from it.
  korrin::ParticleEmitter* other = EffectsScene::MakeEmitterTemplate(engine, "Other Dead VFX");
  korrin::Ref<VFXManager> first = scene.vfx;
  SceneObject* firstObject = &scene.vfx->sceneObject();
  auto* second = SceneObject::Create("VFX 2")->AddComponentWith<VFXManager>([&](VFXManager& v) {
    v.enemyDead = other;
    v.enemyHit = other;
  });
  // The new instance takes over as soon as it is added; the older component is gone only after the
  // next step. Its scene object stays, since other components may live on it.
  EXPECT_EQ(VFXManager::instance.get(), second);
  Step();
  EXPECT_FALSE(first.get());
  EXPECT_TRUE(korrin::Ref<SceneObject>(firstObject).get());
  VFXManager::PlayEnemyDead({0, 0, 0});
  // A copy bears its template's name, so the name shows which manager made it. The older manager's
  // template still exists, but Find does not report templates.
  EXPECT_TRUE(SceneObject::Find("Other Dead VFX"));
  EXPECT_FALSE(SceneObject::Find("Dead VFX"));

  korrin::Ref<UIFigureManager> firstFigures = scene.figures;
  auto* figures2 = korrin::CreateUiObject("Figures 2", &scene.canvas->transform())
                       ->AddComponentWith<UIFigureManager>([&](UIFigureManager& m) { m.labelTemplate = scene.labelTemplate; });
  korrin::Ref<CameraManager> cam1 = SceneObject::Create("cam 1")->AddComponent<CameraManager>();
  auto* cam2 = SceneObject::Create("cam 2")->AddComponent<CameraManager>();
  EXPECT_EQ(UIFigureManager::instance.get(), figures2);
  EXPECT_EQ(CameraManager::instance.get(), cam2);
  Step();
  EXPECT_FALSE(firstFigures.get());
  EXPECT_FALSE(cam1.get());
  UIFigureManager::PlayDelta({0, 0, 4}, 1);
  int shown = 0;
  for (korrin::Transform* c : figures2->transform().children())
    shown += c->sceneObject().activeSelf() && c->sceneObject().GetComponent<korrin::Label>() != nullptr;
  EXPECT_EQ(shown, 1);
}

// The manager moves a bare transform, so no camera is needed and the tests read the agent's
// position directly. The step in SetUp lets the manager start before the first call.
class CameraManagerTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    agent = SceneObject::Create("agent");
    manager = SceneObject::Create("camera manager")->AddComponentWith<CameraManager>([&](CameraManager& m) {
      m.cameraAgent = &agent->transform();
    });
    body = SceneObject::Create("body");
    Step();
  }
  Vec3 At() const { return agent->transform().position(); }
  SceneObject* agent = nullptr;
  SceneObject* body = nullptr;
  CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, FollowsWithTheOffsetUntilFrozen) {
  CameraManager::Follow(body->transform(), {0, 5, -3});
  for (int i = 0; i < 5; ++i) {
    body->transform().SetPosition({static_cast<float>(i), 0, 2.0f * i});
    Step();
    EXPECT_EQ(At(), (Vec3{static_cast<float>(i), 5, 2.0f * i - 3}));
  }
  CameraManager::Freeze();
  EXPECT_FALSE(manager->followMode);
  EXPECT_EQ(manager->followOffset, Vec3::zero());
  body->transform().SetPosition({9, 9, 9});
  Step();
  // Still where the last followed frame left it: the body at (4, 0, 8) plus the offset (0, 5, -3).
  EXPECT_EQ(At(), (Vec3{4, 5, 5}));
  // Follow without an offset.
  CameraManager::Follow(body->transform());
  Step();
  EXPECT_EQ(At(), (Vec3{9, 9, 9}));
}

TEST_F(CameraManagerTest, FreezeWhileNotFollowingChangesNothing) {
  // Set by hand without Follow, because Freeze clears the offset when it ends a follow and here it
  // must leave it alone.
  manager->followOffset = {1, 2, 3};
  CameraManager::Freeze();
  EXPECT_EQ(manager->followOffset, (Vec3{1, 2, 3}));
  EXPECT_FALSE(manager->followMode);
}

TEST_F(CameraManagerTest, AFollowedTransformDestroyedLogsAndTheFrameGoesOn) {
  korrin::LogCapture logs;
  CameraManager::Follow(body->transform(), {0, 1, 0});
  Step();
  korrin::Destroy(body);
  int ticks = 0;
  // A second component that counts its updates, to show that the manager's error each frame does
  // not stop the others.
  SceneObject::Create("ticker")->AddComponent<korrin_test::Recorder>(&log, "t")->onUpdate = [&](auto&) { ++ticks; };
  Step(60);
  EXPECT_EQ(ticks, 60);
  // In full once, then counted.
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "CameraManager.OnUpdate"), 2);
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "the same error"), 1);
  CameraManager::HardLookAt({1, 1, 1});
  EXPECT_EQ(At(), (Vec3{1, 1, 1}));
}

TEST_F(CameraManagerTest, HardAndSmoothMovesAndASecondGlideTakesOverFromWhereItIs) {
  CameraManager::HardLookAt({2, 3, 4});
  EXPECT_EQ(At(), (Vec3{2, 3, 4}));
  CameraManager::SmoothLookAt({12, 3, 4}, 1.0f);
  RunFor(0.5);
  // InOutQuad is 0.5 at its midpoint, so x is 2 + 10 * 0.5 = 7 when the second glide starts.
  EXPECT_NEAR(At().x, 2 + 10 * korrin::EvaluateEase(korrin::TweenEase::InOutQuad, 0.5f), 1e-3);
  const Vec3 mid = At();
  CameraManager::SmoothLookAt({2, -7, 4}, 0.4f);
  Step();
  // The first glide no longer pulls x towards 12.
  RunFor(0.4);
  EXPECT_NEAR((At() - Vec3{2, -7, 4}).Magnitude(), 0, 1e-4);
  // Runs past the moment the first glide would have ended, so a late jump to its target of x = 12
  // would show here.
  RunFor(1.0);
  EXPECT_NEAR((At() - Vec3{2, -7, 4}).Magnitude(), 0, 1e-4);
  EXPECT_GT(mid.x, 6.9f);
}

}  // namespace
