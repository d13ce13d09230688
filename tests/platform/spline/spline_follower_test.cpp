// Followers moving along splines, frame by frame.
#include "korrin/spline/spline_follower.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "korrin_test/engine_fixture.hpp"
#include "spline_test_util.hpp"

using namespace korrin;
using korrin_test::Near;
using korrin_test::Points;

namespace {

// Moves a follower along a path by stepping the engine, then compares its percent, position and
// events with results worked out by hand. SetUp attaches the follower to a straight path of 10
// units and adds two listeners, which log the time and percent of an arrival into ends and begins
// for the tests to read. A test changes the path or settings first and steps afterwards; some
// switch follow off and travel by Move or SetPercent, without a frame.
class SplineFollowerTest : public korrin_test::EngineTest {
 protected:
  void SetUp() override {
    path = SceneObject::Create("path")->AddComponent<Spline>();
    path->SetPoints(Points({{0, 0, 0}, {10, 0, 0}}));  // 10 units along x
    mover = SceneObject::Create("mover");
    follower = mover->AddComponent<SplineFollower>();
    follower->SetSpline(path);
    follower->onEndReached.Add([this](double p) { ends.push_back({Time::timeAsDouble(), p}); });
    follower->onBeginReached.Add([this](double p) { begins.push_back({Time::timeAsDouble(), p}); });
  }
  struct Event {
    double time, percent;
  };
  Spline* path = nullptr;
  SceneObject* mover = nullptr;
  SplineFollower* follower = nullptr;
  std::vector<Event> ends, begins;
};

}  // namespace

TEST_F(SplineFollowerTest, ReachesTheEndAtTheExpectedTimeAndFiresOnce) {
  follower->followSpeed = 2;  // 10 units take 5 s
  RunFor(2.5);
  EXPECT_NEAR(follower->percent(), 0.5, 1e-3);
  EXPECT_TRUE(Near(mover->transform().position(), {5, 0, 0}, 0.05f));
  RunFor(2.4);  // 4.9 s
  EXPECT_TRUE(ends.empty());
  RunFor(2.0);  // well past the end, still following
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0].time, 5.0, 0.021);  // within a frame
  EXPECT_DOUBLE_EQ(ends[0].percent, 1.0);
  EXPECT_TRUE(Near(mover->transform().position(), {10, 0, 0}));
}

// The path has no length, so the first frame already counts as the arrival. Ten more frames at the
// same spot must not report it again.
TEST_F(SplineFollowerTest, SinglePointPathEndsAtOnce) {
  path->SetPoints(Points({{3, 0, 3}}));
  follower->followSpeed = 0.5f;
  Step();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(Near(mover->transform().position(), {3, 0, 3}));
  Step(10);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(SplineFollowerTest, OrientsAlongThePathWhenAsked) {
  // The first two points coincide, so the first segment has no direction and the heading must come
  // from the second one, along z.
  path->SetPoints(Points({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}}));
  follower->followSpeed = 1;
  Step();
  EXPECT_TRUE(Near(mover->transform().forward(), {0, 0, 1}));
  // From here the follower must leave the rotation alone, so the 45 degrees set by hand survive
  // the next step.
  follower->applyRotation = false;
  mover->transform().SetRotation(Quat::AngleAxis(45, Vec3::up()));
  Step();
  EXPECT_TRUE(Near(mover->transform().forward(), Quat::AngleAxis(45, Vec3::up()) * Vec3::forward()));
}

TEST_F(SplineFollowerTest, FollowOffOrDisabledStaysPut) {
  follower->followSpeed = 5;
  follower->follow = false;
  Step(10);
  EXPECT_DOUBLE_EQ(follower->percent(), 0.0);
  follower->follow = true;
  follower->SetEnabled(false);
  Step(10);
  EXPECT_DOUBLE_EQ(follower->percent(), 0.0);
  follower->SetEnabled(true);
  Step(10);  // 0.2 s at 5 units per second
  // One unit of ten: frames spent switched off are not made up for afterwards.
  EXPECT_NEAR(follower->percent(), 0.1, 1e-6);
}

TEST_F(SplineFollowerTest, NegativeSpeedAndBackwardDirectionTravelBack) {
  follower->SetPercent(1.0);
  follower->followSpeed = -2;
  RunFor(1.0);
  // Two units back from 10 leave 8, which the backward run below covers in 4 s.
  EXPECT_NEAR(follower->percent(), 0.8, 1e-6);
  follower->followSpeed = 2;
  follower->direction = TravelDirection::Backward;
  RunFor(4.1);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_DOUBLE_EQ(begins[0].percent, 0.0);
  // Being placed at 1.0 by SetPercent did not count as an arrival either.
  EXPECT_TRUE(ends.empty());
}

TEST_F(SplineFollowerTest, TriggersFireWhenPassedButNotWhenJumpedOver) {
  std::vector<std::string> fired;
  path->AddTrigger(0.3, [&](SplineFollower&) { fired.push_back("both"); });
  path->AddTrigger(0.6, [&](SplineFollower&) { fired.push_back("forward"); }, TriggerDirection::Forward);
  path->AddTrigger(0.6, [&](SplineFollower&) { fired.push_back("backward"); }, TriggerDirection::Backward);
  follower->followSpeed = 10;
  RunFor(1.1);
  EXPECT_EQ(fired, (std::vector<std::string>{"both", "forward"}));
  fired.clear();
  follower->follow = false;
  follower->SetPercent(0.1);  // jumps back over both: silently
  EXPECT_TRUE(fired.empty());
  follower->SetPercent(0.9, true);  // asked to fire on the way
  EXPECT_EQ(fired, (std::vector<std::string>{"both", "forward"}));
  fired.clear();
  follower->Move(-7);  // back to 0.2: passes 0.6 and 0.3 backward
  EXPECT_EQ(fired, (std::vector<std::string>{"both", "backward"}));
}

TEST_F(SplineFollowerTest, LoopAndPingPongCarryTheLeftoverDistance) {
  follower->wrap = FollowWrap::Loop;
  follower->follow = false;
  follower->SetPercent(0.9);
  follower->Move(3);  // 1 to the end, 2 from the start
  EXPECT_NEAR(follower->percent(), 0.2, 1e-9);
  EXPECT_EQ(ends.size(), 1u);

  // The event logs are not cleared, so the counts below include the arrival from the Loop part.
  follower->wrap = FollowWrap::PingPong;
  follower->SetPercent(0.9);
  follower->Move(3);  // 1 to the end, then 2 back
  EXPECT_NEAR(follower->percent(), 0.8, 1e-9);
  EXPECT_EQ(follower->direction, TravelDirection::Backward);
  EXPECT_EQ(ends.size(), 2u);
  // A positive distance follows the current direction, now Backward, so this starts from 8 towards
  // the start and flips the direction again there.
  follower->Move(9);  // 8 back to the start, 1 forward again
  EXPECT_NEAR(follower->percent(), 0.1, 1e-9);
  EXPECT_EQ(begins.size(), 1u);
  EXPECT_EQ(follower->direction, TravelDirection::Forward);
}

// The projectile's flight: a copy of the preview path, entered at the projected start, and an end
// handler that stops the follower and puts the object somewhere else.
TEST_F(SplineFollowerTest, FlightOnACopyEndsWhereTheListenerLeavesIt) {
  // Two legs of 4 units make a path of 8, so the mover waiting at z = 1 projects to 1/8 = 0.125.
  path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 4}, {0, 0, 1}), SplinePoint({0, 0, 4}, {1, 0, 0}),
                   SplinePoint({4, 0, 4})});
  mover->transform().SetPosition({0, 0, 1});
  follower->follow = false;
  follower->SetEnabled(false);

  SceneObject* flightObj = Instantiate(path->sceneObject());
  Spline* flight = flightObj->GetComponent<Spline>();
  follower->SetSpline(flight);
  flight->Rebuild(true);
  follower->Rebuild();
  // Neither set-up step moved the projectile: it is projected from where it stands.
  EXPECT_TRUE(Near(mover->transform().position(), {0, 0, 1}));
  follower->SetPercent(follower->Project(mover->transform().position()));
  EXPECT_NEAR(follower->percent(), 0.125, 1e-9);

  int catches = 0;
  // What the listener does must hold after it returns: the rest position set here is not to be
  // overwritten by the follower's update, even though the path is destroyed in the same call.
  follower->onEndReached.Add([&](double) {
    ++catches;
    EXPECT_TRUE(Near(mover->transform().position(), {4, 0, 4}));  // still on the end of the path
    follower->follow = false;
    follower->SetEnabled(false);
    mover->transform().SetPosition({0, -1, 0});  // back to rest
    Destroy(flightObj);
  });
  follower->SetEnabled(true);
  follower->follow = true;
  follower->followSpeed = 7;
  path->SetPoints(Points({{0, 0, 0}, {-50, 0, 0}}));  // the preview changes mid-flight: no effect
  RunFor(1.5);
  EXPECT_EQ(catches, 1);
  EXPECT_TRUE(Near(mover->transform().position(), {0, -1, 0}));
  EXPECT_FALSE(follower->spline);  // the flight path is gone
  Step(5);
  EXPECT_EQ(catches, 1);
}

TEST_F(SplineFollowerTest, FixedUpdateModeMovesInFixedSteps) {
  follower->updateMode = FollowUpdate::FixedUpdate;
  follower->followSpeed = 1;
  Step(1, 0.05);  // two fixed steps of 0.02 fit into 0.05 s
  // 0.04 s at 1 unit per second is 0.04 of 10 units; the 0.01 s left over has moved nothing.
  EXPECT_NEAR(follower->percent(), 0.004, 1e-6);
}

TEST_F(SplineFollowerTest, ThrowingListenerIsLoggedAndOthersStillRun) {
  LogCapture logs;
  int after = 0;
  // The throwing listener comes before the counting one, so after reaches 1 only if the exception
  // does not end the whole round of calls.
  follower->onEndReached.Add([](double) { throw std::runtime_error("listener broke"); });
  follower->onEndReached.Add([&](double) { ++after; });
  follower->followSpeed = 1000;  // the whole path in one frame
  Step();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(logs.Count(LogLevel::Error, "listener broke"), 1);
}

TEST(SplineEvent, ListenersRemovedDuringInvokeAreSkippedAndCopiesStartEmpty) {
  SplineEvent<int> ev;
  std::vector<int> calls;
  int second = 0;
  ev.Add([&](int v) {
    calls.push_back(v);
    // second is captured by reference because the id does not exist yet; it is filled in before
    // Invoke runs this. The removal comes before the second listener's turn, so that one must be
    // skipped.
    ev.Remove(second);
    // Added during a call, this listener first runs at the next Invoke. The second Invoke
    // therefore records 2 and 102, while the one it adds stays silent.
    ev.Add([&](int w) { calls.push_back(100 + w); });
  });
  second = ev.Add([&](int v) { calls.push_back(-v); });
  ev.Invoke(nullptr, "test", 1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  ev.Invoke(nullptr, "test", 2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
  SplineEvent<int> copy(ev);
  EXPECT_EQ(copy.listenerCount(), 0);
  EXPECT_EQ(ev.listenerCount(), 3);
}
