// Following and evaluating splines allocate nothing per frame.
#include <gtest/gtest.h>

#include "korrin/spline/spline_follower.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

// Rewrites its spline every frame, as the aim preview does while the pointer is held.
struct Previewer : Component {
  Spline* spline = nullptr;
  SplinePoint pts[5];
  int frame = 0;
  double sum = 0;
  void OnUpdate() override {
    ++frame;
    const float x = float(frame % 7);
    pts[0] = SplinePoint({0, 0, 0});
    pts[1] = SplinePoint({x, 0, 5}, {1, 0, 1});
    pts[2] = SplinePoint({x, 0, 5}, {-1, 0, 1});
    pts[3] = SplinePoint({-x, 0, 9});
    pts[4] = SplinePoint({-x, 0, 12});
    spline->SetPoints(pts);
    spline->Rebuild(true);
    SplineSample s;
    for (int i = 0; i <= 10; ++i) {
      spline->Evaluate(i / 10.0, s);
      sum += s.position.x;
    }
    sum += spline->Project({1, 0, 6}) + spline->Travel(0.2, 3.0) + spline->CalculateLength(0.1, 0.9);
  }
};

}  // namespace

class SplineAllocations : public korrin_test::EngineTest {};

TEST_F(SplineAllocations, FollowingAndEvaluatingAllocateNothingPerFrame) {
  int ends = 0;  // outlives the followers whose end events count it
  for (SplineMode mode : {SplineMode::Linear, SplineMode::CatmullRom, SplineMode::Bezier}) {
    SceneObject* pathObj = SceneObject::Create("path");
    Spline* path = pathObj->AddComponent<Spline>();
    path->SetMode(mode);
    path->SetSpace(SplineSpace::Local);
    pathObj->AddComponent<Previewer>()->spline = path;

    SceneObject* loopObj = SceneObject::Create("loop");
    Spline* loop = loopObj->AddComponent<Spline>();
    loop->SetMode(mode);
    loop->SetSpace(SplineSpace::Local);
    loop->SetPoints(std::vector<SplinePoint>{SplinePoint({0, 0, 0}), SplinePoint({5, 0, 0}), SplinePoint({5, 0, 5})});
    loop->AddTrigger(0.5, [](SplineFollower& f) { f.followSpeed += 0.0f; });

    SplineFollower* f = SceneObject::Create("mover")->AddComponent<SplineFollower>();
    f->SetSpline(loop);
    f->followSpeed = 4;
    f->wrap = FollowWrap::PingPong;
    f->onEndReached.Add([&ends](double) { ++ends; });
    SplineFollower* g = SceneObject::Create("mover2")->AddComponent<SplineFollower>();
    g->SetSpline(path);
    g->wrap = FollowWrap::Loop;
    g->followSpeed = 6;
  }
  Step(20);  // warm-up: buffers reach their size
  // The loop spline moves every frame, so its local-space cache rebuilds every frame too.
  SceneObject* loopObj = SceneObject::Find("loop");
  korrin_test::AllocationWindow window;
  for (int i = 0; i < 300; ++i) {
    loopObj->transform().SetPosition({float(i % 5), 0, 0});
    Step();
  }
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
}
