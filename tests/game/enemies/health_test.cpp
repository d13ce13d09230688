// Player health and LevelFail, the tank's bar, and the material blinker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemy_fixture.hpp"
#include "game/gameplay/MatBlinker.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "game/gameplay/TankAgent.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "korrin/core/log.hpp"
#include "korrin/procedural_image/procedural_image.hpp"

namespace {

using enemies_test::EnemyScene;
using korrin::Ref;
using korrin::SceneObject;
using korrin::Vec3;

// Plain pointers into the scene; the canvas hierarchy holds the objects.
struct Bar {
  SceneObject* object;
  korrin::ProceduralImage* fill;
  korrin::Label* label;
};

// Builds only the widgets. The caller adds the health bar component to the returned root, so the
// player's bar and the tank's share one layout.
Bar MakeBar(korrin::Canvas& canvas, const char* name) {
  SceneObject* o = korrin::CreateUiObject(name, &canvas.transform());
  auto* fill = korrin::CreateUiObject("fill", &o->transform())->AddComponent<korrin::ProceduralImage>();
  fill->type = korrin::ImageType::Filled;
  auto* label = korrin::CreateUiObject("label", &o->transform())->AddComponent<korrin::Label>();
  return {o, fill, label};
}

// Each test calls scene.Build itself, because some need a scene without a player or an engine of
// their own. MakePlayerBar and MakeTankBar use the scene's canvas and so work only after it. The
// parameter is the frame time in seconds.
class HealthTest : public korrin_test::EngineTest, public ::testing::WithParamInterface<double> {
 protected:
  double dt() const { return GetParam(); }
  void Frames(int n) { Step(n, dt()); }
  PlayerHealthBar* MakePlayerBar(float total) {
    Bar b = MakeBar(*scene.canvas, "player bar");
    return b.object->AddComponentWith<PlayerHealthBar>([&](PlayerHealthBar& h) {
      h.barFill = b.fill;
      h.mainLabel = b.label;
      h.totalHealth = total;
    });
  }
  TankHealthBar* MakeTankBar() {
    Bar b = MakeBar(*scene.canvas, "tank bar");
    return b.object->AddComponentWith<TankHealthBar>([&](TankHealthBar& h) {
      h.barFill = b.fill;
      h.mainLabel = b.label;
      h.posOffset = {0, 80, 0};
    });
  }
  // The float parameter matters: EventLog reads the payload as exactly a float and would log a
  // double as no payload.
  void Hurt(float damage) { korrin::Tweens::dispatchEvent(static_cast<int>(GameEvent::PlayerHurt), damage); }
  EnemyScene scene;
};

TEST_P(HealthTest, HurtsLowerTheHealthAndEveryHurtAtZeroOrBelowFailsTheLevel) {
  scene.Build(engine);
  PlayerHealthBar* bar = MakePlayerBar(3);
  Frames(1);
  EXPECT_EQ(bar->mainLabel->text(), "3/3");
  EXPECT_FLOAT_EQ(bar->barFill->fillAmount(), 1.0f);
  // The rows build on each other: health goes 3, 2, 0, -1, -1.5. The label shows the negative
  // value while the fill stops at 0, and fails is the running total, one more for each hurt that
  // leaves the health at 0 or below.
  const struct {
    float damage;
    const char* label;
    float fill;
    int fails;
  } steps[] = {{1, "2/3", 2.0f / 3, 0}, {2, "0/3", 0, 1}, {1, "-1/3", 0, 2}, {0.5f, "-1.5/3", 0, 3}};
  for (const auto& s : steps) {
    // No frame passes between the hurt and the checks, so the bar and LevelFail must respond
    // within the dispatch itself.
    Hurt(s.damage);
    EXPECT_EQ(bar->mainLabel->text(), s.label);
    EXPECT_NEAR(bar->barFill->fillAmount(), s.fill, 1e-6) << s.label;
    EXPECT_EQ(scene.Count(GameEvent::LevelFail), s.fails) << s.label;
    Frames(1);
  }
}

// Decision: a total health of 0 shows an empty bar instead of dividing by zero.
TEST_P(HealthTest, AZeroTotalShowsAnEmptyBar) {
  scene.Build(engine);
  PlayerHealthBar* bar = MakePlayerBar(0);
  // Starts the fill at a value that is neither empty nor full, so the 0 expected below shows that
  // the bar really wrote it.
  bar->barFill->SetFillAmount(0.5f);
  Frames(1);
  EXPECT_EQ(bar->mainLabel->text(), "0/0");
  EXPECT_EQ(bar->barFill->fillAmount(), 0.0f);
  Hurt(1);
  EXPECT_EQ(bar->mainLabel->text(), "-1/0");
  EXPECT_EQ(bar->barFill->fillAmount(), 0.0f);
  EXPECT_EQ(scene.Count(GameEvent::LevelFail), 1);
}

TEST_P(HealthTest, AttacksLandingHurtThePlayerByTheirFirePower) {
  scene.Build(engine);
  PlayerHealthBar* bar = MakePlayerBar(3);
  scene.AddBlock(-1, 0, 2, 1.0f);
  scene.AddBlock(1, 0, 2, 2.0f);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  // The attacks land 0.4 s and 0.5 s after the return, in the order the blocks were added. At 0.45
  // s only the first has landed, 3 - 1 = 2; by 0.55 s the second has too, 2 - 2 = 0.
  RunFor(0.45, dt());
  EXPECT_EQ(bar->mainLabel->text(), "2/3");
  EXPECT_EQ(scene.Count(GameEvent::LevelFail), 0);
  RunFor(0.1, dt());
  EXPECT_EQ(bar->mainLabel->text(), "0/3");
  EXPECT_EQ(scene.Count(GameEvent::LevelFail), 1);
}

TEST_P(HealthTest, TheBarHoversAtThePlayersScreenPointEachPhysicsStep) {
  scene.Build(engine);
  PlayerHealthBar* bar = MakePlayerBar(3);
  Frames(1);
  for (int i = 0; i < 6; ++i) {
    scene.player->transform().SetPosition({-1.5f + 0.5f * i, 0, 0});
    Frames(3);  // at least one physics step at either frame rate
    // The player's bar sits on the projected point itself, without the 80 units of height that the
    // tank's bar gets from posOffset.
    const Vec3 s = scene.cam->WorldToScreenPoint(scene.player->transform().position());
    EXPECT_NEAR(bar->transform().position().x, s.x, 1e-3);
    EXPECT_NEAR(bar->transform().position().y, s.y, 1e-3);
  }
}

// A bar without its player fails at every physics step: logged in full once, then counted, while
// the game goes on (hurts are still counted, the enemies still move).
TEST_P(HealthTest, ABarWithoutItsPlayerFailsQuietlyAndTheGameGoesOn) {
  korrin::LogCapture logs;
  scene.Build(engine, true, false);
  PlayerHealthBar* bar = MakePlayerBar(3);
  Ref<Enemy> stepper = scene.AddBlock(0, 3, 2);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  RunFor(1.5, dt());
  EXPECT_NEAR(stepper->posZ(), 3.0f, 1e-5);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 1);
  Hurt(1);
  EXPECT_EQ(bar->mainLabel->text(), "2/3");
  // The 1.5 s hold many failing physics steps, yet just two messages name the callback. A rise
  // here means that the repeats are being logged one by one.
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "PlayerHealthBar.OnFixedUpdate"), 2);
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "the same error"), 1);
}

TEST_P(HealthTest, ALevelWithoutATankHidesTheTankBar) {
  scene.Build(engine);
  TankHealthBar* bar = MakeTankBar();
  Frames(1);
  EXPECT_FALSE(bar->sceneObject().activeSelf());
}

// A hit of the projectile: the relay's hit and the tank's contact may come in either order; one
// frame after the contact the bar shows the hit.
TEST_P(HealthTest, TheTankBarShowsAHitOneFrameAfterTheContactInEitherOrder) {
  // Each order gets its own engine and scene, so the second pass starts again at 10 points with
  // nothing left from the first.
  for (bool hitFirst : {true, false}) {
    SCOPED_TRACE(hitFirst ? "hit first" : "contact first");
    korrin::Engine local;
    local.SetInputBackend(&input);
    EnemyScene s;
    s.Build(local);
    Enemy* tankEnemy = s.AddBlock(0, 3, 10);
    TankAgent* tank = tankEnemy->sceneObject().AddComponent<TankAgent>();
    Bar b = MakeBar(*s.canvas, "tank bar");
    auto* bar = b.object->AddComponentWith<TankHealthBar>([&](TankHealthBar& h) {
      h.barFill = b.fill;
      h.mainLabel = b.label;
      h.posOffset = {0, 80, 0};
    });
    // The first frame links the bar, the tank and the enemy to each other and takes the enemy's
    // health of 10 as the tank's total.
    local.Step(dt());
    EXPECT_EQ(bar->tankAgent.get(), tank);
    EXPECT_EQ(tank->healthBar.get(), bar);
    EXPECT_EQ(tank->main.get(), tankEnemy);
    EXPECT_EQ(tank->totalHealth, 10.0f);
    EXPECT_EQ(b.label->text(), "10/10");
    // Hovers over the tank at the offset.
    const Vec3 sp = s.cam->WorldToScreenPoint(tankEnemy->transform().position());
    local.Step(dt());
    local.Step(dt());
    EXPECT_NEAR(bar->transform().position().x, sp.x, 1e-3);
    EXPECT_NEAR(bar->transform().position().y, sp.y + 80, 1e-3);

    SceneObject* ball = SceneObject::Create("ball");
    ball->SetTag("Player");
    auto* ballCollider = ball->AddComponent<korrin::SphereCollider>(0.2f);
    // The contact is filled in by hand and passed straight to OnContactBegin, so the test and not
    // the physics step decides whether it comes before or after the hit.
    korrin::Contact contact;
    contact.thisCollider = &tankEnemy->collider();
    contact.collider = ballCollider;
    contact.sceneObject = ball;
    if (hitFirst) tankEnemy->Hit();
    tank->OnContactBegin(contact);
    if (!hitFirst) tankEnemy->Hit();
    // Both calls are done and the health is already 9, but the label waits for the next frame.
    // That wait makes the order irrelevant: a refresh inside the contact would miss a hit that
    // comes second.
    EXPECT_EQ(b.label->text(), "10/10");
    local.Step(dt());
    EXPECT_EQ(b.label->text(), "9/10");
    EXPECT_NEAR(b.fill->fillAmount(), 0.9f, 1e-6);

    // A contact with anything not tagged "Player" refreshes nothing.
    SceneObject* other = SceneObject::Create("other");
    contact.sceneObject = other;
    // Changed directly, without a hit, so that an unwanted refresh would be visible as "5/10".
    tankEnemy->health = 5;
    tank->OnContactBegin(contact);
    local.Step(dt());
    EXPECT_EQ(b.label->text(), "9/10");
  }
}

TEST_P(HealthTest, ATankAtZeroShakesTheScreenAndItsDeathRemovesTheBar) {
  scene.Build(engine);
  Ref<Enemy> tankEnemy = scene.AddBlock(0, 3, 1);
  TankAgent* tank = tankEnemy->sceneObject().AddComponent<TankAgent>();
  // Held by Ref, because the test asks after the bar once it has been destroyed.
  Ref<TankHealthBar> bar = MakeTankBar();
  Frames(1);
  const Vec3 rest = scene.camera->transform().position();
  SceneObject* ball = SceneObject::Create("ball");
  ball->SetTag("Player");
  korrin::Contact contact;
  contact.sceneObject = ball;
  tankEnemy->Hit();
  tank->OnContactBegin(contact);
  Frames(1);
  EXPECT_EQ(bar->mainLabel->text(), "0/1");
  EXPECT_EQ(bar->barFill->fillAmount(), 0.0f);
  float moved = 0;
  // Takes the largest distance over 15 frames, since a shaking camera can pass close to its rest
  // position in any single one.
  for (int i = 0; i < 15; ++i, Frames(1)) moved = std::max(moved, (scene.camera->transform().position() - rest).Magnitude());
  EXPECT_GT(moved, 0.05f);
  // A dead block is removed about 1.5 s after its last hit, and its bar must be gone by then as
  // well.
  RunFor(1.6, dt());
  EXPECT_FALSE(tankEnemy.get());
  EXPECT_FALSE(bar.get());
}

TEST_P(HealthTest, ATankThatAttacksTakesItsBarWithIt) {
  scene.Build(engine);
  Ref<Enemy> tankEnemy = scene.AddBlock(0, 0, 4);
  tankEnemy->sceneObject().AddComponent<TankAgent>();
  Ref<TankHealthBar> bar = MakeTankBar();
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  // The attack lands at about 0.4 s and removes the block with its 4 points intact, so the bar has
  // to go without any hit or contact having reached the tank.
  RunFor(0.6, dt());
  EXPECT_EQ(scene.Count(GameEvent::PlayerHurt), 1);
  EXPECT_FALSE(tankEnemy.get());
  EXPECT_FALSE(bar.get());
}

// Runs each HealthTest once per frame time in kSteps. MatBlinkerTest below takes no parameter and
// uses the default step.
INSTANTIATE_TEST_SUITE_P(Steps, HealthTest, ::testing::ValuesIn(enemies_test::kSteps));

class MatBlinkerTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    matA = engine.CreateAsset<korrin::Material>(nullptr, "a");
    matA->SetColor(korrin::Color{1, 0, 0, 1});
    matA->SetFloat("_Smoothness", 0.2f);
    matB = engine.CreateAsset<korrin::Material>(nullptr, "b");
    matB->SetColor(korrin::Color{0, 0, 1, 1});
    target = engine.CreateAsset<korrin::Material>(nullptr, "white");
    target->SetColor(korrin::Color{1, 1, 1, 1});
    target->SetFloat("_Smoothness", 1.0f);
    model = SceneObject::Create("model");
    model->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, matA);
    // The arm has no renderer and its child has one, which tells the search orders apart: depth
    // first gives model, hand, leg, while breadth first would give model, leg, hand.
    SceneObject* arm = SceneObject::CreateChild(model->transform(), "arm");
    SceneObject* hand = SceneObject::CreateChild(arm->transform(), "hand");
    hand->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, matB);
    SceneObject* leg = SceneObject::CreateChild(model->transform(), "leg");
    auto* legR = leg->AddComponent<korrin::MeshRenderer>(korrin::PrimitiveType::Cube, matA);
    korrin::Material* two[] = {matB, matA};
    // Two slots on one renderer, in the reverse order of the other two objects' materials, so that
    // a mix-up between slots shows.
    legR->SetSharedMaterials(two);
    // Added after the whole hierarchy, because the blinker has its renderers without a frame being
    // stepped; one created later would be missing from the list.
    blinker = model->AddComponentWith<MatBlinker>([&](MatBlinker& b) { b.targetMat = target; });
  }
  // Reads the material that is actually drawn, which differs from the shared one while a blend is
  // on.
  korrin::Color Drawn(int renderer, int slot) const {
    return blinker->renderers[static_cast<size_t>(renderer)]->DrawMaterial(slot)->color();
  }
  korrin::Material *matA = nullptr, *matB = nullptr, *target = nullptr;
  SceneObject* model = nullptr;
  MatBlinker* blinker = nullptr;
};

TEST_F(MatBlinkerTest, KeepsEveryRendererDepthFirstAndBlendsWithoutTouchingTheSharedMaterials) {
  ASSERT_EQ(blinker->renderers.size(), 3u);
  EXPECT_EQ(blinker->renderers[0]->sceneObject().name(), "model");
  EXPECT_EQ(blinker->renderers[1]->sceneObject().name(), "hand");
  EXPECT_EQ(blinker->renderers[2]->sceneObject().name(), "leg");
  ASSERT_EQ(blinker->matsArray[2].size(), 2u);
  EXPECT_EQ(blinker->matsArray[2][0].get(), matB);

  blinker->SetLerp(1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Drawn(r, 0), target->color()) << r;
  EXPECT_EQ(Drawn(2, 1), target->color());
  EXPECT_FLOAT_EQ(blinker->renderers[0]->DrawMaterial(0)->GetFloat("_Smoothness"), 1.0f);
  // Blends from the original materials, not from the full target just shown: red halfway to white
  // is {1, 0.5, 0.5}, and smoothness goes from 0.2 to (0.2 + 1.0) / 2 = 0.6.
  blinker->SetLerp(0.5f);
  EXPECT_EQ(Drawn(0, 0), (korrin::Color{1, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Drawn(1, 0), (korrin::Color{0.5f, 0.5f, 1, 1}));
  EXPECT_FLOAT_EQ(blinker->renderers[0]->DrawMaterial(0)->GetFloat("_Smoothness"), 0.6f);
  EXPECT_EQ(matA->color(), (korrin::Color{1, 0, 0, 1}));
  EXPECT_EQ(matB->color(), (korrin::Color{0, 0, 1, 1}));

  // Gives the renderers their shared materials back but leaves lerp at 0.5, so lerp alone does not
  // tell whether a blend is being drawn.
  blinker->Reset();
  EXPECT_EQ(blinker->renderers[0]->DrawMaterial(0), matA);
  EXPECT_EQ(blinker->renderers[1]->DrawMaterial(0), matB);
  EXPECT_EQ(blinker->renderers[2]->DrawMaterial(0), matB);
  EXPECT_EQ(blinker->renderers[2]->DrawMaterial(1), matA);
  EXPECT_FLOAT_EQ(blinker->lerp, 0.5f);
}

TEST_F(MatBlinkerTest, TweenToLerpRunsHalfASecondFromWhereItIsAndCanBeRetimed) {
  blinker->SetLerp(0.2f);
  blinker->TweenToLerp(1);
  // The tween is linear over 0.5 s, so 0.2 s is 40 % of the way from 0.2 to 1: 0.2 + 0.4 * 0.8 =
  // 0.52. The hand's red runs from 0 to 1 and therefore equals lerp.
  Step(10);  // 0.2 s
  EXPECT_NEAR(blinker->lerp, 0.52f, 1e-4);
  EXPECT_NEAR(Drawn(1, 0).r, 0.52f, 1e-4);
  Step(15);
  EXPECT_FLOAT_EQ(blinker->lerp, 1.0f);
  // The new duration applies to the tween just started: 25 frames are 0.5 s, half of the second,
  // hence 0.5. At the usual half second it would already be at 0.
  blinker->TweenToLerp(0).setDuration(1.0f);
  Step(25);
  EXPECT_NEAR(blinker->lerp, 0.5f, 1e-4);
  // A renderer destroyed meanwhile is skipped.
  korrin::Destroy(&blinker->renderers[1]->sceneObject());
  // Covers the remaining 0.5 s with a little to spare, so the blend ends on the original colour
  // although one renderer in the list is gone.
  RunFor(0.6);
  EXPECT_FLOAT_EQ(blinker->lerp, 0.0f);
  EXPECT_EQ(Drawn(0, 0), matA->color());
}

}  // namespace
