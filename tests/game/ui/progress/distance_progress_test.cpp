/*
 * Measures how far objects have come between a start and an end marker and checks how that reaches
 * the displays. Progress is one minus the distance left over the whole distance, held between 0
 * and 1; one measuring component follows a single object both ways, the other takes the best of a
 * list and never falls back. A bar and sliding indicators take a progress value directly, or
 * through a manager that copies the measurements to them as frames run. The markers are shared by
 * the fixture, and measured values are read only after a Step.
 */
#include <gtest/gtest.h>

#include "game/ui/DistanceProgress.hpp"
#include "korrin/core/time.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/rect_transform.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;
using namespace VelkorGUI;

// The two markers lie 10 apart on z, so an object's z divided by 10 is its expected progress. They
// are member initialisers, which run after the engine base is constructed, so objects can already
// be created.
class DistanceProgressTest : public korrin_test::EngineTest {
 protected:
  Transform* Marker(const char* name, Vec3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return &o->transform();
  }
  Transform* start = Marker("start", {0, 0, 0});
  Transform* end = Marker("end", {0, 0, 10});
};

TEST_F(DistanceProgressTest, ProgressFollowsTheTrackedObjectBothWays) {
  Transform* ball = Marker("ball", {0, 0, 7.5f});
  auto* p = SceneObject::Create("p")->AddComponentWith<DistanceProgress>([&](DistanceProgress& d) {
    d.trackObj = ball;
    d.startPos = start;
    d.endPos = end;
  });
  Step();
  EXPECT_FLOAT_EQ(p->distance, 10);
  EXPECT_FLOAT_EQ(p->distanceToEnd, 2.5f);
  // 2.5 of 10 are left: 1 - 2.5 / 10 = 0.75.
  EXPECT_FLOAT_EQ(p->progress, 0.75f);
  ball->SetPosition({0, 0, -2});  // 12 from the end, behind the start
  Step();
  // The distance left is 12 of 10, which would give -0.2, so the result is held at 0.
  EXPECT_FLOAT_EQ(p->progress, 0);
  ball->SetPosition({0, 0, 10});
  Step();
  EXPECT_FLOAT_EQ(p->progress, 1);
}

// The first argument is the whole distance, the second what is left: (4, 1) gives 1 - 1/4. A whole
// distance of 0 would divide by zero, so it yields 0 whatever is left.
TEST(DistanceRatio, ZeroLengthRangeGivesZero) {
  EXPECT_FLOAT_EQ(DistanceRatio(0, 0), 0);
  EXPECT_FLOAT_EQ(DistanceRatio(0, 3), 0);
  EXPECT_FLOAT_EQ(DistanceRatio(4, 1), 0.75f);
}

TEST_F(DistanceProgressTest, NearEndKeepsTheBestEverReached) {
  Transform* a = Marker("a", {0, 0, 3});
  Transform* b = Marker("b", {0, 0, 6});
  auto* p = SceneObject::Create("p")->AddComponentWith<NearEndProgress>([&](NearEndProgress& n) {
    n.trackObjList = {a, b};
    n.startPos = start;
    n.endPos = end;
  });
  Step();
  // The object nearest the end counts: b has 4 of 10 left, so 0.6, while a alone would give 0.3.
  EXPECT_FLOAT_EQ(p->progress, 0.6f);
  a->SetPosition({0, 0, 2});
  b->SetPosition({0, 0, 2});
  Step();
  // Both objects now stand at 0.2, yet the best value stays. distanceToEnd is not held in this way
  // and follows them back to 8.
  EXPECT_FLOAT_EQ(p->progress, 0.6f);
  EXPECT_FLOAT_EQ(p->distanceToEnd, 8);
}

TEST_F(DistanceProgressTest, BarShowsItsRightNodeOnlyWhenFull) {
  SceneObject* canvas = SceneObject::CreateWith<RectTransform>("Canvas");
  SceneObject* fillObj = SceneObject::CreateChild(canvas->transform(), "Fill");
  auto* image = fillObj->AddComponent<Image>();
  SceneObject* right = SceneObject::Create("right");
  auto* bar = SceneObject::Create("bar")->AddComponentWith<DistanceProgressBar>([&](DistanceProgressBar& b) {
    b.fillBar = image;
    b.rightNode = right;
  });
  Step();
  EXPECT_FALSE(right->activeSelf());  // fill 0 at start: only the right-node rule applied
  // The image keeps its full fill, as the bar writes fillAmount only once SetProgress is called.
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  bar->SetProgress(0.999f);
  EXPECT_FALSE(right->activeSelf());
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.999f);
  bar->SetProgress(1);
  EXPECT_TRUE(right->activeSelf());
}

TEST_F(DistanceProgressTest, IndicatorSlidesBetweenItsStopsAndKeepsYAndZ) {
  Transform* lo = Marker("lo", {-2, 0, 0});
  Transform* hi = Marker("hi", {4, 0, 0});
  Transform* marker = Marker("marker", {0, 3, 5});
  auto* ind = SceneObject::Create("ind")->AddComponentWith<DistanceIndicator>([&](DistanceIndicator& d) {
    d.indicator = marker;
    d.xMin = lo;
    d.xMax = hi;
  });
  Step();
  ind->SetProgress(0.5f);
  // Halfway from -2 to 4: -2 + 0.5 * 6 = 1.
  EXPECT_FLOAT_EQ(marker->position().x, 1);
  EXPECT_FLOAT_EQ(marker->position().y, 3);
  EXPECT_FLOAT_EQ(marker->position().z, 5);
  ind->SetProgress(1.5f);
  // 1.5 is held to 1, so the marker stops at xMax and does not run on to 7.
  EXPECT_FLOAT_EQ(marker->position().x, 4);

  // Moving the stops is picked up by the editing-time re-apply, and only outside play.
  hi->SetPosition({8, 0, 0});
  ind->OnValidate();
  EXPECT_FLOAT_EQ(marker->position().x, 4);
  // The playing flag is global, so it is set back right after the call and before the check. The
  // stored progress of 1 then puts the marker on the moved stop at 8.
  Application::SetPlaying(false);
  ind->OnValidate();
  Application::SetPlaying(true);
  EXPECT_FLOAT_EQ(marker->position().x, 8);
}

TEST_F(DistanceProgressTest, ManagerCopiesMeasurementsIntoTheDisplaysEachFixedStep) {
  Transform* ball = Marker("ball", {0, 0, 5});
  Transform* lo = Marker("lo", {0, 0, 0});
  Transform* hi = Marker("hi", {10, 0, 0});
  Transform* m1 = Marker("m1", {0, 0, 0});
  Transform* m2 = Marker("m2", {0, 0, 0});
  SceneObject* canvas = SceneObject::CreateWith<RectTransform>("Canvas");
  auto* image = SceneObject::CreateChild(canvas->transform(), "Fill")->AddComponent<Image>();
  SceneObject* right = SceneObject::Create("right");

  SceneObject* ui = SceneObject::Create("ui");
  auto* dp = ui->AddComponentWith<DistanceProgress>([&](DistanceProgress& d) {
    d.trackObj = ball;
    d.startPos = start;
    d.endPos = end;
  });
  auto* np = ui->AddComponentWith<NearEndProgress>([&](NearEndProgress& n) {
    n.trackObjList = {ball};
    n.startPos = start;
    n.endPos = end;
  });
  auto* bar = ui->AddComponentWith<DistanceProgressBar>([&](DistanceProgressBar& b) {
    b.fillBar = image;
    b.rightNode = right;
  });
  auto indicator = [&](Transform* m) {
    return ui->AddComponentWith<DistanceIndicator>([&](DistanceIndicator& d) {
      d.indicator = m;
      d.xMin = lo;
      d.xMax = hi;
    });
  };
  auto* i1 = indicator(m1);
  auto* i2 = indicator(m2);
  // The bar and the first indicator show distanceProgress, the second indicator shows
  // nearEndProgress; the two halves below tell them apart.
  ui->AddComponentWith<DistanceProgressManager>([&](DistanceProgressManager& m) {
    m.progressBar = bar;
    m.progressIndicator = i1;
    m.nearEndIndicator = i2;
    m.distanceProgress = dp;
    m.nearEndProgress = np;
  });
  Step(3);
  EXPECT_FLOAT_EQ(bar->fill, 0.5f);
  EXPECT_FLOAT_EQ(m1->position().x, 5);
  ball->SetPosition({0, 0, 1});  // moves back: the near-end marker stays
  Step(3);
  EXPECT_FLOAT_EQ(bar->fill, 0.1f);
  // Progress is 0.1 and the stops run from 0 to 10, so the marker moves back to 1, while the
  // near-end one holds its best 0.5 at x = 5.
  EXPECT_FLOAT_EQ(m1->position().x, 1);
  EXPECT_FLOAT_EQ(m2->position().x, 5);
}

TEST_F(DistanceProgressTest, MissingMarkerStopsOnlyThatStep) {
  Transform* ball = Marker("ball", {0, 0, 5});
  auto* p = SceneObject::Create("p")->AddComponentWith<DistanceProgress>([&](DistanceProgress& d) {
    d.trackObj = ball;
    d.startPos = start;
    d.endPos = end;
  });
  Step();
  Destroy(&ball->sceneObject());
  Step(3);  // each step logs a missing reference; the frame goes on
  // Keeps the last value measured while the ball existed. The frame count of 1 + 3 shows that the
  // failing steps did not cut a frame short.
  EXPECT_FLOAT_EQ(p->progress, 0.5f);
  EXPECT_EQ(Time::frameCount(), 4);
}
